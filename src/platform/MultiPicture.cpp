/*
 * Reads the entry table of a multi-picture index, checking the name, the byte order mark and every
 * offset against the payload; any break gives no entries rather than some of them. All reads go
 * through Reader, relative to IndexStart, so offsets count from the byte order mark.
 */
#include "platform/MultiPicture.h"

namespace multipicture {

namespace {

constexpr uint16_t EntryTag = 0xB002;
constexpr uint16_t UndefinedType = 7;
constexpr int EntryBytes = 16;
constexpr int MaxEntries = 64; // far more than any camera stores

// Reads 16- and 32-bit values of the index in its byte order, within its bounds.
class Reader {
public:
    Reader(const QByteArray& bytes, int start) : m_bytes(bytes), m_start(start) {}
    bool bigEndian = false;

    // Offsets count from m_start, and the sum is formed in 64 bits, so a 32-bit offset near its
    // maximum cannot wrap past the check.
    bool fits(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && m_start + at + length <= m_bytes.size(); }
    uint16_t u16(qint64 at) const
    {
        const uint16_t a = byte(at), b = byte(at + 1);
        return bigEndian ? uint16_t(a << 8 | b) : uint16_t(b << 8 | a);
    }
    uint32_t u32(qint64 at) const
    {
        // Big-endian, the halfword at at is the high one; little-endian, the one at at + 2.
        const uint32_t high = u16(bigEndian ? at : at + 2), low = u16(bigEndian ? at + 2 : at);
        return high << 16 | low;
    }

private:
    uint8_t byte(qint64 at) const { return uint8_t(m_bytes[qsizetype(m_start + at)]); }
    const QByteArray& m_bytes;
    int m_start;
};

} // namespace

bool Entry::isLargePreview() const
{
    const uint32_t kind = attributes & 0x00FFFFFFu;
    return kind == 0x010001u || kind == 0x010002u; // the VGA and the full-HD sized preview
}

std::vector<Entry> Entries(const QByteArray& payload)
{
    if (!payload.startsWith(QByteArrayLiteral("MPF\0")))
        return {};
    Reader in(payload, IndexStart);
    // Eight bytes: the four-byte byte order mark and the 32-bit offset of the first directory.
    if (!in.fits(0, 8))
        return {};
    const QByteArray order = payload.mid(IndexStart, 4);
    if (order == QByteArrayLiteral("MM\0*"))
        in.bigEndian = true;
    else if (order != QByteArrayLiteral("II*\0"))
        return {};
    const uint32_t directory = in.u32(4);
    if (!in.fits(directory, 2))
        return {};
    const uint16_t fields = in.u16(directory);
    // Each field is 12 bytes: tag, type, count and value offset.
    if (!in.fits(qint64(directory) + 2, qint64(fields) * 12))
        return {};
    for (uint16_t i = 0; i < fields; ++i) {
        const qint64 field = qint64(directory) + 2 + qint64(i) * 12;
        if (in.u16(field) != EntryTag)
            continue;
        const uint32_t count = in.u32(field + 4);
        const uint32_t at = in.u32(field + 8);
        // A count of 48 gives 3 entries; a count of 50, or one above 64 entries of 16 bytes,
        // rejects the whole index.
        if (in.u16(field + 2) != UndefinedType || count % EntryBytes != 0 || count / EntryBytes > MaxEntries
            || !in.fits(at, count))
            return {};
        std::vector<Entry> entries;
        for (uint32_t e = 0; e < count / EntryBytes; ++e) {
            const qint64 entry = qint64(at) + qint64(e) * EntryBytes;
            entries.push_back(Entry{in.u32(entry), in.u32(entry + 4), in.u32(entry + 8)});
        }
        return entries;
    }
    return {};
}

} // namespace multipicture
