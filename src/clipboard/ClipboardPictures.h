#pragma once
// Pictures between the clipboard and the editor, as plain functions: what Copy
// Picture puts on the clipboard, and the picture Paste takes from what the
// clipboard offers.
#include <QImage>
#include <QSize>

class QMimeData;

// The picture as the next save writes it: composed encoded and decoded again, so
// that what is pasted elsewhere equals, pixel for pixel, what the file will show.
QImage PictureAsSaved(const QImage& composed);

// Whether the clipboard's data offers a picture the editor can paste.
bool OffersPicture(const QMimeData* data);

// The picture the clipboard's data offers, reduced to fit within (see
// LoadGalleryPicture): encoded pictures (PNG, JPEG, BMP) are preferred, as their
// size is checked before their pixels are decoded. A picture that cannot be read,
// or is too large to read, is a LumacetError; none at all is a null picture.
QImage PictureOffered(const QMimeData& data, QSize within);
