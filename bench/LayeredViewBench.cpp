// Composing what the screen shows must cost the same on a 24-megapixel photograph
// as on a 1-megapixel one: only the visible part is copied and painted.
//
// The baseline is the same 1280 x 800 viewport over a 1000 x 1000 picture; the
// benchmark reports ratio_24MP_to_1MP, the CPU time of composing the viewport of a
// 6000 x 4000 picture over the baseline's, both measured in the same iterations.
// Target: ratio_24MP_to_1MP <= 1.5.
//
// A repaint must also cost what it shows, not the objects elsewhere on the picture:
// BM_RepaintStripAmongObjects repaints a 1280 x 200 exposed strip of a 6000 x 4000
// picture carrying 200 annotation objects of the main window (arrows, lines,
// rectangles, circles, texts, spread over the picture with the real painters) against
// the same strip of the same picture with no objects, in the same iterations.
// Argument 0: the objects anywhere, so the few that meet the strip are drawn;
// argument 1: none of them near the strip, which leaves what the 200 cost by
// being there. objects_near_strip counts those within 20 pixels of it.
// Target, argument 1: ratio_objects_to_none <= 1.5 (objects out of sight cost
// next to nothing). Argument 0 adds the drawing of the few objects in sight,
// which no skipping removes; it is shown for comparison.
#include "BenchClock.h"
#include "BenchPictures.h"
#include "app/Lumacet_Main.h"
#include "objects/ObjectEditor.h"
#include "platform/LayeredView.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"
#include "text/NewTextObject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int ViewportWidth = 1280;
constexpr int ViewportHeight = 800;

// Stands in for an arrow painter: a QPainter on the buffer, an antialiased polygon
// whose tail sticks out of the layer, or a filled rectangle.
void paintArrow(Layer&, QImage& buffer, const QRectF& r)
{
    QPainter painter(&buffer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(220, 40, 40));
    const QPolygonF arrow{{r.left() - 4, r.bottom() - 4}, {r.left() + 4, r.bottom() + 4},
                          {r.right() - 12, r.top() + 16}, {r.right(), r.top() + 28},
                          {r.right(), r.top()},          {r.right() - 28, r.top()},
                          {r.right() - 16, r.top() + 12}};
    painter.drawPolygon(arrow, Qt::OddEvenFill);
}

void paintBox(Layer&, QImage& buffer, const QRectF& r)
{
    QPainter painter(&buffer);
    painter.fillRect(r, QColor(40, 40, 220));
}

// The same 20 layers relative to the viewport in both pictures: ten inside it, ten
// in the band of the picture below it (off screen).
void addLayers(LayeredView& view, QPoint origin)
{
    for (int i = 0; i < 20; ++i) {
        auto* layer = view.layers().add<PositionedLayer>();
        const bool onScreen = i < 10;
        const int column = i % 5, row = (i % 10) / 5;
        const double x = origin.x() + 20 + column * 240;
        const double y = origin.y() + (onScreen ? 20 + row * 380 : ViewportHeight + 20 + row * 90);
        layer->setLocation(QRectF(x, y, 200, onScreen ? 300 : 70));
        layer->setOnPaint(i % 2 ? Layer::PaintHandler(paintBox) : Layer::PaintHandler(paintArrow));
    }
}

struct Scene {
    QPoint origin;
    std::unique_ptr<LayeredView> view = std::make_unique<LayeredView>();
    QImage buffer{ViewportWidth, ViewportHeight, QImage::Format_RGB32};
};

std::unique_ptr<Scene> makeScene(int megapixels)
{
    auto scene = std::make_unique<Scene>();
    QImage picture = megapixels == 24 ? QImage(6000, 4000, QImage::Format_RGB32)
                                      : QImage(1000, 1000, QImage::Format_RGB32);
    picture.fill(qRgb(120, 160, 90));
    // The large picture is scrolled to its middle; the small one cannot scroll.
    scene->origin = megapixels == 24 ? QPoint(2000, 1500) : QPoint(0, 0);
    scene->view->setBitmap(std::move(picture));
    addLayers(*scene->view, scene->origin);
    return scene;
}

// CPU time of this thread: the ratio should not swing with the load of a shared machine.
void compose(Scene& scene)
{
    scene.view->paintInto(scene.buffer, QRect(scene.origin, QSize(ViewportWidth, ViewportHeight)));
    benchmark::DoNotOptimize(scene.buffer.constBits());
    benchmark::ClobberMemory();
}

// Both scenes take turns in every iteration, so that a change of load on the machine
// weighs on the baseline and on the large picture alike.
void BM_ComposeViewport(benchmark::State& state)
{
    const auto baseline = makeScene(1);
    const auto large = makeScene(24);
    PairedTimes times;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        compose(*baseline);
        const double t1 = threadSeconds();
        compose(*large);
        times.subject += threadSeconds() - t1;
        times.baseline += t1 - t0;
    }
    times.report(state, "us", 1e6, "1MP", "24MP", 1.5);
}

BENCHMARK(BM_ComposeViewport)->Unit(benchmark::kMicrosecond);

constexpr QRect Strip(2400, 1900, 1280, 200);

void paintStrip(LayeredView& view, QImage& buffer)
{
    view.paintScreen(buffer, Strip);
    benchmark::DoNotOptimize(buffer.constBits());
    benchmark::ClobberMemory();
}

void BM_RepaintStripAmongObjects(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    msg::setScript([](const msg::Record&) { return msg::No; });
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Label 12");
        return int(QDialog::Accepted);
    });
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    PictureIO::saveJpeg(file, NoisyGradient(6000, 4000));
    {
        auto window = std::make_unique<TfrmLumacet_Main>(QStringList{QStringLiteral("Lumacet"), file});
        window->show();
        QApplication::processEvents();
        LayeredView& view = *window->view();
        const QImage picture = view.bitmap();
        const char* buttons[] = {"SpBtn_ArrowUR", "SpBtn_LineHorz", "SpBtn_ClosedBox", "SpBtn_OpenCircle",
                                 "SpBtn_Text",    "SpBtn_ArrowDL",  "SpBtn_LineUp",    "SpBtn_OpenBox"};
        // Spread by a fixed generator, so every run places them alike; a few meet the strip.
        quint32 seed = 2024;
        const auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % quint32(range));
        };
        for (int i = 0; i < 200; ++i) {
            window->findChild<QAbstractButton*>(QLatin1String(buttons[i % 8]))->click();
            Layer* layer = window->objects().selectedLayer();
            if (!layer) {
                state.SkipWithError("an object button made no object");
                return;
            }
            QRect place;
            do
                place = QRect(next(5800), next(3850), 60 + next(140), 30 + next(120));
            while (state.range(0) == 1 && place.adjusted(-60, -60, 60, 60).intersects(Strip));
            layer->setLocation(QRectF(place));
        }
        int meeting = 0;
        for (int i = 0; i < view.layers().count(); ++i)
            meeting += view.layers().at(i)->location().toAlignedRect().adjusted(-20, -20, 20, 20).intersects(Strip);

        LayeredView bare;
        bare.setBitmap(picture);
        QImage buffer(Strip.size(), QImage::Format_RGB32);
        paintStrip(view, buffer); // the first repaint after the changes paints every object
        PairedTimes times;
        for (auto _ : state) {
            const double t0 = threadSeconds();
            paintStrip(bare, buffer);
            const double t1 = threadSeconds();
            paintStrip(view, buffer);
            times.subject += threadSeconds() - t1;
            times.baseline += t1 - t0;
        }
        times.report(state, "us", 1e6, "none", "objects", 1.5);
        state.counters["objects_near_strip"] = meeting;
        msg::setScript([](const msg::Record&) { return msg::No; });
    }
    msg::setScript({});
    SetNewTextDialogScript({});
}

BENCHMARK(BM_RepaintStripAmongObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
