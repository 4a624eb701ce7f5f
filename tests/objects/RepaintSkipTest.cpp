// Repaints of part of the view leave out the objects whose drawing cannot meet it,
// with the real painters of the main window: a part beside an object does not draw
// it, and a part that shows only what the object draws beyond its location (an
// arrow's head, a line's band, an outline, a frame's handles) draws it, pixel for
// pixel as a repaint that draws every layer.
#include "app/MainWindowFixture.h"

#include "objects/ImageClasses.h"
#include "platform/LayeredView.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <functional>

namespace {

QImage paintArea(LayeredView& view, const QRect& area)
{
    QImage buffer(area.size(), QImage::Format_RGB32);
    view.paintScreen(buffer, area);
    return buffer;
}

// Counts the paints of a layer that got a buffer; a skipped layer's handler is
// called with a null one.
struct DrawCounter {
    int drawn = 0;
    void watch(Layer* layer)
    {
        const Layer::PaintHandler inner = layer->onPaint();
        layer->setOnPaint([this, inner](Layer& l, QImage& buffer, const QRectF& location) {
            drawn += buffer.isNull() ? 0 : 1;
            if (inner)
                inner(l, buffer, location);
        });
        if (layer->type() != Layer::Type::Positioned) // the frame and a bitmap draw within their location themselves
            layer->setOnPaintExtent([](const Layer& l) { return l.location(); });
    }
};

class RepaintSkipTest : public MainWindowTest {
protected:
    LayeredView* view = nullptr;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetNewTextDialogScript([](QString& text, bool&) {
            text = QStringLiteral("Wide label");
            return int(QDialog::Accepted);
        });
        open(writeJpeg(QStringLiteral("a.jpg"), 400, 300));
        view = window->view();
    }

    template <class T>
    T& newest() { return static_cast<T&>(*window->objects().imageObjects().Items(window->objects().imageObjects().Count() - 1)); }

    // Moves the selected object as its frame does.
    Layer* place(const QRectF& location)
    {
        window->objects().rubberBand()->setLocation(location);
        return window->objects().selectedLayer();
    }

    // A press on the empty corner of the picture: nothing stays selected.
    void deselect()
    {
        const QPointF at(view->width() - 2, view->height() - 2);
        QMouseEvent down(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &up);
        ASSERT_EQ(window->objects().selectedLayer(), nullptr);
    }
};

struct KindCase {
    const char* name;
    std::function<Layer*()> make; // the layer to watch, its object set up
    bool drawsBeyond;                              // whether anything shows outside the location
};

} // namespace

TEST_F(RepaintSkipTest, PartsBesideAnObjectSkipItAndPartsShowingItsOverhangDrawItExactly)
{
    const KindCase cases[] = {
        {"arrow with a large head",
         [this]() {
             click("SpBtn_ArrowUR");
             auto& a = newest<TImageArrow>();
             a.FWidth = 6;
             a.FHeadSize = 2;
             Layer* layer = place(QRectF(150, 110, 90, 70));
             deselect();
             return layer;
         },
         true},
        {"thick horizontal line in a flat layer",
         [this]() {
             click("SpBtn_LineHorz");
             newest<TImageLine>().FWidth = 7;
             Layer* layer = window->objects().selectedLayer();
             deselect(); // unselected, the layer keeps its height: the band hangs below it
             layer->setLocation(QRectF(120, 120, 120, 4));
             return layer;
         },
         true},
        {"open rectangle",
         [this]() {
             click("SpBtn_OpenBox");
             Layer* layer = place(QRectF(150, 100, 80, 60));
             deselect();
             return layer;
         },
         true},
        {"closed circle",
         [this]() {
             click("SpBtn_ClosedCircle");
             Layer* layer = place(QRectF(150, 100, 81, 61));
             deselect();
             return layer;
         },
         true},
        {"outlined text in a layer of no size",
         [this]() {
             click("SpBtn_Text");
             auto& text = newest<TImageText>();
             text.FOutlineColor = clBlack;
             text.FSize = 20;
             Layer* layer = window->objects().selectedLayer();
             deselect();
             layer->setLocation(QRectF(140, 120, 0, 0));
             return layer;
         },
         true},
        {"grid with headings and wide lines",
         [this]() {
             click("SpBtn_Grid");
             auto& g = newest<TImageGrid>();
             g.FLineWidth = 6;
             g.FHeadingStyleRows = 1;
             g.FHeadingStyleColumns = 2;
             Layer* layer = place(QRectF(130, 90, 150, 120));
             deselect();
             return layer;
         },
         true},
        {"picture layer",
         [this]() -> Layer* {
             auto* layer = view->layers().add<BitmapLayer>();
             layer->setBitmap(testpics::gradient(30, 20));
             layer->setLocation(QRectF(150.5, 100.25, 60, 40));
             return layer;
         },
         false},
        {"selection frame, handles of screen size",
         [this]() -> Layer* {
             click("SpBtn_ClosedBox");
             place(QRectF(160, 110, 60, 50));
             return window->objects().rubberBand();
         },
         true},
    };
    for (const KindCase& c : cases) {
        Layer* layer = c.make();
        ASSERT_NE(layer, nullptr) << c.name;
        DrawCounter counter;
        counter.watch(layer);
        for (const double zoom : {1.0, 2.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << c.name << " at zoom " << zoom);
            view->setScale(zoom);
            const QRect whole(QPoint(0, 0), view->size());
            layer->setVisible(false);
            const QImage without = paintArea(*view, whole);
            layer->setVisible(true);
            const QImage with = paintArea(*view, whole);

            // Where the layer shows outside its location, and a corner it leaves alone.
            const QRectF loc = layer->location();
            const QRect own = QRectF(loc.topLeft() * zoom, loc.bottomRight() * zoom).toAlignedRect();
            QPoint beyond(-1, -1);
            int farthest = 0;
            bool draws = false;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    if (with.pixel(x, y) == without.pixel(x, y))
                        continue;
                    const int d = std::max({own.left() - x, x - own.right(), own.top() - y, y - own.bottom()});
                    draws = true;
                    if (d > farthest) {
                        farthest = d;
                        beyond = QPoint(x, y);
                    }
                }
            ASSERT_TRUE(draws) << "the case draws nothing";
            ASSERT_EQ(farthest > 0, c.drawsBeyond) << "farthest pixel drawn outside the location: " << farthest;
            const QRect corner(0, whole.height() - 12, 12, 12);
            ASSERT_EQ(with.copy(corner), without.copy(corner)) << "the corner must lie beside the object";

            std::vector<QRect> parts{corner};
            if (c.drawsBeyond)
                parts.push_back(QRect(beyond, QSize(1, 1)));
            for (const QRect& part : parts) {
                const bool meets = part != corner;
                // After a change every layer is drawn: the reference.
                view->invalidate();
                counter.drawn = 0;
                const QImage reference = paintArea(*view, part);
                EXPECT_EQ(counter.drawn, 1);
                counter.drawn = 0;
                const QImage again = paintArea(*view, part);
                EXPECT_EQ(counter.drawn, meets ? 1 : 0) << "part at " << part.x() << "," << part.y();
                EXPECT_EQ(again, reference) << "part at " << part.x() << "," << part.y();
                // Beside the object, the part also matches the repaint of the whole view
                // (antialiased edges may differ by a level between a part and the whole,
                // with or without skipping).
                if (!meets) {
                    EXPECT_EQ(again, with.copy(part));
                }
            }
        }
        view->setScale(1);
        layer->setVisible(false); // out of the way of the next case
    }
}

TEST_F(RepaintSkipTest, TextMadeLongerIsDrawnInThePartItGrowsInto)
{
    click("SpBtn_Text");
    Layer* layer = place(QRectF(20, 40, 0, 0));
    DrawCounter counter;
    counter.watch(layer);
    const QRect right(150, 40, 60, 30);
    // Draws all and notes the text's size, which the frame then takes: a second
    // repaint draws all again.
    for (int i = 0; i < 2; ++i)
        paintArea(*view, QRect(QPoint(0, 0), view->size()));
    counter.drawn = 0;
    const QImage before = paintArea(*view, right);
    ASSERT_EQ(counter.drawn, 0) << "the short text lies well left of the part";

    control<QLineEdit>("Edit_Text")->setText(QStringLiteral("Wide label, now much longer than before"));
    const QImage after = paintArea(*view, right);
    EXPECT_EQ(counter.drawn, 1);
    EXPECT_NE(after, before) << "the longer text reaches into the part";
    EXPECT_EQ(after, paintArea(*view, QRect(QPoint(0, 0), view->size())).copy(right));

    // Larger letters reach further down, into a part below the tex
    const QRect below(20, 75, 60, 20);
    counter.drawn = 0;
    const QImage low = paintArea(*view, below);
    ASSERT_EQ(counter.drawn, 0);
    static_cast<TImageText&>(*window->objects().imageObjects().Items(0)).FSize = 40;
    view->invalidate(); // what the font size field does
    const QImage big = paintArea(*view, below);
    EXPECT_EQ(counter.drawn, 1);
    EXPECT_NE(big, low);
}
