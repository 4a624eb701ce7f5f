// The view at 25 %, 100 % and 400 %: hit testing, dragging, resizing and painting
// against known picture coordinates.
#include "platform/LayerPaint.h"
#include "platform/LayeredView.h"
#include "platform/Polygon32.h"

#include "TestPictures.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

void sendMouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Press at a screen point, move by (dx, dy) screen pixels, release.
void drag(QWidget& w, QPointF from, QPointF by)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

constexpr QRgb Red = 0xFFFF0000u, Black = 0xFF000000u;

int shadeDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A painter as the editor's are: rounds in picture pixels, draws through Polygon32
// moved by the whole pixels between the picture and the buffer.
void paintSquare(Layer& layer, QImage& buffer, const QRectF& location)
{
    const QRectF r = layer.location();
    const QPointF d = location.topLeft() - r.topLeft();
    Polygon32 p;
    p.setAntialiased(true);
    p.add(Fixed(int(r.left()), int(r.top())));
    p.add(Fixed(int(r.right()), int(r.top() + 3)));
    p.add(Fixed(int(r.right() - 5), int(r.bottom())));
    p.add(Fixed(int(r.left() + 2), int(r.bottom() - 7)));
    p.draw(buffer, Black, Red, QPoint(qRound(d.x()), qRound(d.y())));
}

struct Scene {
    LayeredView view;
    PositionedLayer* object = nullptr;
    RubberBandLayer* frame = nullptr;
    Layer* pressed = nullptr;
    QPointF pressedAt;

    explicit Scene(double scale)
    {
        view.setBitmap(testpics::gradient(400, 300));
        view.setScale(scale);
        object = view.layers().add<PositionedLayer>();
        object->setLocation(QRectF(QPointF(100, 80), QPointF(200, 160)));
        object->setOnPaint(paintSquare);
        frame = view.layers().add<RubberBandLayer>();
        frame->setMinWidth(2);
        frame->setMinHeight(2);
        frame->setChildLayer(object);
        view.setOnMouseDown([this](Qt::MouseButton, Qt::KeyboardModifiers, QPointF p, Layer* l) {
            pressed = l;
            pressedAt = p;
        });
    }
    QPointF screen(QPointF picture) const { return view.bitmapToControl(picture); }
};

class ZoomedView : public testing::TestWithParam<double> {};

} // namespace

TEST_P(ZoomedView, SizeAndPressesAreInPicturePixels)
{
    const double s = GetParam();
    Scene scene(s);
    EXPECT_EQ(scene.view.size(), QSize(int(std::ceil(400 * s)), int(std::ceil(300 * s))));
    EXPECT_EQ(scene.view.clientRect(), QRect(0, 0, 400, 300)); // new layers are sized in picture pixels
    scene.frame->setVisible(false);
    struct Case {
        QPointF picture;
        bool hit;
    } cases[] = {{{150, 120}, true}, {{101, 81}, true}, {{204, 120}, false}, {{150, 168}, false}, {{20, 20}, false}};
    for (const Case& c : cases) {
        sendMouse(scene.view, QEvent::MouseButtonPress, scene.screen(c.picture), Qt::LeftButton, Qt::LeftButton);
        sendMouse(scene.view, QEvent::MouseButtonRelease, scene.screen(c.picture), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(scene.pressed, c.hit ? scene.object : nullptr) << c.picture.x() << "," << c.picture.y();
        EXPECT_NEAR(scene.pressedAt.x(), c.picture.x(), 1e-9);
        EXPECT_NEAR(scene.pressedAt.y(), c.picture.y(), 1e-9);
    }
}

TEST_P(ZoomedView, DraggingMovesByScreenPixelsOverTheScale)
{
    const double s = GetParam();
    Scene scene(s);
    drag(scene.view, scene.screen({150, 120}), {12, -8});
    const QRectF expected = QRectF(QPointF(100, 80), QPointF(200, 160)).translated(12 / s, -8 / s);
    EXPECT_EQ(scene.object->location(), expected);
    EXPECT_EQ(scene.frame->location(), expected);
}

TEST_P(ZoomedView, HandlesKeepTheirScreenSizeAndResizeInPicturePixels)
{
    const double s = GetParam();
    Scene scene(s);
    // The bottom-right handle is centred on the last screen pixel inside the frame and
    // reaches 3 screen pixels beyond it, whatever the scale.
    const QPointF corner(std::nearbyint(200 * s) - 1, std::nearbyint(160 * s) - 1);
    using DS = RubberBandLayer::DragState;
    EXPECT_EQ(scene.frame->partAt(scene.view.controlToBitmap(corner + QPointF(3, 3))), DS::BottomRight);
    EXPECT_EQ(scene.frame->partAt(scene.view.controlToBitmap(corner + QPointF(4, 0))), DS::None);
    EXPECT_EQ(scene.frame->partAt(scene.view.controlToBitmap(corner + QPointF(-3, -3))), DS::BottomRight);

    drag(scene.view, corner, {20, 10});
    EXPECT_EQ(scene.object->location(), QRectF(QPointF(100, 80), QPointF(200 + 20 / s, 160 + 10 / s)));

    // Far past the opposite corner: the minimum size holds in picture pixels.
    const QPointF corner2(std::nearbyint(scene.object->location().right() * s) - 1,
                          std::nearbyint(scene.object->location().bottom() * s) - 1);
    drag(scene.view, corner2, {-2000, -2000});
    EXPECT_EQ(scene.object->location(), QRectF(QPointF(100, 80), QPointF(102, 82)));
}

TEST_P(ZoomedView, ScreenShowsThePictureAndLayersWhereTheyMap)
{
    const double s = GetParam();
    Scene scene(s);
    scene.frame->setVisible(false);
    const QSize size = scene.view.size();
    QImage whole(size, QImage::Format_RGB32);
    scene.view.paintScreen(whole, QRect(QPoint(0, 0), size));

    // Inside the red shape, away from its edges: picture (120, 100) maps to red.
    const QPoint inside = scene.screen({120.5, 100.5}).toPoint();
    EXPECT_EQ(whole.pixel(inside), Red);
    // Outside every layer the screen shows the picture: the pixel under the centre
    // enlarged, the average of the covered pixels reduced.
    const QImage picture = scene.view.bitmap();
    const QPoint bare(5, 5);
    const QRgb shown = whole.pixel(bare);
    if (s >= 1) {
        EXPECT_EQ(shown, picture.pixel(int((bare.x() + 0.5) / s), int((bare.y() + 0.5) / s)));
    } else {
        // Column x covers floor(x / s) up to floor((x + 1) / s), rows alike.
        const auto from = [s](int i) { return int(std::floor(i / s + 1e-7)); };
        int sum = 0, n = 0;
        for (int y = from(bare.y()); y < from(bare.y() + 1); ++y)
            for (int x = from(bare.x()); x < from(bare.x() + 1); ++x, ++n)
                sum += qRed(picture.pixel(x, y));
        EXPECT_NEAR(qRed(shown), double(sum) / n, 1.0);
    }

    // Any exposed part paints the same pixels as the whole: shapes do not shift with
    // the part's origin (antialiased edges may differ by a shade).
    // The second part starts at a fraction of a picture pixel at 67 % and crosses the
    // shape's top-left corner at every scale.
    const QPoint corner = scene.screen({100, 80}).toPoint() - QPoint(4, 4);
    for (const QRect part : {QRect(3, 7, 61, 45), QRect(corner, QSize(40, 40)),
                             QRect(size.width() / 3, size.height() / 4, 37, 29)}) {
        QImage piece(part.size(), QImage::Format_RGB32);
        scene.view.paintScreen(piece, part);
        const QImage expected = whole.copy(part);
        int differ = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                if (shadeDistance(piece.pixel(x, y), expected.pixel(x, y)) > 3 && differ++ < 3)
                    ADD_FAILURE() << "at " << x + part.x() << "," << y + part.y() << std::hex << " " << piece.pixel(x, y)
                                  << " vs " << expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << part.x() << "," << part.y();
    }
    // Painters see the identity transform outside a zoomed paint.
    EXPECT_TRUE(LayerPaintTransform().isIdentity());
}

TEST_P(ZoomedView, MergeIsAtPictureResolutionWhateverTheScale)
{
    Scene zoomed(GetParam());
    Scene actual(1.0);
    zoomed.frame->setVisible(false);
    actual.frame->setVisible(false);
    QImage a(400, 300, QImage::Format_RGB32), b(400, 300, QImage::Format_RGB32);
    zoomed.view.paintInto(a, QRect(0, 0, 400, 300));
    actual.view.paintInto(b, QRect(0, 0, 400, 300));
    EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Scales, ZoomedView, testing::Values(0.25, 1.0, 4.0, 2.0 / 3),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Percent" + std::to_string(int(std::lround(info.param * 100)));
                         });
