#pragma once
// A photo at an eighth of its size from its blocks' DC terms (see DcScan.h),
// coloured as libjpeg colours its own eighth-scale decode.
#include "platform/DcScan.h"
#include "platform/PictureIO.h"

#include <QImage>
#include <QString>

#include <atomic>

// Grey for one plane, YCbCr for three; a pixel for every eight by eight of the
// picture's (the last row and column cover what is left), in Format_RGB32. The
// colour planes are spread over the blocks of the first plane they cover. Null
// when there is no memory for it.
QImage EighthFromPlanes(const dcscan::Planes& planes);

struct Eighth {
    QImage look;
    // Where the whole decode can share the rows between two decodes.
    std::optional<PictureIO::RowSplit> split;
};

// The photo in the JPEG file at path at an eighth of its size, read by two threads;
// a null look when DcScan cannot read it, when anything else is wrong with the file,
// or when stop turns true. Never throws. Only for files whose three components
// libjpeg takes for YCbCr, or that have one.
Eighth EighthLook(const QString& path, const std::atomic<bool>* stop = nullptr);
