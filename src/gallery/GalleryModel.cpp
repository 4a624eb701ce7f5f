#include "gallery/GalleryModel.h"

#include "app/Common.h"
#include "gallery/PictureLoader.h"

#include <QThread>

#include <climits>
#include <exception>

GalleryModel::GalleryModel(QObject* parent) : QAbstractListModel(parent)
{
    // Leave a core to the window; one worker at least.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

GalleryModel::~GalleryModel()
{
    // Nothing queued starts any more; what runs finishes before the entries go.
    m_pool.clear();
    m_pool.waitForDone();
}

void GalleryModel::setFiles(const QString& folder, const QStringList& names)
{
    m_pool.clear(); // queued thumbnails of the old list are not needed
    beginResetModel();
    ++m_generation;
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
    auto* self = const_cast<GalleryModel*>(this);
    // The last asked is made first: after a scroll, what is in sight comes before
    // what has scrolled away.
    const int priority = m_nextPriority < INT_MAX ? ++m_nextPriority : INT_MAX;
    m_pool.start(
        [self, path, generation, row] {
            QImage thumbnail;
            try {
                thumbnail = MakeThumbnail(LoadGalleryPicture(path), ThumbnailSide);
            } catch (const std::exception&) {
                // The thumbnail stays empty; placing the picture names the fault.
            }
            // Posted to the model's thread; dropped if the model is gone by then.
            QMetaObject::invokeMethod(
                self, [self, generation, row, thumbnail] { self->deliver(generation, row, thumbnail); },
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
