#include "gallery/GalleryModel.h"

#include "app/Common.h"
#include "gallery/PictureLoader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <climits>
#include <exception>

// A worker asks the mailbox whether its thumbnail is still wanted and, under its
// lock, posts the result to the model; the model empties the mailbox when it goes,
// so closing the window never waits for a thumbnail.
struct GalleryModel::Mailbox {
    QMutex mutex;
    GalleryModel* model = nullptr;
    quint64 generation = 0;

    bool wants(quint64 g)
    {
        QMutexLocker lock(&mutex);
        return generation == g;
    }
};

namespace {
constexpr quint64 Gone = ~quint64(0);

// The workers, owned by the application: it waits for running ones when it ends.
QThreadPool& ThumbnailPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1)); // leave a core to the window
        return p;
    }();
    return *pool;
}
} // namespace

GalleryModel::GalleryModel(QObject* parent) : QAbstractListModel(parent), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->model = this;
}

GalleryModel::~GalleryModel()
{
    QMutexLocker lock(&m_mailbox->mutex);
    m_mailbox->model = nullptr;
    m_mailbox->generation = Gone; // queued thumbnails are skipped
}

void GalleryModel::setFiles(const QString& folder, const QStringList& names)
{
    beginResetModel();
    ++m_generation;
    {
        QMutexLocker lock(&m_mailbox->mutex);
        m_mailbox->generation = m_generation; // queued thumbnails of the old list are skipped
    }
    m_folder = folder;
    m_entries.clear();
    m_entries.reserve(size_t(names.size()));
    for (const QString& name : names)
        m_entries.push_back(Entry{name, QImage(), ThumbnailState::NotAsked});
    endResetModel();
}

QString GalleryModel::pathAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return JoinPath(m_folder, m_entries[size_t(row)].name);
}

int GalleryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant GalleryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Entry& e = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: return e.name;
    case PathRole: return pathAt(index.row());
    case ThumbnailStateRole: return int(e.state);
    case ThumbnailRole:
        if (e.state == ThumbnailState::NotAsked)
            request(index.row());
        return e.thumbnail;
    default: return QVariant();
    }
}

void GalleryModel::request(int row) const
{
    Entry& e = m_entries[size_t(row)];
    e.state = ThumbnailState::Making;
    const QString path = pathAt(row);
    const quint64 generation = m_generation;
    const std::shared_ptr<Mailbox> mailbox = m_mailbox;
    // The last asked is made first: after a scroll, what is in sight comes before
    // what has scrolled away.
    const int priority = m_nextPriority < INT_MAX ? ++m_nextPriority : INT_MAX;
    ThumbnailPool().start(
        [mailbox, path, generation, row] {
            if (!mailbox->wants(generation))
                return; // the list has been replaced or the gallery closed
            QImage thumbnail;
            try {
                thumbnail = LoadGalleryThumbnail(path, ThumbnailSide);
            } catch (const std::exception&) {
                // The thumbnail stays empty; placing the picture names the fault.
            }
            QMutexLocker lock(&mailbox->mutex);
            if (GalleryModel* model = mailbox->model)
                // Runs on the model's thread; dropped if the model goes before it runs.
                QMetaObject::invokeMethod(
                    model, [model, generation, row, thumbnail] { model->deliver(generation, row, thumbnail); },
                    Qt::QueuedConnection);
        },
        priority);
}

void GalleryModel::deliver(quint64 generation, int row, const QImage& thumbnail)
{
    if (generation != m_generation || row < 0 || row >= rowCount())
        return; // made for a list that has been replaced
    Entry& e = m_entries[size_t(row)];
    e.thumbnail = thumbnail;
    e.state = thumbnail.isNull() ? ThumbnailState::Failed : ThumbnailState::Ready;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, {ThumbnailRole, ThumbnailStateRole});
    Q_EMIT thumbnailReady(row);
}
