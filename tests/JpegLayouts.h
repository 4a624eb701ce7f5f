#pragma once
// Photo-like JPEGs written by libjpeg in every layout of a one-scan file: samplings,
// grey, sides no unit divides, restart markers, tables made for the picture.
#include "LibjpegWriter.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace jpeglayouts {

struct Layout {
    std::string name;
    int width, height;
    int components; // 1 (grey) or 3 (YCbCr)
    int h, v;       // the first component's sampling
    int restartUnits = 0;
    bool optimized = false; // Huffman tables made for the picture, which lack unused codes
};

inline std::vector<Layout> All()
{
    return {
        {"4:2:0", 640, 480, 3, 2, 2},
        {"4:2:2", 640, 480, 3, 2, 1},
        {"4:4:0", 640, 480, 3, 1, 2},
        {"4:4:4", 640, 480, 3, 1, 1},
        {"grey", 640, 480, 1, 1, 1},
        {"sides no unit divides", 1001, 667, 3, 2, 2},
        {"restarts every 7 units", 640, 480, 3, 2, 2, 7},
        {"restarts in grey", 640, 480, 1, 1, 1, 40},
        {"tables made for it", 640, 480, 3, 2, 2, 0, true},
    };
}

// Smooth gradients under fine noise, as in a photo.
inline QByteArray Write(const Layout& layout, const std::function<void(jpeg_compress_struct&)>& more = {})
{
    std::vector<unsigned char> row(size_t(layout.width) * size_t(layout.components));
    uint32_t noise = 99;
    return testpics::writeWithLibjpeg(
        layout.width, layout.height, layout.components, layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 90, TRUE);
            c.comp_info[0].h_samp_factor = layout.h;
            c.comp_info[0].v_samp_factor = layout.v;
            c.restart_interval = unsigned(layout.restartUnits);
            c.optimize_coding = layout.optimized;
            if (more)
                more(c);
        },
        [&](int y) {
            for (int x = 0; x < layout.width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = int(noise >> 27);
                for (int k = 0; k < layout.components; ++k)
                    row[size_t(x * layout.components + k)] =
                        uint8_t((x * 255 / layout.width * (k + 1) + y * 255 / layout.height * (2 - k) + n) & 255);
            }
            return row.data();
        });
}

} // namespace jpeglayouts
