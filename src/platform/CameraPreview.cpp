#include "platform/CameraPreview.h"

#include "platform/JpegSegments.h"
#include "platform/MultiPicture.h"
#include "platform/PictureIO.h"

#include <QFile>

#include <cmath>
#include <optional>

namespace {

// Enough of a file's beginning for the header segments cameras put before the
// picture data, the multi-picture index among them.
constexpr qint64 HeadBytes = 256 * 1024;
constexpr uint32_t MaxPreviewBytes = 32u << 20; // previews are a few hundred kilobytes

struct Index {
    qint64 start = 0; // where the entries' offsets count from, in the file
    std::vector<multipicture::Entry> entries;
};

// The multi-picture index among the segments before the picture data.
std::optional<Index> FindIndex(const QByteArray& head)
{
    std::optional<Index> index;
    ForEachJpegSegment(head, [&index](const JpegSegment& segment) {
        if (segment.marker != 0xE2 || !segment.payload.startsWith(QByteArrayView("MPF\0", 4)))
            return true;
        index = Index{segment.at + 4 + multipicture::IndexStart, multipicture::Entries(segment.payload.toByteArray())};
        return false;
    });
    return index;
}

bool SameProportions(QSize a, QSize b)
{
    const double ra = double(a.width()) / a.height(), rb = double(b.width()) / b.height();
    return std::abs(ra - rb) <= 0.01 * rb;
}

} // namespace

QImage CameraPreview(const QString& path, QSize stored, QSize atLeast)
{
    if (stored.isEmpty())
        return {};
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const std::optional<Index> index = FindIndex(file.read(HeadBytes));
        if (!index)
            return {};
        QImage best;
        for (const multipicture::Entry& entry : index->entries) {
            if (!entry.isLargePreview() || entry.size < 4 || entry.size > MaxPreviewBytes)
                continue;
            const qint64 at = index->start + entry.offset;
            if (entry.offset == 0 || at + entry.size > file.size() || !file.seek(at))
                continue;
            const QByteArray bytes = file.read(entry.size);
            if (!bytes.startsWith(QByteArrayLiteral("\xFF\xD8")))
                continue;
            try {
                PictureIO::Loaded preview = PictureIO::decodeJpeg(bytes, path);
                const QSize size = preview.picture.size();
                if (preview.damaged || size.isEmpty() || !SameProportions(size, stored)
                    || size.width() < atLeast.width() || size.height() < atLeast.height())
                    continue;
                if (best.isNull() || size.width() < best.width())
                    best = std::move(preview.picture);
            } catch (const std::exception&) {
                // not a picture this editor can show: the next one, or none
            }
        }
        return best;
    } catch (const std::exception&) {
        return {};
    }
}
