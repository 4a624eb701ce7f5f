#include "adjust/Orientation.h"

#include "adjust/RotateCrop.h"

#include <new>

namespace {

void mirror(QImage& picture, bool horizontally)
{
    QImage mirrored = picture.mirrored(horizontally, !horizontally);
    if (mirrored.isNull())
        throw std::bad_alloc();
    picture = std::move(mirrored);
}

} // namespace

void TurnUpright(QImage& picture, int orientation)
{
    if (picture.isNull())
        return;
    // The tag names where the stored first row and first column belong; each case
    // undoes that with quarter turns (counter-clockwise positive) and a mirror.
    switch (orientation) {
    case 2: // first column on the right
        mirror(picture, true);
        break;
    case 3: // turned half round
        RotatePicture(picture, 180);
        break;
    case 4: // first row at the bottom
        mirror(picture, false);
        break;
    case 5: { // rows stored as columns, first row on the left
        QImage work = picture;
        mirror(work, true);
        RotatePicture(work, 90);
        picture = std::move(work);
        break;
    }
    case 6: // first row on the right: a quarter turn clockwise
        RotatePicture(picture, -90);
        break;
    case 7: { // first row on the right, first column at the bottom
        QImage work = picture;
        mirror(work, true);
        RotatePicture(work, -90);
        picture = std::move(work);
        break;
    }
    case 8: // first row on the left: a quarter turn counter-clockwise
        RotatePicture(picture, 90);
        break;
    default: // 1, missing or out of range: as stored
        break;
    }
}
