#pragma once
// Keeps a recovery record of the unsaved edits and offers it back. After the
// edits settle (a second and a half without a new step) the record is written on
// a worker thread, one write at a time, so the window never waits on it; it is
// removed after a save, when the user drops the changes, when the changes are
// all undone, and at a normal close. When a file is opened that has a record, the
// user is asked whether to restore it, if the file is still the one the record
// was made on; a record that does not fit or cannot be read is set aside.
#include "recovery/RecoveryRecord.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <optional>

class Document;
class EditHistory;
class QTimer;

class RecoveryRecorder : public QObject {
    Q_OBJECT
public:
    struct Needs {
        // The edits since the last save on the file source describes; none to keep.
        std::function<std::optional<recovery::Record>(const recovery::SourceFile& source)> capture;
        // Puts a record's edits onto the picture just opened.
        std::function<void(const recovery::Record&)> replay;
    };
    RecoveryRecorder(Document& document, EditHistory& history, Needs needs, QObject* parent);
    ~RecoveryRecorder() override;

    // At a normal close: no record is left.
    void WindowClosing();
    // Writes the record now if the edits call for one, and waits until it is on disk.
    void WriteNow();
    // Waits until the open file is described (read and hashed on a worker thread,
    // so that a large photo never holds the window); the offer follows as a queued call.
    void WaitUntilDescribed();

    static constexpr int SettleMs = 1500;

private:
    void PictureOpened(const QString& path);
    // Describes the file on a worker; offer: then ask about its record.
    void Describe(const QString& path, bool offer);
    void OfferRecovery(const QString& path);
    void ChangesSaved(const QString& path);
    void Forget();
    void Settled();
    void WriteDone();
    void WaitForWrite();

    Document& m_document;
    Needs m_needs;
    QTimer* m_settle = nullptr;
    recovery::SourceFile m_source; // the open file as it was loaded or last saved
    std::future<recovery::SourceFile> m_describing; // m_source on its way: empty if unreadable
    unsigned m_descriptions = 0;                     // descriptions started, the last one counts
    QString m_recorded;            // the edited file whose record is on disk, if any
    std::future<QString> m_write;  // the write under way: its failure, or nothing
    bool m_failureShown = false;
};
