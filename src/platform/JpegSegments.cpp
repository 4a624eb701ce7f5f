#include "platform/JpegSegments.h"

void ForEachJpegSegment(const QByteArray& data, const std::function<bool(const JpegSegment&)>& visit)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return; // not a marker: no header we know
        const uchar marker = p[i + 1];
        if (marker == 0xFF) { // fill before a marker
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // picture data or the end
            return;
        const qsizetype length = qsizetype(p[i + 2]) << 8 | p[i + 3];
        if (length < 2 || length > n - i - 2)
            return;
        if (!visit(JpegSegment{marker, i, QByteArrayView(data.constData() + i + 4, length - 2)}))
            return;
        i += 2 + length;
    }
}
