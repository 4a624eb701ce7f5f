#pragma once
// libjpeg reads an opened file through this source in chunks of ChunkBytes,
// into one buffer reused for every chunk, so a load never holds the whole file.
//
// Like libjpeg's own file source, a file that ends early is given a made-up end
// of image after a warning, so a cut file decodes as damaged rather than failing;
// a file with no byte at all and a failed read stop libjpeg with an error, and
// the source tells which (isEmpty, readError).
#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

class JpegFileSource {
public:
    static constexpr size_t ChunkBytes = size_t(64) * 1024;

    // fd stays the caller's: it is read from where it stands and never closed.
    explicit JpegFileSource(int fd);
    JpegFileSource(const JpegFileSource&) = delete;
    JpegFileSource& operator=(const JpegFileSource&) = delete;

    // Makes this the source of cinfo, which must not outlive it. Call it where
    // jpeg_mem_src would be called (it allocates nothing and cannot fail).
    void attachTo(j_decompress_ptr cinfo);

    // The errno of a read that failed, 0 when none did.
    int readError() const { return m_state.error; }
    // Whether the file ended before its first byte.
    bool isEmpty() const { return m_state.empty; }

    struct State {
        jpeg_source_mgr pub; // first, so libjpeg's pointer to it is one to the whole
        int fd;
        unsigned char* buffer;
        int error;
        bool startOfFile;
        bool empty;
    };

private:
    std::unique_ptr<unsigned char[]> m_buffer;
    State m_state{};
};
