// A hidden region must repaint as cheaply as any other object.
//
// BM_DragHiddenRegionAtFit: the whole window (a 1280 x 800 viewport) repainted while a
// hidden region is dragged over a 24-megapixel picture at Fit, against dragging a
// closed rectangle of the same size there; both take turns in every iteration, and
// each repaint paints what the view's paint event paints (the exposed part grown by
// the blocks or the blur's reach the region needs). Arg 0: pixelate, 1: blur, both
// at the default strength.
// Target: ratio_region_to_rectangle <= 1.5.
#include "BenchClock.h"
#include "BenchPictures.h"
#include "objects/ImageClasses.h"
#include "platform/LayeredView.h"
#include "render/HiddenRegionPainting.h"
#include "render/ShapePainters.h"
#include "zoom/ZoomSteps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr QSize Viewport(1280, 800);
constexpr QSize Picture(6000, 4000);

QPoint offsetOf(const Layer& layer, const QRectF& location)
{
    const QPointF d = location.topLeft() - layer.location().topLeft();
    return QPoint(int(std::lround(d.x())), int(std::lround(d.y())));
}

struct Scene {
    std::unique_ptr<LayeredView> view = std::make_unique<LayeredView>();
    std::unique_ptr<TImageHiddenRegion> region;
    Layer* dragged = nullptr;
    QImage buffer;
};

std::unique_ptr<Scene> makeScene(const QImage& picture, int style)
{
    auto scene = std::make_unique<Scene>();
    scene->view->setBitmap(picture);
    scene->view->setScale(zoom::FitScale(Picture, Viewport));
    scene->dragged = scene->view->layers().add<PositionedLayer>();
    scene->dragged->setLocation(QRectF(1000, 800, 1500, 1000));
    if (style < 0) {
        scene->dragged->setOnPaint([](Layer& layer, QImage& buffer, const QRectF& location) {
            DrawBox(buffer, layer.location(), 0, 0xFF000000u, 0xFF2040E0u, offsetOf(layer, location));
        });
    } else {
        scene->region = std::make_unique<TImageHiddenRegion>(std::uint8_t(style), TImageHiddenRegion::DefaultStrength,
                                                             TImageHiddenRegion::DefaultStrength, 0, 0);
        const TImageHiddenRegion* region = scene->region.get();
        const QSize size = picture.size();
        scene->dragged->setOnPaint([region, size](Layer& layer, QImage& buffer, const QRectF& location) {
            DrawHiddenRegion(buffer, *region, layer.location(), offsetOf(layer, location), size);
        });
        LayeredView* view = scene->view.get();
        scene->dragged->setOnPaintNeeds([region, view](const Layer& layer, const QRectF& area) {
            return HiddenRegionNeeds(*region, layer.location(), area, view->scale());
        });
    }
    // The reduced copy is made once, before the drag.
    scene->buffer = QImage(Viewport, QImage::Format_RGB32);
    scene->view->paintScreen(scene->buffer, QRect(QPoint(0, 0), Viewport));
    return scene;
}

void dragStep(Scene& scene, int step)
{
    scene.dragged->setLocation(scene.dragged->location().translated((step & 1) ? 7 : -7, (step & 2) ? 5 : -5));
    const QRect area = scene.view->screenAreaToPaint(QRect(QPoint(0, 0), Viewport));
    if (scene.buffer.size() != area.size())
        scene.buffer = QImage(area.size(), QImage::Format_RGB32);
    scene.view->paintScreen(scene.buffer, area);
    benchmark::DoNotOptimize(scene.buffer.constBits());
    benchmark::ClobberMemory();
}

void BM_DragHiddenRegionAtFit(benchmark::State& state)
{
    const QImage picture = NoisyGradient(Picture.width(), Picture.height());
    const auto rectangle = makeScene(picture, -1);
    const auto region = makeScene(picture, int(state.range(0)));
    PairedTimes times;
    int step = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        dragStep(*rectangle, step);
        const double t1 = threadSeconds();
        dragStep(*region, step);
        times.subject += threadSeconds() - t1;
        times.baseline += t1 - t0;
        ++step;
    }
    times.report(state, "us", 1e6, "rectangle", "region", 1.5);
}
BENCHMARK(BM_DragHiddenRegionAtFit)->Arg(hsPixelate)->Arg(hsBlur)->Unit(benchmark::kMicrosecond);

} // namespace
