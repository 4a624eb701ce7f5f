#pragma once
// Files written by libjpeg itself, not by our encoder: grey, CMYK, progressive,
// odd samplings and scan scripts that our own saves never make.
#include <QByteArray>

#include <cstdlib>
#include <functional>
#include <memory>

#include <jpeglib.h>

namespace testpics {

// Encodes width x height pixels of components samples each, given in the
// colour space input, into memory. setUp adjusts the compressor after
// jpeg_set_defaults; rowAt gives the samples of each row, which must stay valid
// until the next call.
inline QByteArray writeWithLibjpeg(int width, int height, int components, J_COLOR_SPACE input,
                                   const std::function<void(jpeg_compress_struct&)>& setUp,
                                   const std::function<const unsigned char*(int y)>& rowAt)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = input;
    jpeg_set_defaults(&c);
    setUp(c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[] = {const_cast<unsigned char*>(rowAt(int(c.next_scanline)))};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
}

} // namespace testpics
