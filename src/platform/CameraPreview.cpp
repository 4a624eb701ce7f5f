#include "platform/CameraPreview.h"

#include "platform/MultiPicture.h"
#include "platform/PictureIO.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int MaxSegmentsBeforeIndex = 64;
constexpr uint32_t MaxPreviewBytes = 32u << 20; // previews are a few hundred kilobytes

struct Index {
    qint64 start = 0; // where the entries' offsets count from, in the file
    std::vector<multipicture::Entry> entries;
};

// Walks the segments before the picture data to the multi-picture index.
std::optional<Index> FindIndex(QFile& file)
{
    if (file.read(2) != QByteArrayLiteral("\xFF\xD8"))
        return std::nullopt;
    qint64 at = 2;
    for (int n = 0; n < MaxSegmentsBeforeIndex; ++n) {
        if (!file.seek(at))
            return std::nullopt;
        const QByteArray head = file.read(4);
        if (head.size() < 4 || uchar(head[0]) != 0xFF)
            return std::nullopt;
        const int marker = uchar(head[1]);
        if (marker == 0xDA || marker == 0xD9) // the picture data: no index before it
            return std::nullopt;
        const int length = uchar(head[2]) << 8 | uchar(head[3]);
        if (length < 2)
            return std::nullopt;
        if (marker == 0xE2) {
            const QByteArray payload = file.read(length - 2);
            if (payload.startsWith(QByteArrayLiteral("MPF\0"))) {
                Index index{at + 4 + multipicture::IndexStart, multipicture::Entries(payload)};
                return index;
            }
        }
        at += 2 + length;
    }
    return std::nullopt;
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
        const std::optional<Index> index = FindIndex(file);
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
