#pragma once
// How far each kind of annotation object's painter may draw, so that a repaint can
// leave out the objects it cannot show. Picture pixels at scale 1, for the layer
// rectangle rect and the object as it is now; the view adds the margin of
// antialiasing and rounding.
#include <QRectF>

class TImageObject;

QRectF ObjectPaintExtent(const TImageObject& object, const QRectF& rect);
