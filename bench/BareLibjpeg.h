#pragma once
// libjpeg as its manual shows it, with its default error handling: what the
// loader is measured against.
#include "platform/PictureMemory.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

// Decodes the file at path into picture (Format_RGB32 layout, rows out as
// JCS_EXT_BGRX), reduced to 1/scaleDenom by libjpeg. A null picture is first made
// as the loader makes its own (NewPicture); otherwise it must have the decoded
// size and is written over.
inline void BareLibjpegDecode(const char* path, QImage& picture, unsigned scaleDenom = 1)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, file.get());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRX;
    d.scale_num = 1;
    d.scale_denom = scaleDenom;
    jpeg_start_decompress(&d);
    if (picture.isNull())
        picture = NewPicture(int(d.output_width), int(d.output_height), QImage::Format_RGB32);
    const size_t stride = size_t(picture.bytesPerLine());
    unsigned char* pixels = picture.bits();
    std::vector<JSAMPROW> rows(d.output_height);
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels + y * stride;
    while (d.output_scanline < d.output_height)
        jpeg_read_scanlines(&d, rows.data() + d.output_scanline, d.output_height - d.output_scanline);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels);
}
