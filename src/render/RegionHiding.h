#pragma once
// Hiding a region of a picture so that what lies beneath cannot be read back:
// pixelation in blocks aligned to the picture's pixel grid, and a blur that is a
// true low-pass (three box passes, close to a Gaussian). Plain functions on
// 32-bit pictures (RGB32 or premultiplied ARGB32), channel by channel.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

// Every pixel of region (clipped to the picture) takes the average of its whole
// block: the block x block square of the grid through gridOrigin that holds it,
// as far as the picture reaches, also where the block reaches beyond the region.
// The blocks do not move with the region, so moving it never shows other averages
// of the same detail. block < 2 leaves the picture as it is.
void PixelateRegion(QImage& picture, const QRect& region, int block, QPoint gridOrigin = QPoint(0, 0));

// The same on a picture shown at a scale: the grid's lines lie at gridOrigin + k *
// block rounded to whole pixels, so a zoomed view averages over the screen pixels
// of each picture block (at a whole scale exactly what the picture's blocks hold).
// Blocks narrower than a pixel vanish into their neighbours.
void PixelateRegion(QImage& picture, const QRect& region, double block, QPointF gridOrigin);

// Every pixel of region (clipped to the picture) is blurred over about radius
// pixels: three passes of a box of half-width max(1, radius / 3) across and down,
// reading the picture beyond the region (its edge repeated beyond the picture)
// so that the region's border does not darken. radius < 1 leaves it as it is.
void BlurRegion(QImage& picture, const QRect& region, int radius);
