#pragma once
// The reduced copy the view draws from when it shows the picture below actual size.
#include <QImage>

#include <functional>

namespace zoom {

// The picture at scale (below 1) in ScaledSize(picture, scale): each pixel is the
// average of the picture pixels it covers (column x covers floor(x / scale) up to
// floor((x + 1) / scale)), so fine detail fades instead of flickering. Format_RGB32.
// Large pictures are reduced over the machine's cores.
QImage ReducePicture(const QImage& picture, double scale);
// The same on the calling thread alone, a few rows at a time, asking stop between
// them; a null picture when it stopped.
QImage ReducePictureUnless(const QImage& picture, double scale, const std::function<bool()>& stop);

} // namespace zoom
