#pragma once
// A camera's own preview of a photo, stored in the same file beside it (see
// MultiPicture.h): decoded only when it is the photo's picture in small, at least
// as large as asked for.
#include <QImage>
#include <QSize>
#include <QString>

// The smallest stored preview of the photo in path whose sides are in the photo's
// stored proportions (within 1 %) and at least atLeast; null when there is none,
// or when anything about it is wrong. Never throws: the photo's own load says what
// is wrong with the file.
QImage CameraPreview(const QString& path, QSize stored, QSize atLeast);
