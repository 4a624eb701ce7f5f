#include "recovery/RecoveryRecorder.h"

#include "app/Document.h"
#include "history/EditHistory.h"
#include "platform/LumacetError.h"
#include "platform/MessageBox.h"
#include "recovery/RecoveryStore.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

using namespace recovery;

RecoveryRecorder::RecoveryRecorder(Document& document, EditHistory& history, Needs needs, QObject* parent)
    : QObject(parent), m_document(document), m_needs(std::move(needs))
{
    m_settle = new QTimer(this);
    m_settle->setObjectName(QStringLiteral("tmrRecovery"));
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &RecoveryRecorder::Settled);
    connect(&history, &EditHistory::changed, m_settle, qOverload<>(&QTimer::start));
    connect(&document, &Document::pictureOpened, this, &RecoveryRecorder::PictureOpened);
    connect(&document, &Document::saved, this, &RecoveryRecorder::ChangesSaved);
    connect(&document, &Document::changesDropped, this, &RecoveryRecorder::Forget);
}

RecoveryRecorder::~RecoveryRecorder()
{
    WaitForWrite();
    WaitUntilDescribed();
}

void RecoveryRecorder::WaitForWrite()
{
    if (m_write.valid())
        m_write.get(); // a failure here is no longer anyone's to hear of
}

void RecoveryRecorder::Forget()
{
    m_settle->stop();
    WaitForWrite();
    if (!m_recorded.isEmpty())
        RemoveRecord(m_recorded);
    m_recorded.clear();
}

void RecoveryRecorder::WindowClosing() { Forget(); }

void RecoveryRecorder::ChangesSaved(const QString& path)
{
    Forget();
    Describe(path, false);
}

void RecoveryRecorder::Describe(const QString& path, bool offer)
{
    WaitUntilDescribed(); // one at a time; its result is replaced below
    m_source = {};
    const unsigned description = ++m_descriptions;
    m_describing = std::async(std::launch::async, [this, path, offer, description] {
        SourceFile source;
        try {
            source = DescribeFile(path);
        } catch (...) {
            // Unreadable now, or too large to read back: no record can be matched to it.
        }
        QMetaObject::invokeMethod(
            this,
            [this, path, offer, description] {
                if (description != m_descriptions)
                    return; // a later file's description replaced this one
                WaitUntilDescribed();
                if (offer)
                    OfferRecovery(path);
            },
            Qt::QueuedConnection);
        return source;
    });
}

void RecoveryRecorder::WaitUntilDescribed()
{
    if (m_describing.valid())
        m_source = m_describing.get();
}

void RecoveryRecorder::Settled()
{
    if (m_describing.valid() && m_describing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        m_settle->start(); // the record names the file: after its description
        return;
    }
    WaitUntilDescribed();
    if (m_write.valid()) {
        if (m_write.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            m_settle->start(); // one write at a time: this one after it
            return;
        }
        WriteDone();
    }
    std::optional<Record> record = m_needs.capture(m_source);
    if (!record) {
        // Nothing unsaved any more (all undone): the file is what there is to keep.
        Forget();
        return;
    }
    const QString file = record->source.path;
    m_recorded = file;
    m_write = std::async(std::launch::async, [this, file, record = std::move(*record)]() -> QString {
        QString failure;
        try {
            WriteRecord(file, ToJson(record));
        } catch (const LumacetError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        // Heard on the window's thread; the recorder waits for this write before it goes.
        QMetaObject::invokeMethod(this, [this] { WriteDone(); }, Qt::QueuedConnection);
        return failure;
    });
}

void RecoveryRecorder::WriteDone()
{
    if (!m_write.valid())
        return; // already waited for
    const QString failure = m_write.get();
    if (!failure.isEmpty() && !m_failureShown) {
        m_failureShown = true; // once a session: the editor goes on without it
        msg::show(msg::Type::Warning,
                  QStringLiteral("Unsaved changes cannot be kept for recovery after a crash: %1").arg(failure), msg::Ok);
    }
}

void RecoveryRecorder::WriteNow()
{
    m_settle->stop();
    WaitUntilDescribed();
    Settled();
    WaitForWrite();
}

void RecoveryRecorder::PictureOpened(const QString& path)
{
    // The records from now on are this file's; the last one's was removed when its
    // changes were saved or dropped.
    WaitForWrite();
    m_recorded.clear();
    // Asked once the opening has finished, the window shows the picture and the file is described.
    Describe(path, true);
}

void RecoveryRecorder::OfferRecovery(const QString& path)
{
    if (m_source.path != QFileInfo(path).absoluteFilePath())
        return; // another file was opened meanwhile, or this one cannot be read back
    const QString name = QFileInfo(path).fileName();
    const auto setAside = [&](const QString& why) {
        SetRecordAside(path);
        msg::show(msg::Type::Warning, why + QStringLiteral(" It has been set aside."), msg::Ok);
    };
    Record record;
    try {
        const std::optional<QByteArray> stored = ReadRecord(path);
        if (!stored)
            return;
        record = FromJson(*stored);
    } catch (const LumacetError& e) {
        setAside(e.message());
        return;
    }
    const QString made = QLocale().toString(record.made.toLocalTime(), QLocale::ShortFormat);
    if (record.source.path != m_source.path) {
        setAside(QStringLiteral("A recovery record kept for \"%1\" names another file, \"%2\", so it is not applied.")
                     .arg(name, record.source.path));
        return;
    }
    if (!(record.source == m_source)) {
        setAside(QStringLiteral("Unsaved changes to \"%1\" from %2 were kept when the editor stopped, but the file has "
                                "changed since, so they are not applied.")
                     .arg(name, made));
        return;
    }
    const msg::Button answer =
        msg::show(msg::Type::Confirmation,
                  QStringLiteral("The editor stopped before the changes made to \"%1\" at %2 were saved. Do you want "
                                 "to restore them?")
                      .arg(name, made),
                  msg::Yes | msg::No);
    if (answer == msg::Yes) {
        m_needs.replay(record);
        m_recorded = m_source.path; // kept until they are saved or dropped
    } else {
        RemoveRecord(path);
    }
}
