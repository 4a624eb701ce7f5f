#pragma once
// Text output on a 32-bit picture in the three ways a text object is drawn: plain,
// on an opaque background, and outlined (a filled and stroked glyph path drawn at
// twice the size and reduced 2 x 2, which smooths the edges). Positions are the
// top-left corner of the text cell in the picture's pixels; colours are opaque ARGB.
#include "platform/FontFaces.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

class TImageText;

// Width (advance) and height (ascent + descent) of text in the font.
QSize MeasureText(const TextFont& font, const QString& text);

// The text in its colour, background untouched.
void TextOutPlain(QImage& buffer, const TextFont& font, QRgb color, QPoint at, const QString& text);
// The text cell (advance width by font height) filled with background, then the text.
void TextOutOpaque(QImage& buffer, const TextFont& font, QRgb color, QRgb background, QPoint at, const QString& text);
// The glyph outlines filled with brush and stroked with a one-pixel pen, not antialiased;
// filled false leaves the inside alone.
void TextOutPath(QImage& buffer, const TextFont& font, QRgb brush, QRgb pen, QPoint at, const QString& text,
                 bool filled = true);
// TextOutPath at twice the size over a two-fold copy of the area, reduced into place.
// Pixels the path does not touch keep their exact value.
void TextOutSupersampled(QImage& buffer, const TextFont& font, QRgb brush, QRgb pen, QPoint at, const QString& text,
                         bool filled = true);
// The area TextOutSupersampled works on: 10 pixels wider than the text, as high.
QRect SupersampledArea(const TextFont& font, QPoint at, const QString& text);

// Draws a text object whose layer starts at rect's top-left (picture coordinates),
// shifted by offset into the buffer, and stores the text box size in the object
// (width + 7, height + 2). The outline wins over the background.
void DrawTextObject(QImage& buffer, TImageText& text, const QRectF& rect, QPoint offset = QPoint());
