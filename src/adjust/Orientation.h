#pragma once
#include <QImage>

// Turns or mirrors, in place, a picture stored with the given EXIF orientation
// (1 to 8) so that it stands upright, as a camera or phone meant it to be seen.
// 1, and any value outside 1..8, leaves the picture as stored; 5 to 8 swap width
// and height. Throws std::bad_alloc when the new picture cannot be had; the
// picture is then unchanged.
void TurnUpright(QImage& picture, int orientation);
