#pragma once
// The rows of a baseline JPEG from a row of units down, as a JPEG of their own made
// from the coded data as it stands: the head with a shorter frame, the row's first
// unit coded again with its DC terms against zero (each block's terms are coded as
// differences from the block before), then the rest of the data moved to its new
// bit. With restart markers the row begins an interval, whose terms are coded
// against zero already: the data follows from there as it stands, the markers
// numbered again from 0. libjpeg decodes it as it decodes those rows within the
// whole file, so two decodes can share a photo's rows.
#include "platform/DcScan.h"
#include "platform/JpegCodes.h"

#include <algorithm>
#include <memory>
#include <vector>

class JpegTail {
public:
    // Null when the rows cannot be cut there: a row within a restart interval, a DC
    // term the file's table has no code for, or data that does not read.
    static std::unique_ptr<JpegTail> Make(const jpegcodes::Source& source, const dcscan::RowStart& start);

    // The next bytes of the JPEG, at most count, into into; 0 once all are out, -1
    // when reading the file failed.
    int64_t Read(unsigned char* into, int64_t count);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The photo's rows above the first of this JPEG.
    int rowsAbove() const { return m_rowsAbove; }

private:
    explicit JpegTail(const jpegcodes::Source& source) : m_source(source) {}
    bool MoreData();
    bool MoreRestartedData();
    void Put(uint32_t bits, int count);
    void PutWord(uint32_t word);
    void Pad();

    const jpegcodes::Source& m_source;
    int m_width = 0, m_height = 0, m_rowsAbove = 0;
    // Room for count more bytes after m_outEnd.
    void Room(size_t count)
    {
        if (m_out.size() < m_outEnd + count)
            m_out.resize(std::max(m_out.size() * 2, m_outEnd + count));
    }

    std::vector<unsigned char> m_out; // made up to m_outEnd, read up to m_outAt
    size_t m_outAt = 0, m_outEnd = 0;
    uint64_t m_bits = 0; // m_count bits not yet a whole byte
    int m_count = 0;
    int64_t m_dataAt = 0; // the next byte of the file to move
    int64_t m_endAt = 0;  // the byte of the data's end bit
    int m_endBit = 0;
    std::vector<unsigned char> m_chunk;
    bool m_atEnd = false; // the data is moved: the rest goes as it stands
    int m_restartsFrom = -1; // with restart markers: the number of the one before the row
    bool m_done = false;
};
