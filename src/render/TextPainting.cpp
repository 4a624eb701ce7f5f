#include "render/TextPainting.h"

#include "objects/ImageClasses.h"
#include "platform/LayerPaint.h"
#include "platform/VclColor.h"
#include "render/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

QColor opaque(QRgb c) { return QColor::fromRgb(c | 0xFF000000u); }

int baseline(const QFont& font, int top) { return top + QFontMetrics(font).ascent(); }

// How far beyond the buffer an outlined text is still drawn: every text of a
// picture-sized font lies wholly inside, while a text of the largest sizes, which
// spans tens of thousands of pixels, keeps its work area (four bytes per pixel, four
// pixels per pixel) within bounds.
constexpr int WorkMargin = 512;

} // namespace

namespace {
// A zoomed view is no place for pixel blocks: the buffer holds screen pixels, not
// picture pixels. There the same outlined glyphs are drawn through the view's
// transform with antialiasing, which looks like the two-fold reduction and stays
// crisp when enlarged. The merge always takes the exact path above.
void TextOutSmoothedPreview(QImage& buffer, const TextFont& font, QRgb brush, QRgb pen, QPoint at,
                            const QString& text, bool filled)
{
    const QFont f = PictureFont(font);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // One pixel left, as the double-size path starts two pixels left.
    path.addText(QPointF(at.x() - 1, baseline(f, at.y())), f, text);
    QPainter painter(&buffer);
    painter.setTransform(LayerPaintTransform());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(opaque(pen), 0.5)); // one pixel at double size
    painter.setBrush(filled ? QBrush(opaque(brush)) : QBrush(Qt::NoBrush));
    painter.drawPath(path);
}
} // namespace

QSize MeasureText(const TextFont& font, const QString& text)
{
    const QFontMetrics metrics(PictureFont(font));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void TextOutPlain(QImage& buffer, const TextFont& font, QRgb color, QPoint at, const QString& text)
{
    const QFont f = PictureFont(font);
    QPainter painter(&buffer);
    painter.setTransform(LayerPaintTransform());
    painter.setFont(f);
    painter.setPen(opaque(color));
    painter.drawText(QPoint(at.x(), baseline(f, at.y())), text);
}

void TextOutOpaque(QImage& buffer, const TextFont& font, QRgb color, QRgb background, QPoint at, const QString& text)
{
    const QFont f = PictureFont(font);
    const QFontMetrics metrics(f);
    QPainter painter(&buffer);
    painter.setTransform(LayerPaintTransform());
    painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())), opaque(background));
    painter.setFont(f);
    painter.setPen(opaque(color));
    painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text);
}

void TextOutPath(QImage& buffer, const TextFont& font, QRgb brush, QRgb pen, QPoint at, const QString& text,
                 bool filled)
{
    const QFont f = PictureFont(font);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addText(QPointF(at.x(), baseline(f, at.y())), f, text);
    QPainter painter(&buffer);
    painter.setTransform(LayerPaintTransform());
    // A path bracket is filled and stroked with whole pixels; the supersampling smooths it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen outline(opaque(pen), 1);
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(filled ? QBrush(opaque(brush)) : QBrush(Qt::NoBrush));
    painter.drawPath(path);
}

QRect SupersampledArea(const TextFont& font, QPoint at, const QString& text)
{
    const QSize extent = MeasureText(font, text);
    return QRect(at, QSize(extent.width() + 10, extent.height()));
}

void TextOutSupersampled(QImage& buffer, const TextFont& font, QRgb brush, QRgb pen, QPoint at, const QString& text,
                         bool filled)
{
    if (!LayerPaintTransform().isIdentity()) {
        TextOutSmoothedPreview(buffer, font, brush, pen, at, text, filled);
        return;
    }
    const QRect area = SupersampledArea(font, at, text);
    const QRect part = area & buffer.rect();
    if (part.isEmpty())
        return;
    // The path is drawn over the whole area, also where it leaves the buffer: clipped
    // at the buffer's edge, the one-pixel outline of a stroke crossing that edge
    // would be placed differently, and the same text would look different on screen
    // (which repaints only the exposed part) and in the saved picture. Only a text
    // far larger than any picture is cut, and then well away from the buffer.
    const QRect work = area & buffer.rect().adjusted(-WorkMargin, -WorkMargin, WorkMargin, WorkMargin);

    // The copy enlarged two-fold, every pixel a 2 x 2 block; the area outside the
    // buffer is never copied back, so any value does there.
    QImage big(work.width() * 2, work.height() * 2, QImage::Format_RGB32);
    big.fill(Qt::black);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(buffer.constScanLine(y));
        auto* row0 = reinterpret_cast<QRgb*>(big.scanLine(2 * (y - work.top())));
        auto* row1 = reinterpret_cast<QRgb*>(big.scanLine(2 * (y - work.top()) + 1));
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = src[x] | 0xFF000000u;
            const int bx = 2 * (x - work.left());
            row0[bx] = row0[bx + 1] = row1[bx] = row1[bx + 1] = p;
        }
    }

    // The glyphs at twice the size, one pixel (two at double size) left of the area.
    TextFont twice = font;
    twice.points = int(std::clamp<long long>(2LL * font.points, INT_MIN, INT_MAX)); // sizes typed in may be huge
    const QPoint origin(2 * (area.left() - work.left()) - 2, 2 * (area.top() - work.top()));
    TextOutPath(big, twice, brush, pen, origin, text, filled);

    // Each colour byte becomes the sum of its 2 x 2 block shifted right by 2; the
    // alpha byte stays as it was. Only the part inside the buffer goes back.
    for (int y = part.top(); y <= part.bottom(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        const auto* row0 = reinterpret_cast<const QRgb*>(big.constScanLine(2 * (y - work.top())));
        const auto* row1 = reinterpret_cast<const QRgb*>(big.constScanLine(2 * (y - work.top()) + 1));
        for (int x = part.left(); x <= part.right(); ++x) {
            const int bx = 2 * (x - work.left());
            const QRgb a = row0[bx], b = row0[bx + 1], c = row1[bx], d = row1[bx + 1];
            const unsigned red = (qRed(a) + qRed(b) + qRed(c) + qRed(d)) >> 2;
            const unsigned green = (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d)) >> 2;
            const unsigned blue = (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d)) >> 2;
            dst[x] = (dst[x] & 0xFF000000u) | (red << 16) | (green << 8) | blue;
        }
    }
}

void DrawTextObject(QImage& buffer, TImageText& text, const QRectF& rect, QPoint offset)
{
    const TextFont font{text.FFontName, text.FSize, text.FStyle};
    const QSize extent = MeasureText(font, text.FText);
    text.FTextWidth = float(extent.width() + 7);
    text.FTextHeight = float(extent.height() + 2);
    // The text's top-left corner is rounded in picture coordinates, then moved by the
    // whole pixels between the picture and the buffer.
    const QPoint at(nearestCoordinate(float(rect.left())) + offset.x(),
                    nearestCoordinate(float(rect.top())) + offset.y());
    if (text.FOutlineColor != clNone) {
        TextOutSupersampled(buffer, font, colorToARGB(text.FColor), colorToARGB(text.FOutlineColor), at, text.FText,
                            text.FColor != clNone);
    } else if (text.FBkColor != clNone) {
        // No text colour: the box alone (glyphs in the background colour vanish in it).
        const QRgb background = colorToARGB(text.FBkColor);
        TextOutOpaque(buffer, font, text.FColor == clNone ? background : colorToARGB(text.FColor), background, at,
                      text.FText);
    } else if (text.FColor != clNone) {
        TextOutPlain(buffer, font, colorToARGB(text.FColor), at, text.FText);
    }
}
