#include "platform/RestartRows.h"

#include "platform/JpegCodes.h"

#include <QFile>

#include <cstring>
#include <vector>

using namespace jpegcodes;

std::optional<dcscan::RowStart> RestartRowNearMiddle(const Source& source)
{
    Head head;
    if (!ReadHead(source, head) || head.restartInterval <= 0)
        return std::nullopt;
    const Layout layout = LayoutOf(head);
    if (layout.unitsHigh < 4)
        return std::nullopt;
    const int64_t middle = head.dataStart + (source.size - head.dataStart) / 2;
    // Marker k (from 0) comes before unit (k + 1) * interval; its row is cut only
    // when that unit begins one.
    std::optional<dcscan::RowStart> best;
    int64_t bestDistance = 0;
    std::vector<unsigned char> chunk(size_t(256) * 1024);
    int64_t offset = head.dataStart, marker = 0;
    for (;;) {
        const int64_t got = source.read(offset, chunk.data(), int64_t(chunk.size()));
        if (got < 2)
            return std::nullopt; // the data never ended
        const unsigned char* p = chunk.data();
        // The last byte is looked at again with the next chunk: a 0xFF needs the byte after it.
        const unsigned char* end = p + got - 1;
        while (p < end) {
            const auto* ff = static_cast<const unsigned char*>(std::memchr(p, 0xFF, size_t(end - p)));
            if (!ff) {
                p = end;
                break;
            }
            p = ff;
            if (p[1] == 0x00 || p[1] == 0xFF) {
                p += p[1] == 0x00 ? 2 : 1;
                continue;
            }
            if (p[1] < 0xD0 || p[1] > 0xD7)
                return best; // the data is over
            if (p[1] != 0xD0 + marker % 8)
                return std::nullopt;
            const int64_t after = offset + (p + 2 - chunk.data());
            const int64_t unit = (marker + 1) * head.restartInterval;
            ++marker;
            p += 2;
            if (unit % layout.unitsWide != 0)
                continue;
            const int64_t row = unit / layout.unitsWide;
            if (row >= layout.unitsHigh - 1)
                return best;
            const int64_t distance = std::abs(after - middle);
            if (best && distance >= bestDistance)
                return best; // farther from the middle from here on
            best = dcscan::RowStart{};
            best->row = int(row);
            best->offset = after;
            bestDistance = distance;
        }
        offset += p - chunk.data();
    }
}

std::optional<PictureIO::RowSplit> RestartSplit(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const PictureIO::FileStamp stamp = PictureIO::StampOf(file.handle());
        const std::optional<dcscan::RowStart> row = RestartRowNearMiddle(FileSource(file.handle(), stamp.size));
        if (!row)
            return std::nullopt;
        return PictureIO::RowSplit{*row, stamp};
    } catch (const std::exception&) {
        return std::nullopt; // no memory for the chunk: one decode then
    }
}
