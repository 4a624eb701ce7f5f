// Dragging a selected 9 x 9 grid with letter and number headings over a 24-megapixel
// photograph must stay about as cheap as dragging the same grid without headings.
//
// Both scenes: a 6000 x 4000 picture, the grid over all of it (cells of 667 x 444
// pixels, so the heading font is large), selected, moved by a pixel every repaint;
// the 1280 x 800 viewport at the picture's top-left shows the heading row and column.
// The benchmark reports ratio_headings_to_plain, the CPU time of a repaint with
// headings over one without, both measured in the same iterations.
// Target: ratio_headings_to_plain <= 3.
#include "BenchClock.h"
#include "objects/ImageClasses.h"
#include "platform/LayeredView.h"
#include "render/GridPainting.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int ViewportWidth = 1280;
constexpr int ViewportHeight = 800;

struct Scene {
    std::unique_ptr<LayeredView> view = std::make_unique<LayeredView>();
    TImageGrid grid;
    PositionedLayer* layer = nullptr;
    QImage buffer{ViewportWidth, ViewportHeight, QImage::Format_RGB32};

    explicit Scene(int headings) : grid(9, clWhite, 2, std::uint8_t(headings), std::uint8_t(headings ? 2 : 0), clYellow)
    {
        QImage picture(6000, 4000, QImage::Format_RGB32);
        picture.fill(qRgb(120, 160, 90));
        view->setBitmap(std::move(picture));
        layer = view->layers().add<PositionedLayer>();
        layer->setLocation(QRectF(0, 0, 6000, 4000));
        layer->setOnPaint([this](Layer& l, QImage& buffer, const QRectF& location) {
            const QPointF d = location.topLeft() - l.location().topLeft();
            DrawGridObject(buffer, grid, l.location(), QPoint(qRound(d.x()), qRound(d.y())));
        });
        auto* frame = view->layers().add<RubberBandLayer>();
        frame->setChildLayer(layer);
    }
};

void repaint(Scene& scene, int step)
{
    // A drag moves the grid; the cell size stays.
    scene.layer->setLocation(QRectF(step % 2, step % 3, 6000, 4000));
    scene.view->paintInto(scene.buffer, QRect(0, 0, ViewportWidth, ViewportHeight));
    benchmark::DoNotOptimize(scene.buffer.constBits());
    benchmark::ClobberMemory();
}

// Both scenes take turns in every iteration, so a change of load on the machine
// weighs on both alike.
void BM_RepaintDraggedGrid(benchmark::State& state)
{
    Scene plain(0), headings(1);
    PairedTimes times;
    int step = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        repaint(plain, step);
        const double t1 = threadSeconds();
        repaint(headings, step);
        times.subject += threadSeconds() - t1;
        times.baseline += t1 - t0;
        ++step;
    }
    times.report(state, "us", 1e6, "plain", "headings", 3);
}

BENCHMARK(BM_RepaintDraggedGrid)->Unit(benchmark::kMicrosecond);

} // namespace
