#include "gallery/GalleryPictures.h"

#include "gallery/PictureLoader.h"
#include "platform/BusyCursor.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// A file this large takes long enough to decode for the user to notice the wait.
constexpr qint64 NoticeableBytes = 1 << 20;
} // namespace

GalleryPictures::Picture GalleryPictures::load(const QString& path, QSize within)
{
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    const qint64 bytes = info.size();
    const QDateTime modified = info.lastModified();
    for (const Entry& e : m_entries)
        if (e.path == file && e.bytes == bytes && e.modified == modified && e.within == within)
            return e.picture;

    // Pictures only this list still holds have no object left that shows them.
    std::erase_if(m_entries, [](const Entry& e) { return e.picture.image.isDetached(); });
    Picture picture;
    {
        BusyCursor busy(bytes >= NoticeableBytes);
        picture.image = LoadGalleryPicture(path, &picture.damaged, within);
    }
    m_entries.push_back(Entry{file, bytes, modified, within, picture});
    return picture;
}
