#pragma once
// The photograph-like picture the picture benchmarks work on: smooth gradients with
// fine noise, so that no table or branch sees a uniform picture.
#include "platform/PictureMemory.h"

#include <QImage>

#include <cstdint>

inline QImage NoisyGradient(int width, int height)
{
    QImage p = NewPicture(width, height, QImage::Format_RGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            row[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255, ((x + y) / 40 + n) & 255);
        }
    }
    return p;
}
