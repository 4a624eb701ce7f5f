/*
 * Reads a baseline JPEG's segments up to its scan header into a Head and builds each Huffman table
 * met on the way. It also supplies what the code walk needs: readers over memory or a file
 * descriptor, the scan's unit layout, a slow decode for codes longer than LookBits, and a way to
 * find the file position of a count of data bits. ReadHead calls BuildHuffman for every table
 * segment and stops at the scan header, setting dataStart. LayoutOf then maps each block slot of a
 * unit to its component and tables.
 */
#include "platform/JpegCodes.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace jpegcodes {

// Builds the canonical decode arrays, a reverse map from symbol to code, a look-up of every code
// up to LookBits long, and, for AC tables, a table of one or two codes at once. A table is marked
// defined only when every check passes.
bool BuildHuffman(Huffman& table, const uint8_t* counts, const uint8_t* values, int total, bool ac)
{
    table = Huffman{};
    std::memcpy(table.values.data(), values, size_t(total));
    int code = 0, k = 0;
    for (int len = 1; len <= 16; ++len) {
        // For example, with counts 0, 1, 5 for lengths 1 to 3: the 2-bit code 0 is value 0, and
        // the 3-bit codes 2..6 get offset -1, so they map to values 1..5. A sixth 3-bit code would
        // push code to 8 and be refused.
        table.valueOffset[len] = k - code;
        code += counts[len - 1];
        k += counts[len - 1];
        // Codes that do not fit their lengths, or an all-ones code, are refused as libjpeg does.
        if (code >= (1 << len))
            return false;
        table.maxCode[len] = counts[len - 1] != 0 ? code - 1 : -1;
        code <<= 1;
    }
    // A DC table's symbols above 15 are refused.
    for (int i = 0; i < total; ++i)
        if (!ac && values[i] > 15)
            return false;
    code = 0;
    k = 0;
    for (int len = 1; len <= 16; ++len, code <<= 1)
        for (int i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
            // If a symbol is listed twice, its last code wins.
            table.codeOf[values[k]] = uint16_t(code);
            table.lengthOf[values[k]] = uint8_t(len);
        }
    code = 0;
    k = 0;
    for (int len = 1; len <= LookBits; ++len, code <<= 1)
        for (int i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
            // A code of len bits fills every entry whose top len bits equal it. Each entry holds
            // the length in the low byte and the symbol above it. Entries left at 0 mean a longer
            // code, or no code.
            const int shift = LookBits - len;
            for (int j = 0; j < (1 << shift); ++j)
                table.first[size_t((code << shift) | j)] = uint16_t(len | (values[k] << 8));
        }
    if (ac) {
        for (int x = 0; x < LookSize; ++x) {
            const uint16_t one = table.first[size_t(x)];
            if (one == 0)
                continue;
            // The code length plus the extra bits that the symbol's low nibble announces. Codes
            // whose bits together exceed LookBits are left out of pair.
            const int bits1 = (one & 255) + ((one >> 8) & 15);
            if (bits1 > LookBits)
                continue;
            const int advance1 = Advance(one >> 8);
            int bitsBoth = bits1, advanceBoth = advance1;
            // A second code is combined only when the first's advance is under 64 and bits remain.
            // The remaining bits are shifted up and masked to the look-up's width.
            if (advance1 < 64 && bits1 < LookBits) {
                const uint16_t two = table.first[size_t((x << bits1) & (LookSize - 1))];
                const int bits2 = (two & 255) + ((two >> 8) & 15);
                if (two != 0 && bits1 + bits2 <= LookBits) {
                    bitsBoth += bits2;
                    advanceBoth += Advance(two >> 8);
                }
            }
            // Packed as the first code's bits in bits 0..4 and its advance from bit 5, then the
            // combined bits from bit 12 and the combined advance from bit 17.
            table.pair[size_t(x)] = uint32_t(bits1 | advance1 << 5 | bitsBoth << 12 | advanceBoth << 17);
        }
    }
    table.defined = true;
    return true;
}

// Reads the segments up to the first scan's header. Anything not read here makes the
// file one this reader leaves to libjpeg.
bool ReadHead(const Source& source, Head& head)
{
    auto bytesAt = [&](int64_t offset, int64_t count, std::vector<uint8_t>& into) {
        into.resize(size_t(count));
        return count == 0 || source.read(offset, into.data(), count) == count;
    };
    std::vector<uint8_t> segment;
    // Refused unless the file begins with the JPEG start-of-image bytes.
    if (!bytesAt(0, 2, segment) || segment[0] != 0xFF || segment[1] != 0xD8)
        return false;
    bool sawFrame = false;
    int64_t at = 2;
    for (;;) {
        // Four bytes are read even for a fill byte. A file that ends in the middle of a segment
        // header is therefore refused.
        if (!bytesAt(at, 4, segment) || segment[0] != 0xFF)
            return false;
        const int marker = segment[1];
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        const int length = segment[2] << 8 | segment[3];
        // The length counts its own two bytes, so anything under 2 cannot be a segment.
        if (length < 2)
            return false;
        const int64_t payloadAt = at + 4;
        // at moves past the whole segment before it is known to be wanted, so skipped segments are
        // never read.
        at += 2 + length;
        const bool wanted = marker == 0xC0 || marker == 0xC1 || marker == 0xC4 || marker == 0xDB || marker == 0xDD
                         || marker == 0xDA;
        // Another coding (progressive, lossless, arithmetic), a marker that has no
        // length, or the end before any picture.
        if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8) || marker == 0x01
            || (marker >= 0xD0 && marker <= 0xD9))
            return false;
        if (!wanted)
            continue;
        if (!bytesAt(payloadAt, length - 2, segment))
            return false;
        const uint8_t* s = segment.data();
        const uint8_t* end = s + segment.size();
        switch (marker) {
        case 0xC0:
        case 0xC1: {
            // The offset of the frame marker itself.
            head.frameAt = payloadAt - 4;
            // A second frame, a short frame or samples that are not 8 bits are refused.
            if (sawFrame || end - s < 6 || s[0] != 8)
                return false;
            sawFrame = true;
            head.height = s[1] << 8 | s[2];
            head.width = s[3] << 8 | s[4];
            const int count = s[5];
            if (head.width == 0 || head.height == 0 || (count != 1 && count != 3) || end - s < 6 + 3 * count)
                return false;
            for (int i = 0; i < count; ++i) {
                Component c;
                c.id = s[6 + 3 * i];
                c.h = s[7 + 3 * i] >> 4;
                c.v = s[7 + 3 * i] & 15;
                c.quant = s[8 + 3 * i];
                if (c.quant > 3 || c.h < 1 || c.v < 1 || c.h > 4 || c.v > 4)
                    return false;
                head.components.push_back(c);
            }
            if (count == 3) {
                if (head.components[0].h > 2 || head.components[0].v > 2)
                    return false;
                for (int i = 1; i < 3; ++i)
                    if (head.components[size_t(i)].h != 1 || head.components[size_t(i)].v != 1)
                        return false;
            } else {
                // A single component is coded one block per unit whatever its factors say. Forcing
                // 1 x 1 keeps LayoutOf at one slot.
                head.components[0].h = head.components[0].v = 1; // one component: one block a unit
            }
            break;
        }
        case 0xC4:
            while (s < end) {
                if (end - s < 17)
                    return false;
                const int kind = s[0] >> 4, slot = s[0] & 15;
                int total = 0;
                for (int i = 0; i < 16; ++i)
                    total += s[1 + i];
                // Kind 0 is DC and kind 1 is AC. A table segment may hold several tables, and a
                // later table replaces an earlier one in the same slot.
                if (kind > 1 || slot > 3 || total > 256 || end - s < 17 + total)
                    return false;
                if (!BuildHuffman(kind != 0 ? head.ac[size_t(slot)] : head.dc[size_t(slot)], s + 1, s + 17, total,
                                  kind != 0))
                    return false;
                s += 17 + total;
            }
            break;
        case 0xDB:
            while (s < end) {
                const int precision = s[0] >> 4, slot = s[0] & 15;
                // 8-bit entries take 64 bytes plus the slot byte; 16-bit entries take 128 plus it.
                const int64_t size = precision != 0 ? 129 : 65;
                if (precision > 1 || slot > 3 || end - s < size)
                    return false;
                for (int i = 0; i < 64; ++i)
                    head.quant[size_t(slot)][size_t(i)] =
                        precision != 0 ? uint16_t(s[1 + 2 * i] << 8 | s[2 + 2 * i]) : uint16_t(s[1 + i]);
                head.quantDefined[size_t(slot)] = true;
                s += size;
            }
            break;
        case 0xDD:
            if (end - s < 2)
                return false;
            head.restartInterval = s[0] << 8 | s[1];
            break;
        case 0xDA: {
            if (!sawFrame || end - s < 1)
                return false;
            const int count = s[0];
            // The scan must hold every component of the frame, each once, with its tables and
            // quantisation already defined.
            if (count != int(head.components.size()) || end - s < 4 + 2 * count)
                return false;
            for (int i = 0; i < count; ++i) {
                const int id = s[1 + 2 * i];
                const auto found = std::find_if(head.components.begin(), head.components.end(),
                                                [&](const Component& c) { return c.id == id; });
                const int index = int(found - head.components.begin());
                if (found == head.components.end()
                    || std::find(head.scanOrder.begin(), head.scanOrder.end(), index) != head.scanOrder.end())
                    return false;
                found->dcTable = s[2 + 2 * i] >> 4;
                found->acTable = s[2 + 2 * i] & 15;
                if (found->dcTable > 3 || found->acTable > 3 || !head.dc[size_t(found->dcTable)].defined
                    || !head.ac[size_t(found->acTable)].defined || !head.quantDefined[size_t(found->quant)])
                    return false;
                head.scanOrder.push_back(index);
            }
            const uint8_t* tail = s + 1 + 2 * count;
            // The length check above keeps these three bytes inside the segment.
            if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) // the whole of every block, in one go
                return false;
            // at already points past the scan header, so the coded data starts here.
            head.dataStart = at;
            return true;
        }
        default:
            break;
        }
    }
}

// A symbol of a code longer than LookBits, or -1 for bits that are no code.
int SlowSymbol(const Bits& bits, const Huffman& table, int& length)
{
    const uint32_t code = bits.Peek(16);
    // Canonical decode: the first length whose prefix does not exceed maxCode holds the code. The
    // & 255 keeps the index inside the value table.
    for (int len = LookBits + 1; len <= 16; ++len) {
        const int32_t c = int32_t(code >> (16 - len));
        if (c <= table.maxCode[size_t(len)]) {
            length = len;
            return table.values[size_t(c + table.valueOffset[size_t(len)]) & 255];
        }
    }
    return -1;
}


Source MemorySource(const unsigned char* data, int64_t size)
{
    return Source{[data, size](int64_t offset, unsigned char* into, int64_t count) -> int64_t {
                      // Reads past the end give 0, and reads near the end are cut short.
                      if (offset < 0 || offset >= size)
                          return 0;
                      const int64_t n = std::min(count, size - offset);
                      std::memcpy(into, data + offset, size_t(n));
                      return n;
                  },
                  size};
}

Source FileSource(int fd, int64_t size)
{
    return Source{[fd](int64_t offset, unsigned char* into, int64_t count) -> int64_t {
                      int64_t done = 0;
                      while (done < count) {
                          // Retries interrupted reads. An error gives -1, and the end of the file
                          // gives the count read so far.
                          const ssize_t got = ::pread(fd, into + done, size_t(count - done), off_t(offset + done));
                          if (got < 0 && errno == EINTR)
                              continue;
                          if (got < 0)
                              return -1;
                          if (got == 0)
                              break;
                          done += got;
                      }
                      return done;
                  },
                  size};
}

Layout LayoutOf(const Head& head)
{
    Layout layout;
    const bool interleaved = head.scanOrder.size() > 1;
    int hMax = 1, vMax = 1;
    for (const Component& c : head.components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    // Slots follow scan order, h * v per component. For example, a 2 x 2 luma plus Cb and Cr gives
    // 6 slots a unit.
    for (int index : head.scanOrder) {
        const Component& c = head.components[size_t(index)];
        for (int i = 0; i < c.h * c.v; ++i) {
            layout.slotComponent[size_t(layout.slots)] = index;
            layout.dc[size_t(layout.slots)] = &head.dc[size_t(c.dcTable)];
            layout.ac[size_t(layout.slots)] = &head.ac[size_t(c.acTable)];
            ++layout.slots;
        }
    }
    // An interleaved unit spans 8 * hMax by 8 * vMax pixels. For example, 1000 pixels wide with
    // hMax 2 gives 63 units.
    layout.unitsWide = interleaved ? (head.width + 8 * hMax - 1) / (8 * hMax) : (head.width + 7) / 8;
    layout.rowPixels = interleaved ? 8 * vMax : 8;
    layout.unitsHigh = interleaved ? (head.height + 8 * vMax - 1) / (8 * vMax) : (head.height + 7) / 8;
    return layout;
}

// Finds the byte and bit of data bit dataBits counted from offset, passing stuffed zeros and
// restart markers. It returns false when the source ends first or another marker comes before the
// bit.
bool LocateBit(const Source& source, int64_t offset, int64_t dataBits, int64_t& at, int& bit)
{
    std::vector<unsigned char> chunk(size_t(64) * 1024);
    // Passed bytes count only data bytes, so an 0xFF 0x00 pair costs one. For example, with
    // dataBits 20 over 12 FF 00 34, left goes from 2 to 1 at the FF, then to 0, and the result is
    // the byte 34 at bit 4.
    int64_t left = dataBits / 8; // whole data bytes to pass
    for (;;) {
        const int64_t got = source.read(offset, chunk.data(), int64_t(chunk.size()));
        // Fewer than two bytes leaves no byte to judge a 0xFF by, so the data ran out.
        if (got < 2)
            return false;
        const unsigned char* p = chunk.data();
        // The last byte is looked at again with the next chunk: a 0xFF needs the byte after it.
        const unsigned char* end = p + got - 1;
        while (p < end) {
            const auto* ff = static_cast<const unsigned char*>(std::memchr(p, 0xFF, size_t(end - p)));
            const int64_t plain = (ff ? ff : end) - p;
            if (left < plain) {
                at = offset + (p - chunk.data()) + left;
                bit = int(dataBits % 8);
                return true;
            }
            left -= plain;
            p += plain;
            if (!ff)
                break;
            if (p[1] >= 0xD0 && p[1] <= 0xD7) {
                p += 2; // a restart marker: no data, and a bit on its border is the one after it
                continue;
            }
            // The bit is this 0xFF's, or the first after the data when a marker follows.
            if (left == 0 && (p[1] == 0x00 || dataBits % 8 == 0)) {
                at = offset + (p - chunk.data());
                bit = int(dataBits % 8);
                return true;
            }
            if (p[1] != 0x00)
                return false; // a marker
            --left;
            p += 2;
        }
        // The chunk's last byte, when not consumed, starts the next read.
        offset += p - chunk.data();
    }
}

} // namespace jpegcodes
