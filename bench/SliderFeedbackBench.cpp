// What a slider report costs, as ratios measured inside the same iterations (a
// change of load on the machine weighs on both sides alike; wall-clock time):
//
// - BM_SliderReportShown/24 and /96: a report on a 24- and a 96-megapixel
//   picture until the rows in sight (1280 x 800) are derived, the rest being
//   restarted in the background, against a memcpy of those 1280 x 800 pixels,
//   with each kernel.
//   Target: ratio_to_visible_copy <= 3, and the same at both sizes.
// - BM_WholeDerive/<kernel>: the whole 24-megapixel derive with each kernel
//   forced, against a memcpy of the picture into an existing buffer.
//   Target: ratio_to_copy <= 2.
// - BM_FirstReportAfterOpening: the first report after opening (the shown
//   picture still shares the working picture, so the buffer is the one made in
//   the background at opening) against a later one. Target: ratio_first_to_later <= 2.
// - BM_ReportOnScreen/<kernel>: a report until the view has painted it, in a
//   1280 x 800 scroll area as in the window, at Fit and at actual size on a 24-
//   and a 96-megapixel picture; every report starts with no background pass
//   running. Targets: ratio_fit96_to_fit24 <= 1.2, ratio_fit96_to_actual96 and
//   ratio_fit24_to_actual24 <= 2.
// - BM_FirstReportOnScreenAtFit/24 and /96: the first report after opening at
//   Fit (opening's first paint done) against the next one, until painted.
//   Target: ratio_first_to_later <= 1.5.
// - BM_ReducedCopyAfterReport: the reduced copy the view draws from at Fit after
//   a report (the reduced working picture derived) against the whole derive of
//   the 24-megapixel picture. Target: ratio_reduced_to_derive <= 1.
#include "adjust/ColorAdjustment.h"
#include "adjust/DeriveKernels.h"
#include "adjust/DerivePipeline.h"
#include "adjust/PartialDerive.h"
#include "adjust/ReducedPreview.h"
#include "BenchClock.h"
#include "BenchPictures.h"
#include "platform/LayeredView.h"
#include "platform/PictureMemory.h"
#include "zoom/ZoomSteps.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int VisibleWidth = 1280, VisibleHeight = 800;

const QImage& Picture(int megapixels)
{
    static const QImage p24 = NoisyGradient(6000, 4000);
    if (megapixels == 24)
        return p24;
    static const QImage p96 = NoisyGradient(12000, 8000);
    return p96;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The visible rectangle in the middle of the picture.
QRect MiddleView(const QImage& picture)
{
    return QRect((picture.width() - VisibleWidth) / 2, (picture.height() - VisibleHeight) / 2, VisibleWidth,
                 VisibleHeight);
}

void CopyVisible(const QImage& picture, const QRect& view, QImage& target)
{
    for (int y = 0; y < view.height(); ++y)
        std::memcpy(target.scanLine(y), picture.constScanLine(view.top() + y) + 4 * view.left(),
                    size_t(view.width()) * 4);
    benchmark::DoNotOptimize(target.constBits());
    benchmark::ClobberMemory();
}

void BM_SliderReportShown(benchmark::State& state)
{
    const QImage& work = Picture(int(state.range(0)));
    const bool forced = state.range(2) >= 0;
    if (forced && !adjust::ForceKernel(adjust::DeriveKernel(state.range(2)))) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    adjust::PartialDerive::HoldWorkers(state.range(1) == 0);
    const QRect view = MiddleView(work);
    QImage visibleCopy(VisibleWidth, VisibleHeight, QImage::Format_RGB32);
    visibleCopy.fill(0);
    adjust::PartialDerive derive;
    QImage shown;
    derive.start(work, shown, 1, 2, 3, view);
    derive.finish(); // the buffer exists, as after the first report
    double reportSeconds = 0, copySeconds = 0;
    int value = 0;
    for (auto _ : state) {
        value = value % 90 + 1;
        const auto t0 = std::chrono::steady_clock::now();
        CopyVisible(work, view, visibleCopy);
        copySeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        derive.start(work, shown, value, 20, 40, view);
        benchmark::DoNotOptimize(shown.constBits());
        reportSeconds += Seconds(t1);
    }
    derive.abandon();
    adjust::PartialDerive::HoldWorkers(false);
    const char* kernel = adjust::KernelName(adjust::ActiveKernel());
    adjust::RestoreBestKernel();
    const double n = double(state.iterations());
    state.counters["us_report"] = 1e6 * reportSeconds / n;
    state.counters["us_visible_copy"] = 1e6 * copySeconds / n;
    state.counters["ratio_to_visible_copy"] = reportSeconds / copySeconds;
    state.SetLabel(kernel);
}
// The second argument 0 holds the workers back: the rows in sight on the GUI
// thread alone, without the background pass (for comparison only). The third
// forces a kernel (-1: the best the processor has), so that each is measured
// on any machine that has it.
void ReportArguments(benchmark::internal::Benchmark* b)
{
    for (adjust::DeriveKernel kernel : adjust::AllDeriveKernels)
        for (int megapixels : {24, 96})
            b->Args({megapixels, 1, int(kernel)});
    b->Args({24, 0, -1})->Args({96, 0, -1});
}
BENCHMARK(BM_SliderReportShown)->Apply(ReportArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeDerive(benchmark::State& state)
{
    const auto kernel = adjust::DeriveKernel(state.range(0));
    if (!adjust::ForceKernel(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const QImage& work = Picture(24);
    QImage target = NewPicture(work.width(), work.height(), QImage::Format_RGB32);
    std::memset(target.bits(), 0, size_t(target.sizeInBytes()));
    QImage shown;
    DeriveAdjustedPicture(work, shown, 30, 20, 40);
    double deriveSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(target.bits(), work.constBits(), size_t(work.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
        copySeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        DeriveAdjustedPicture(work, shown, 30, 20, 40);
        benchmark::DoNotOptimize(shown.constBits());
        benchmark::ClobberMemory();
        deriveSeconds += Seconds(t1);
    }
    adjust::RestoreBestKernel();
    const double n = double(state.iterations());
    state.counters["ms_derive"] = 1e3 * deriveSeconds / n;
    state.counters["ms_copy"] = 1e3 * copySeconds / n;
    state.counters["ratio_to_copy"] = deriveSeconds / copySeconds;
    state.SetLabel(adjust::KernelName(kernel));
}
BENCHMARK(BM_WholeDerive)
    ->ComputeStatistics("min", minimumOf)
    ->Arg(int(adjust::DeriveKernel::Portable))
    ->Arg(int(adjust::DeriveKernel::Avx2))
    ->Arg(int(adjust::DeriveKernel::Vbmi))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each iteration opens anew: the shown picture shares the working picture, as
// after a load, then two reports follow.
void BM_FirstReportAfterOpening(benchmark::State& state)
{
    const QImage& work = Picture(24);
    const QRect view = MiddleView(work);
    adjust::PartialDerive derive;
    double firstSeconds = 0, laterSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        derive.abandon();
        QImage shown = work;
        // As the window does when a picture is shown; the second call waits for
        // the first, as the user's first look at the picture would.
        derive.prepareBuffer(work.size());
        derive.prepareBuffer(work.size());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        derive.start(work, shown, 30, 20, 40, view);
        firstSeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        derive.start(work, shown, 31, 20, 40, view);
        laterSeconds += Seconds(t1);
        benchmark::DoNotOptimize(shown.constBits());
        state.PauseTiming();
        derive.abandon(); // the buffer goes with shown, as when another picture is opened
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["us_first"] = 1e6 * firstSeconds / n;
    state.counters["us_later"] = 1e6 * laterSeconds / n;
    state.counters["ratio_first_to_later"] = firstSeconds / laterSeconds;
}
BENCHMARK(BM_FirstReportAfterOpening)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view in a scroll area of the window's picture size, showing a working
// picture through the derive pipeline, at Fit or at actual size.
struct Screen {
    QImage work;
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    LayeredView* view = new LayeredView; // owned by the scroll area
    std::unique_ptr<adjust::DerivePipeline> pipeline;

    Screen(const QImage& picture, bool fit) : work(picture)
    {
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(view);
        area->resize(VisibleWidth, VisibleHeight);
        pipeline = std::make_unique<adjust::DerivePipeline>(view, [this]() -> const QImage& { return work; });
        view->setScale(fit ? zoom::FitScale(work.size(), QSize(VisibleWidth, VisibleHeight)) : 1.0);
        area->show();
        open();
    }
    ~Screen() { pipeline.reset(); } // before the view goes with the scroll area
    // As after opening: the working picture shown and painted once, the next
    // report's buffer ready (the user's first look at the picture).
    void open()
    {
        pipeline->showWorking();
        QApplication::processEvents();
        view->repaint();
        pipeline->prepareBuffer();
    }
    // A report until the view has painted it; wall seconds.
    double report(int brightness)
    {
        const double t0 = wallSeconds();
        pipeline->show(brightness, 20, 40);
        view->repaint();
        return wallSeconds() - t0;
    }
};

void BM_ReportOnScreen(benchmark::State& state)
{
    if (!adjust::ForceKernel(adjust::DeriveKernel(state.range(0)))) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const struct {
        int megapixels;
        bool fit;
    } kinds[] = {{24, true}, {96, true}, {24, false}, {96, false}};
    std::unique_ptr<Screen> screens[4];
    for (int i = 0; i < 4; ++i)
        screens[i] = std::make_unique<Screen>(Picture(kinds[i].megapixels), kinds[i].fit);
    double seconds[4] = {};
    int value = 0;
    for (auto _ : state) {
        value = value % 90 + 1;
        for (int i = 0; i < 4; ++i) {
            seconds[i] += screens[i]->report(value);
            screens[i]->pipeline->abandon(); // no background pass meets the next report
        }
    }
    adjust::RestoreBestKernel();
    const double n = double(state.iterations());
    state.counters["ms_fit24"] = 1e3 * seconds[0] / n;
    state.counters["ms_fit96"] = 1e3 * seconds[1] / n;
    state.counters["ms_actual24"] = 1e3 * seconds[2] / n;
    state.counters["ms_actual96"] = 1e3 * seconds[3] / n;
    state.counters["ratio_fit96_to_fit24"] = seconds[1] / seconds[0];
    state.counters["ratio_fit24_to_actual24"] = seconds[0] / seconds[2];
    state.counters["ratio_fit96_to_actual96"] = seconds[1] / seconds[3];
    state.SetLabel(adjust::KernelName(adjust::DeriveKernel(state.range(0))));
}
BENCHMARK(BM_ReportOnScreen)
    ->Arg(int(adjust::DeriveKernel::Portable))
    ->Arg(int(adjust::DeriveKernel::Avx2))
    ->Arg(int(adjust::DeriveKernel::Vbmi))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(150);

void BM_FirstReportOnScreenAtFit(benchmark::State& state)
{
    Screen screen(Picture(int(state.range(0))), true);
    double first = 0, later = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screen.pipeline->abandon();
        // Another picture, as every opening brings: the view's reduced copy and the
        // first report's buffer are made for it anew, as in the window.
        screen.work = Picture(int(state.range(0))).copy();
        screen.open();
        state.ResumeTiming();
        first += screen.report(30);
        later += screen.report(31);
    }
    screen.pipeline->abandon();
    const double n = double(state.iterations());
    state.counters["ms_first"] = 1e3 * first / n;
    state.counters["ms_later"] = 1e3 * later / n;
    state.counters["ratio_first_to_later"] = first / later;
}
BENCHMARK(BM_FirstReportOnScreenAtFit)->Arg(24)->Arg(96)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ReducedCopyAfterReport(benchmark::State& state)
{
    const QImage& work = Picture(24);
    const double scale = zoom::FitScale(work.size(), QSize(VisibleWidth, VisibleHeight));
    adjust::ReducedPreview preview;
    preview.reducedWorking(work, scale); // made at opening
    QImage shown;
    DeriveAdjustedPicture(work, shown, 30, 20, 40);
    double reducedSeconds = 0, deriveSeconds = 0;
    int value = 0;
    for (auto _ : state) {
        value = value % 90 + 1;
        const double t0 = wallSeconds();
        DeriveAdjustedPicture(work, shown, value, 20, 40);
        benchmark::DoNotOptimize(shown.constBits());
        const double t1 = wallSeconds();
        QImage reduced = preview.derived(work, scale, value, 20, 40);
        benchmark::DoNotOptimize(reduced.constBits());
        const double t2 = wallSeconds();
        preview.giveBack(std::move(reduced)); // as the view hands it back at the next report
        deriveSeconds += t1 - t0;
        reducedSeconds += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["ms_derive"] = 1e3 * deriveSeconds / n;
    state.counters["ms_reduced"] = 1e3 * reducedSeconds / n;
    state.counters["ratio_reduced_to_derive"] = reducedSeconds / deriveSeconds;
}
BENCHMARK(BM_ReducedCopyAfterReport)->ComputeStatistics("min", minimumOf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
