#pragma once
// Drawing of grid objects: lines with whole pixels in the line colour and width,
// heading labels as outlined bold "Arial" text sized to the cells.
#include "platform/FontFaces.h"

#include <QImage>
#include <QPoint>
#include <QRectF>

class TImageGrid;

// The heading size for cells of this size, measured in bold "Arial". The extents of
// "M" are remembered per size until the installed fonts change, so a repaint searches
// without measuring again; the result is the same as measuring every time.
int HeadingFontSizeFor(float columnWidth, float rowHeight);
// The font of the heading labels for cells of this size.
TextFont GridHeadingFont(float columnWidth, float rowHeight);

// rect: the layer rectangle in picture coordinates; offset: whole pixels from the
// picture to the buffer.
void DrawGridObject(QImage& buffer, const TImageGrid& grid, const QRectF& rect, QPoint offset = QPoint());
