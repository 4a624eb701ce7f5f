// Zoom must keep repaints cheap.
//
// BM_DragAtFit: the whole window (a 1280 x 800 viewport) repainted while one of 20
// layers is dragged, at Fit on a 24-megapixel picture, against the same at actual
// size on a 1-megapixel picture; both take turns in every iteration.
// Target: ratio_fit24MP_to_actual1MP <= 1.5.
//
// BM_ReduceAfterSlider: rebuilding the reduced copy the view draws from at Fit after
// a slider report, against the slider report itself (the derive of the 24-megapixel
// picture). Target: ratio_reduce_to_derive <= 1.
#include "BenchClock.h"
#include "BenchPictures.h"
#include "adjust/ColorAdjustment.h"
#include "platform/LayeredView.h"
#include "render/ShapePainters.h"
#include "zoom/ReducedPicture.h"
#include "zoom/ZoomSteps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr QSize Viewport(1280, 800);

// The editor's painters: shapes rounded in picture pixels, moved by whole pixels.
QPoint offsetOf(const Layer& layer, const QRectF& location)
{
    const QPointF d = location.topLeft() - layer.location().topLeft();
    return QPoint(int(std::lround(d.x())), int(std::lround(d.y())));
}

void paintArrow(Layer& layer, QImage& buffer, const QRectF& location)
{
    DrawArrow(buffer, layer.location(), 0, 5, 1, 0xFF000000u, 0xFFFFFF00u, offsetOf(layer, location));
}

void paintBox(Layer& layer, QImage& buffer, const QRectF& location)
{
    DrawBox(buffer, layer.location(), 5, 0xFF000000u, 0xFF2040E0u, offsetOf(layer, location));
}

struct Scene {
    std::unique_ptr<LayeredView> view = std::make_unique<LayeredView>();
    QImage buffer;
    Layer* dragged = nullptr;
    RubberBandLayer* frame = nullptr;
    QRect area;
};

// 20 layers spread over the picture in the same arrangement, sized by the picture,
// the selection frame on the first.
std::unique_ptr<Scene> makeScene(QSize size, bool fit)
{
    auto scene = std::make_unique<Scene>();
    scene->view->setBitmap(NoisyGradient(size.width(), size.height()));
    scene->view->setScale(fit ? zoom::FitScale(size, Viewport) : 1.0);
    const double unit = size.width() / 1000.0;
    for (int i = 0; i < 20; ++i) {
        auto* layer = scene->view->layers().add<PositionedLayer>();
        const int column = i % 5, row = i / 5;
        layer->setLocation(QRectF(unit * (20 + column * 190), unit * (20 + row * 190), unit * 160, unit * 150));
        layer->setOnPaint(i % 2 ? Layer::PaintHandler(paintBox) : Layer::PaintHandler(paintArrow));
    }
    scene->dragged = scene->view->layers().at(0);
    scene->frame = scene->view->layers().add<RubberBandLayer>();
    scene->frame->setChildLayer(scene->dragged);
    scene->area = QRect(QPoint(0, 0), scene->view->size().boundedTo(Viewport));
    scene->buffer = QImage(scene->area.size(), QImage::Format_RGB32);
    scene->view->paintScreen(scene->buffer, scene->area); // the reduced copy is made once, before the drag
    return scene;
}

void dragStep(Scene& scene, int step)
{
    const double dx = (step & 1) ? 3 : -3;
    scene.frame->setLocation(scene.frame->location().translated(dx, 2 * (step & 2 ? 1 : -1) * 0.5));
    scene.view->paintScreen(scene.buffer, scene.area);
    benchmark::DoNotOptimize(scene.buffer.constBits());
    benchmark::ClobberMemory();
}

void BM_DragAtFit(benchmark::State& state)
{
    const auto baseline = makeScene(QSize(1000, 1000), false);
    const auto large = makeScene(QSize(6000, 4000), true);
    PairedTimes times;
    int step = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        dragStep(*baseline, step);
        const double t1 = threadSeconds();
        dragStep(*large, step);
        times.subject += threadSeconds() - t1;
        times.baseline += t1 - t0;
        ++step;
    }
    times.report(state, "us", 1e6, "actual1MP", "fit24MP", 1.5);
}
BENCHMARK(BM_DragAtFit)->Unit(benchmark::kMicrosecond);

// Both run over the machine's cores, so wall time is compared.
void BM_ReduceAfterSlider(benchmark::State& state)
{
    const QImage work = NoisyGradient(6000, 4000);
    QImage shown;
    DeriveAdjustedPicture(work, shown, 30, 20, 40);
    const double scale = zoom::FitScale(work.size(), Viewport);
    PairedTimes times;
    int brightness = 0;
    for (auto _ : state) {
        const double t0 = wallSeconds();
        DeriveAdjustedPicture(work, shown, brightness++ % 100, 20, 40);
        const double t1 = wallSeconds();
        QImage reduced = zoom::ReducePicture(shown, scale);
        benchmark::DoNotOptimize(reduced.constBits());
        times.subject += wallSeconds() - t1;
        times.baseline += t1 - t0;
    }
    times.report(state, "ms", 1e3, "derive", "reduce", 1);
}
BENCHMARK(BM_ReduceAfterSlider)->ComputeStatistics("min", minimumOf)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
