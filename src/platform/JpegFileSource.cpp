#include "platform/JpegFileSource.h"

#include <cerrno>

#include <jerror.h>
#include <unistd.h>

// The callbacks run inside libjpeg, between its setjmp and a possible longjmp:
// they keep no C++ object alive across ERREXIT or WARNMS.

namespace {

JpegFileSource::State& stateOf(j_decompress_ptr cinfo) { return *reinterpret_cast<JpegFileSource::State*>(cinfo->src); }

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr cinfo)
{
    JpegFileSource::State& s = stateOf(cinfo);
    ssize_t got = 0;
    do
        got = ::read(s.fd, s.buffer, JpegFileSource::ChunkBytes);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        s.error = errno != 0 ? errno : EIO;
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (got == 0) {
        if (s.startOfFile) {
            s.empty = true;
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        // A cut file: warn and end the image here, as libjpeg's own sources do.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s.buffer[0] = 0xFF;
        s.buffer[1] = JPEG_EOI;
        got = 2;
    }
    s.startOfFile = false;
    s.pub.next_input_byte = s.buffer;
    s.pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

// Segments are at most 64 KiB, about one chunk, so a skip reads through rather
// than seeking: past the end of a cut file that gives the same made-up ends, and
// so the same warnings, as decoding the file's bytes from memory.
void skipData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    JpegFileSource::State& s = stateOf(cinfo);
    while (size_t(count) > s.pub.bytes_in_buffer) {
        count -= long(s.pub.bytes_in_buffer);
        fillBuffer(cinfo);
    }
    s.pub.next_input_byte += count;
    s.pub.bytes_in_buffer -= size_t(count);
}

} // namespace

JpegFileSource::JpegFileSource(int fd)
    : m_buffer(std::make_unique_for_overwrite<unsigned char[]>(ChunkBytes))
{
    m_state.fd = fd;
    m_state.buffer = m_buffer.get();
    m_state.startOfFile = true;
    m_state.pub.init_source = startSource;
    m_state.pub.fill_input_buffer = fillBuffer;
    m_state.pub.skip_input_data = skipData;
    m_state.pub.resync_to_restart = jpeg_resync_to_restart;
    m_state.pub.term_source = endSource;
}

void JpegFileSource::attachTo(j_decompress_ptr cinfo) { cinfo->src = &m_state.pub; }
