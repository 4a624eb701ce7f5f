#include "platform/JpegTail.h"

#include <algorithm>
#include <cstring>

using namespace jpegcodes;

namespace {
constexpr int64_t ChunkBytes = int64_t(256) * 1024;

inline bool HasFF(uint32_t word)
{
    const uint32_t inverted = ~word;
    return ((inverted - 0x01010101u) & ~inverted & 0x80808080u) != 0;
}
} // namespace

std::unique_ptr<JpegTail> JpegTail::Make(const Source& source, const dcscan::RowStart& start)
{
    Head head;
    if (!ReadHead(source, head))
        return nullptr;
    const Layout layout = LayoutOf(head);
    if (start.row < 1 || start.row >= layout.unitsHigh)
        return nullptr;
    if (head.restartInterval != 0
        && (start.bit != 0 || int64_t(start.row) * layout.unitsWide % head.restartInterval != 0))
        return nullptr;
    std::unique_ptr<JpegTail> tail(new JpegTail(source));
    tail->m_width = head.width;
    tail->m_rowsAbove = start.row * layout.rowPixels;
    tail->m_height = head.height - tail->m_rowsAbove;

    // The head as it stands, with the frame's height that of the rows from start on.
    std::vector<unsigned char>& out = tail->m_out;
    tail->Room(size_t(head.dataStart));
    if (source.read(0, out.data(), head.dataStart) != head.dataStart)
        return nullptr;
    out[size_t(head.frameAt + 5)] = uint8_t(tail->m_height >> 8);
    out[size_t(head.frameAt + 6)] = uint8_t(tail->m_height);
    tail->m_outEnd = size_t(head.dataStart);

    if (head.restartInterval != 0) {
        unsigned char marker[2] = {};
        if (start.offset < head.dataStart + 2 || source.read(start.offset - 2, marker, 2) != 2 || marker[0] != 0xFF
            || marker[1] < 0xD0 || marker[1] > 0xD7)
            return nullptr;
        tail->m_restartsFrom = marker[1] - 0xD0;
        tail->m_dataAt = start.offset;
        return tail;
    }

    // The first unit: the first block of each component against a zero DC term, the
    // rest bit for bit.
    Bits bits(source, start.offset);
    bits.Ensure();
    bits.Drop(start.bit);
    for (int k = 0; k < layout.slots; ++k) {
        const int c = layout.slotComponent[size_t(k)];
        const Huffman& dc = *layout.dc[size_t(k)];
        const Huffman& ac = *layout.ac[size_t(k)];
        int diff = 0;
        if (!DcDifference(bits, dc, diff))
            return nullptr;
        if (k == 0 || layout.slotComponent[size_t(k - 1)] != c)
            diff += start.predictor[size_t(c)];
        int category = 0;
        for (int magnitude = std::abs(diff); magnitude != 0; magnitude >>= 1)
            ++category;
        if (category > 15 || dc.lengthOf[size_t(category)] == 0)
            return nullptr;
        tail->Put(dc.codeOf[size_t(category)], dc.lengthOf[size_t(category)]);
        if (category != 0)
            tail->Put(uint32_t(diff >= 0 ? diff : diff + (1 << category) - 1), category);
        for (int i = 1, length = 0; i < 64;) {
            bits.Ensure();
            const int symbol = Symbol(bits, ac, length);
            if (symbol < 0)
                return nullptr;
            const int taken = length + (symbol & 15);
            tail->Put(bits.Peek(taken), taken);
            bits.Drop(taken);
            i += Advance(symbol);
        }
    }
    if (bits.ReadPastData() || bits.Failed())
        return nullptr;
    int bit = 0;
    if (!LocateBit(source, start.offset, bits.Place(), tail->m_dataAt, bit))
        return nullptr;
    // The rest of the byte the unit ends in.
    unsigned char first[2] = {};
    if (source.read(tail->m_dataAt, first, 2) != 2)
        return nullptr;
    if (bit != 0)
        tail->Put(first[0] & ((1u << (8 - bit)) - 1), 8 - bit);
    else
        tail->Put(first[0], 8);
    tail->m_dataAt += first[0] == 0xFF ? 2 : 1;
    tail->m_endAt = start.endOffset;
    tail->m_endBit = start.endBit;
    if (tail->m_endAt < tail->m_dataAt - (first[0] == 0xFF ? 2 : 1))
        return nullptr;
    return tail;
}

void JpegTail::Put(uint32_t bits, int count)
{
    // count <= 32, and fewer than 8 bits wait: never more than 40.
    m_bits = (m_bits << count) | (bits & uint32_t((uint64_t(1) << count) - 1));
    m_count += count;
    Room(10);
    while (m_count >= 8) {
        const auto byte = uint8_t(m_bits >> (m_count - 8));
        m_out[m_outEnd++] = byte;
        if (byte == 0xFF)
            m_out[m_outEnd++] = 0x00;
        m_count -= 8;
    }
    m_bits &= (uint64_t(1) << m_count) - 1;
}

// Four data bytes, none of them 0xFF, moved by the bits that wait.
void JpegTail::PutWord(uint32_t word)
{
    const uint64_t all = (m_bits << 32) | word;
    const auto moved = uint32_t(all >> m_count);
    m_bits = all & ((uint64_t(1) << m_count) - 1);
    Room(8);
    if (HasFF(moved)) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto byte = uint8_t(moved >> shift);
            m_out[m_outEnd++] = byte;
            if (byte == 0xFF)
                m_out[m_outEnd++] = 0x00;
        }
        return;
    }
    const uint32_t big = __builtin_bswap32(moved);
    std::memcpy(m_out.data() + m_outEnd, &big, 4);
    m_outEnd += 4;
}

// The last bits padded with ones, as an encoder pads them.
void JpegTail::Pad()
{
    if (m_count > 0)
        Put((1u << (8 - m_count)) - 1, 8 - m_count);
}

// Moves the next chunk of the photo's data up to its end bit, then gives the bytes
// from the next one on as they stand (the end marker, and whatever follows it);
// false when reading failed.
bool JpegTail::MoreData()
{
    m_chunk.resize(size_t(ChunkBytes));
    if (!m_atEnd && m_restartsFrom >= 0)
        return MoreRestartedData();
    if (m_atEnd) {
        const int64_t got = m_source.read(m_dataAt, m_chunk.data(), ChunkBytes);
        if (got < 0)
            return false;
        Room(size_t(got));
        std::memcpy(m_out.data() + m_outEnd, m_chunk.data(), size_t(got));
        m_outEnd += size_t(got);
        m_dataAt += got;
        m_done = got == 0;
        return true;
    }
    // Through the end byte, and one byte more: a 0xFF needs the byte after it.
    const int64_t got = m_source.read(m_dataAt, m_chunk.data(), std::min(ChunkBytes, m_endAt - m_dataAt + 2));
    if (got < 0)
        return false;
    const unsigned char* p = m_chunk.data();
    // The whole data bytes before the end byte in this chunk.
    const unsigned char* end = p + std::min(std::max<int64_t>(got - 1, 0), m_endAt - m_dataAt);
    Room(size_t(got) * 2 + 16); // every byte a 0xFF at most doubles
    while (p < end) {
        if (end - p >= 4) {
            uint32_t word;
            std::memcpy(&word, p, 4);
            word = __builtin_bswap32(word);
            if (!HasFF(word)) {
                PutWord(word);
                p += 4;
                continue;
            }
        }
        if (p[0] != 0xFF) {
            Put(p[0], 8);
            ++p;
        } else if (p[1] == 0x00) {
            Put(0xFF, 8);
            p += 2;
        } else {
            break; // a marker before the end: libjpeg finds it as in the whole file
        }
    }
    m_dataAt += p - m_chunk.data();
    if (p < end || got < 2 || m_dataAt >= m_endAt) {
        // The end bit reached (or the data cut short): the end byte's data bits, the
        // padding, and the rest as it stands.
        if (m_dataAt == m_endAt && m_endBit > 0 && got > p - m_chunk.data()) {
            Put(*p >> (8 - m_endBit), m_endBit);
            m_dataAt += *p == 0xFF ? 2 : 1;
        }
        Pad();
        m_atEnd = true;
    }
    return true;
}

// The data as it stands up to its end, each restart marker numbered as the next
// of a file whose data began at the row; then the rest as it stands.
bool JpegTail::MoreRestartedData()
{
    const int64_t got = m_source.read(m_dataAt, m_chunk.data(), ChunkBytes);
    if (got < 0)
        return false;
    const unsigned char* p = m_chunk.data();
    // The last byte is looked at again with the next chunk: a 0xFF needs the byte after it.
    const unsigned char* end = p + std::max<int64_t>(got - 1, 0);
    Room(size_t(got));
    while (p < end) {
        const auto* ff = static_cast<const unsigned char*>(std::memchr(p, 0xFF, size_t(end - p)));
        const size_t plain = size_t((ff ? ff : end) - p);
        std::memcpy(m_out.data() + m_outEnd, p, plain);
        m_outEnd += plain;
        p += plain;
        if (!ff)
            break;
        if (p[1] >= 0xD0 && p[1] <= 0xD7) {
            m_out[m_outEnd++] = 0xFF;
            m_out[m_outEnd++] = uint8_t(0xD0 + ((p[1] - 0xD0 - m_restartsFrom - 1) & 7));
            p += 2;
        } else if (p[1] == 0x00) {
            m_out[m_outEnd++] = 0xFF;
            m_out[m_outEnd++] = 0x00;
            p += 2;
        } else if (p[1] == 0xFF) {
            m_out[m_outEnd++] = 0xFF; // fill before a marker
            ++p;
        } else {
            m_atEnd = true; // the end marker, or another: the data is over
            break;
        }
    }
    m_dataAt += p - m_chunk.data();
    if (got < 2)
        m_atEnd = true;
    return true;
}

int64_t JpegTail::Read(unsigned char* into, int64_t count)
{
    int64_t given = 0;
    while (given < count) {
        if (m_outAt == m_outEnd) {
            m_outAt = m_outEnd = 0;
            if (m_done)
                break;
            if (!MoreData())
                return -1;
            continue;
        }
        const int64_t n = std::min<int64_t>(count - given, int64_t(m_outEnd - m_outAt));
        std::memcpy(into + given, m_out.data() + m_outAt, size_t(n));
        m_outAt += size_t(n);
        given += n;
    }
    return given;
}
