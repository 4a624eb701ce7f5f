#pragma once
// Reading the Huffman codes of a baseline JPEG without libjpeg: its head (frame,
// tables, the scan's header) and its coded bits block by block, each block's DC
// difference read and the rest skipped. Shared by the DC walk and the row cut.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace jpegcodes {

// A file's bytes: read(offset, into, count) copies up to count bytes from offset
// and returns how many (fewer only at the end), or -1 when reading failed.
struct Source {
    std::function<int64_t(int64_t offset, unsigned char* into, int64_t count)> read;
    int64_t size = 0;
};

// A source over bytes in memory, which must outlive it.
Source MemorySource(const unsigned char* data, int64_t size);
// A source over an open file of size bytes, read where asked (the descriptor's own
// position untouched); the caller keeps it open while the source is used.
Source FileSource(int fd, int64_t size);

// The byte holding the data bit that comes after dataBits bits of coded data from
// offset on (the zero stuffed after each 0xFF not counted), and the bit in it (0 for
// the highest); false when a marker or the end comes first.
bool LocateBit(const Source& source, int64_t offset, int64_t dataBits, int64_t& at, int& bit);

struct Component {
    int id = 0, h = 1, v = 1, quant = 0;
    int dcTable = 0, acTable = 0;
};

// Codes are looked up LookBits at a time; longer ones are searched.
constexpr int LookBits = 12;
constexpr int LookSize = 1 << LookBits;

struct Huffman {
    bool defined = false;
    // len | symbol << 8, for the codes of at most LookBits bits; 0 for longer ones.
    std::array<uint16_t, LookSize> first{};
    // For AC tables: up to two whole codes with their extra bits in LookBits: the bits
    // and coefficients of the first (5 and 7 bits), then of both (5 and 8 bits); 0
    // when the first does not fit.
    std::array<uint32_t, LookSize> pair{};
    std::array<int32_t, 17> maxCode{};
    std::array<int32_t, 17> valueOffset{};
    std::array<uint8_t, 256> values{};
    // Writing: each symbol's code and its length (0: the table has no code for it).
    std::array<uint16_t, 256> codeOf{};
    std::array<uint8_t, 256> lengthOf{};
};

// Coefficients an AC symbol moves on by: its zeros and itself; 16 zeros; or the rest
// of the block (end of block, written as 64 so that any position passes the end).
inline int Advance(int symbol)
{
    const int run = symbol >> 4, size = symbol & 15;
    return size != 0 ? run + 1 : (run == 15 ? 16 : 64);
}

// Builds table from a DHT's counts and values; false for a table libjpeg refuses.
bool BuildHuffman(Huffman& table, const uint8_t* counts, const uint8_t* values, int total, bool ac);

struct Head {
    int width = 0, height = 0;
    std::vector<Component> components; // in the frame's order
    std::vector<int> scanOrder;        // indices into components, in the scan's order
    std::array<std::array<uint16_t, 64>, 4> quant{};
    std::array<bool, 4> quantDefined{};
    std::array<Huffman, 4> dc, ac;
    int restartInterval = 0;
    int64_t frameAt = 0;   // the frame's marker
    int64_t dataStart = 0; // the first byte after the scan's header
};

// Reads the segments up to the first scan's header. Anything not read here makes the
// file one this reader leaves to libjpeg.
bool ReadHead(const Source& source, Head& head);

// How the scan's blocks come: units of slots blocks, unitsWide by unitsHigh of them
// (in a scan of one component a unit is one block).
struct Layout {
    int slots = 0;                       // blocks in a unit
    std::array<int, 10> slotComponent{}; // index into the frame's components
    std::array<const Huffman*, 10> dc{}, ac{};
    int64_t unitsWide = 0, unitsHigh = 0;
    int rowPixels = 8; // the picture's rows in a row of units
    int64_t units() const { return unitsWide * unitsHigh; }
};
// The tables point into head, which must outlive the layout.
Layout LayoutOf(const Head& head);

// The bytes of a file from some offset on, a window at a time.
class Window {
public:
    static constexpr int64_t Bytes = int64_t(256) * 1024;

    Window(const Source& source, int64_t start)
        : m_source(source), m_buffer(size_t(std::clamp<int64_t>(source.size - start, 16, Bytes))), m_start(start)
    {
        p = end = m_buffer.data();
    }

    int64_t Offset(const unsigned char* at) const { return m_start + (at - m_buffer.data()); }
    bool AtEnd() const { return m_atEnd; }
    bool Failed() const { return m_failed; }

    // Keeps what is left from p, and reads on after it.
    void Refill()
    {
        if (m_atEnd)
            return;
        const int64_t kept = end - p;
        std::memmove(m_buffer.data(), p, size_t(kept));
        m_start = Offset(p);
        const int64_t got = m_source.read(m_start + kept, m_buffer.data() + kept, int64_t(m_buffer.size()) - kept);
        if (got <= 0) {
            m_atEnd = true;
            m_failed = got < 0;
        }
        p = m_buffer.data();
        end = p + kept + std::max<int64_t>(got, 0);
    }

    const unsigned char* p;
    const unsigned char* end;

private:
    const Source& m_source;
    std::vector<unsigned char> m_buffer;
    int64_t m_start;
    bool m_atEnd = false;
    bool m_failed = false;
};

// The coded bits, most significant first, with the stuffed zero after each 0xFF
// taken out. At a marker no more bytes are taken: zeros come instead, counted, so
// that a walk can tell when it has read into them.
class Bits {
public:
    Bits(const Source& source, int64_t origin) : m_window(source, origin), m_origin(origin) {}

    // Takes note of how many stuffed and marker bytes stood before offset, once the
    // bits pass it (for comparing places with a walk that started there).
    void MarkAt(int64_t offset) { m_markAt = offset; }
    bool Marked() const { return m_beforeMark >= 0; }

    // Bits since the origin that are data, up to the next one to read (the made-up
    // bits after a marker are none).
    int64_t Place() const { return 8 * (m_window.Offset(m_window.p) - m_origin - m_skipped) - (m_count - m_madeUp); }
    // The same, counted from the marked offset, as a walk started there counts.
    int64_t PlaceFromMark() const
    {
        return 8 * (m_window.Offset(m_window.p) - m_markAt - (m_skipped - m_beforeMark)) - (m_count - m_madeUp);
    }

    inline void Fill()
    {
        if (m_window.end - m_window.p >= 8) {
            uint64_t next;
            std::memcpy(&next, m_window.p, 8);
            next = __builtin_bswap64(next);
            // No 0xFF among the eight: they are all data.
            const uint64_t inverted = ~next;
            if (((inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL) == 0) {
                const int take = (63 - m_count) >> 3;
                m_bits |= next >> m_count;
                m_window.p += take;
                m_count += take * 8;
                if (m_beforeMark < 0 && m_window.Offset(m_window.p) >= m_markAt)
                    m_beforeMark = m_skipped;
                return;
            }
        }
        FillSlowly();
    }
    // At least 32 bits ready.
    inline void Ensure()
    {
        if (m_count < 32)
            Fill();
    }
    inline uint32_t Peek(int n) const { return uint32_t(m_bits >> (64 - n)); }
    inline void Drop(int n)
    {
        m_bits <<= n;
        m_count -= n;
    }
    // Whether bits made up after a marker or the file's end were read as data.
    bool ReadPastData() const { return m_count < m_madeUp; }
    bool Failed() const { return m_window.Failed(); }

    // At the end of a restart interval: drops what is left of the byte, and takes the
    // restart marker numbered number, which must come next. False too when the
    // interval's codes ran into the marker.
    bool Restart(int number)
    {
        if (ReadPastData())
            return false;
        m_bits = 0;
        m_count = 0;
        m_madeUp = 0;
        if (m_window.end - m_window.p < 2)
            m_window.Refill();
        if (m_window.end - m_window.p < 2 || m_window.p[0] != 0xFF || m_window.p[1] != 0xD0 + (number & 7))
            return false;
        NoteMark();
        m_window.p += 2;
        m_skipped += 2;
        m_atMarker = false;
        return true;
    }

    // Moves to the first byte after the next restart marker, counting the bytes that
    // are not data on the way; the number of that marker, or -1 when there is none.
    int SkipToRestart()
    {
        for (;;) {
            if (m_window.end - m_window.p < 2) {
                m_window.Refill();
                if (m_window.end - m_window.p < 2)
                    return -1;
            }
            const unsigned char* p = m_window.p;
            if (p[0] != 0xFF) {
                ++m_window.p;
                continue;
            }
            m_window.p += 2;
            if (p[1] == 0x00) {
                ++m_skipped;
                continue;
            }
            if (p[1] < 0xD0 || p[1] > 0xD7)
                return -1;
            m_skipped += 2;
            return p[1] - 0xD0;
        }
    }

private:
    void NoteMark()
    {
        if (m_beforeMark < 0 && m_window.Offset(m_window.p) >= m_markAt)
            m_beforeMark = m_skipped;
    }

    __attribute__((noinline)) void FillSlowly()
    {
        while (m_count <= 56) {
            if (!m_atMarker && m_window.end - m_window.p < 2)
                m_window.Refill();
            if (m_atMarker || m_window.p == m_window.end) {
                m_atMarker = true;
                m_count += 8;
                m_madeUp += 8;
                continue;
            }
            NoteMark();
            const unsigned byte = *m_window.p;
            if (byte == 0xFF) {
                if (m_window.end - m_window.p < 2 || m_window.p[1] != 0) {
                    m_atMarker = true;
                    continue;
                }
                m_window.p += 2;
                ++m_skipped;
            } else {
                ++m_window.p;
            }
            m_bits |= uint64_t(byte) << (56 - m_count);
            m_count += 8;
        }
    }

    Window m_window;
    int64_t m_origin;
    uint64_t m_bits = 0;
    int m_count = 0;
    int m_madeUp = 0;
    bool m_atMarker = false;
    int64_t m_skipped = 0; // stuffed and marker bytes since the origin
    int64_t m_markAt = std::numeric_limits<int64_t>::max();
    int64_t m_beforeMark = -1;
};

// A symbol of a code longer than LookBits, or -1 for bits that are no code.
int SlowSymbol(const Bits& bits, const Huffman& table, int& length);

inline int Symbol(const Bits& bits, const Huffman& table, int& length)
{
    const uint16_t known = table.first[bits.Peek(LookBits)];
    if (known != 0) {
        length = known & 255;
        return known >> 8;
    }
    return SlowSymbol(bits, table, length);
}

// A block's DC difference, its code and extra bits read. False at bits that are no code.
inline bool DcDifference(Bits& bits, const Huffman& dc, int& diff)
{
    bits.Ensure();
    int length = 0;
    const int size = Symbol(bits, dc, length);
    if (size < 0)
        return false;
    bits.Drop(length);
    diff = 0;
    if (size != 0) {
        diff = int(bits.Peek(size));
        if (diff < (1 << (size - 1)))
            diff -= (1 << size) - 1;
        bits.Drop(size);
    }
    return true;
}

// One block: its DC difference into diff, the rest skipped. False at bits that are no code.
inline bool Block(Bits& bits, const Huffman& dc, const Huffman& ac, int& diff)
{
    if (!DcDifference(bits, dc, diff))
        return false;
    int length = 0;
    for (int k = 1; k < 64;) {
        bits.Ensure();
        const uint32_t both = ac.pair[bits.Peek(LookBits)];
        if (both != 0) [[likely]] {
            const int advance1 = int(both >> 5) & 127;
            if (k + advance1 < 64) {
                bits.Drop(int(both >> 12) & 31);
                k += int(both >> 17);
            } else {
                bits.Drop(int(both & 31));
                k += advance1;
            }
            continue;
        }
        const int symbol = Symbol(bits, ac, length);
        if (symbol < 0)
            return false;
        bits.Drop(length + (symbol & 15));
        k += Advance(symbol);
    }
    return true;
}

} // namespace jpegcodes
