// Repaints of part of the view: which layers they draw, and that a part continues
// what its neighbours show.
#include "platform/LayeredView.h"

#include "TestPictures.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Builds the rectangle from its left, top, right and bottom edges instead of a size.
QRectF rect(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

TEST(LayeredViewPaintTest, FrameDashesContinueAcrossRepaintedParts)
{
    LayeredView view;
    view.setBitmap(testpics::gradient(100, 80));
    view.layers().add<RubberBandLayer>()->setLocation(rect(20, 20, 60, 50));
    for (const double zoom : {1.0, 2.0}) {
        view.setScale(zoom);
        QImage whole(view.size(), QImage::Format_RGB32);
        // The whole view, painted once at this zoom, is what the part must reproduce.
        view.paintScreen(whole, QRect(QPoint(0, 0), view.size()));
        const QRect part(3, 2, 70, 60); // an origin off the dash period
        QImage buffer(part.size(), QImage::Format_RGB32);
        view.paintScreen(buffer, part);
        EXPECT_TRUE(testpics::samePixels(buffer, whole.copy(part))) << zoom;
    }
}

TEST(LayeredViewPaintTest, OnlyLayersThatStateTheirExtentAreLeftOutAndStillNote)
{
    LayeredView view;
    view.setBitmap(testpics::gradient(300, 200));
    struct Counts {
        int drawn = 0, noted = 0;
    };
    // Both draw 100 pixels right of their location; only the second says so.
    const auto drawFar = [](Counts& counts) {
        // The view calls a left-out layer's handler with a null buffer; that counts as noted, not
        // drawn.
        return [&counts](Layer&, QImage& buffer, const QRectF& location) {
            if (buffer.isNull()) {
                ++counts.noted;
                return;
            }
            ++counts.drawn;
            QPainter(&buffer).fillRect(location.translated(100, 0), Qt::red);
        };
    };
    Counts silent, stated;
    Layer* a = view.layers().add<PositionedLayer>();
    a->setLocation(rect(10, 10, 30, 30));
    a->setOnPaint(drawFar(silent));
    Layer* b = view.layers().add<PositionedLayer>();
    b->setLocation(rect(10, 50, 30, 70));
    b->setOnPaint(drawFar(stated));
    // The stated extent reaches 100 pixels right, so it covers what the handler fills beside the
    // location.
    b->setOnPaintExtent([](const Layer& l) { return l.location().adjusted(0, 0, 100, 0); });

    const auto paint = [&](const QRect& area) {
        QImage buffer(area.size(), QImage::Format_RGB32);
        view.paintInto(buffer, area);
        return buffer;
    };
    // far meets no layer's location or stated extent. overhang spans x 115 to 135 and y 5 to 75,
    // which meets b's extent (x 10 to 130, y 50 to 70) but not its location.
    const QRect far(200, 100, 50, 50), overhang(115, 5, 20, 70);
    paint(far); // the first repaint draws every layer
    EXPECT_EQ(silent.drawn, 1);
    EXPECT_EQ(stated.drawn, 1);
    paint(far);
    paint(far);
    EXPECT_EQ(silent.drawn, 3) << "no stated extent: drawn on every repaint";
    EXPECT_EQ(stated.drawn, 1);
    EXPECT_EQ(stated.noted, 2) << "left out, the handler still notes";
    const QImage part = paint(overhang);
    EXPECT_EQ(stated.drawn, 2);
    // Part pixel (5, 50) is view pixel (120, 55), inside the red b fills at x 110 to 130, y 50 to
    // 70.
    EXPECT_EQ(part.pixel(5, 50), QColor(Qt::red).rgb()) << "the overhang shows";
    view.invalidate();
    paint(far);
    EXPECT_EQ(stated.drawn, 3) << "after a change every layer is drawn";
}
