#pragma once
// A hidden region painted over what lies beneath it, on screen at any scale and in
// the merge: what must be painted beneath it first, and the pixelation or blur
// itself.
#include "objects/ImageClasses.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

// The picture pixels that must be painted beneath the region before it paints its
// part of area: the whole picture blocks that part meets, or the blur's reach
// around it (at least three screen pixels at scale).
QRectF HiddenRegionNeeds(const TImageHiddenRegion& region, const QRectF& location, const QRectF& area, double scale);

// Hides the region in buffer. Painter coordinates are picture pixels moved by offset
// (whole pixels), taken into the buffer by LayerPaintTransform(); only the picture's
// own pixels (pictureSize) are read and written, never the background beyond them.
void DrawHiddenRegion(QImage& buffer, const TImageHiddenRegion& region, const QRectF& location, QPoint offset,
                      QSize pictureSize);
