// The adjustment subsystem against a plain copy of the same buffer, on a
// 24-megapixel (6000 x 4000) 32-bit picture. Read the results as ratios:
// DeriveAdjustedPicture (which reuses its output) should cost at most two
// plain copies with every kernel (BM_DeriveAdjusted/<kernel> times one in every
// iteration and states ratio_derive_to_copy); a quarter turn, which must make a new picture, at most three
// BM_CopyIntoNewBuffer (a plain copy into a new picture made the same way). The ...OneCore variants keep the work in one thread:
// on a machine whose other cores are busy they show the cost per core, which
// the plain copy (one thread too) is then fairly compared with.
#include "BenchClock.h"
#include "BenchPictures.h"
#include "adjust/ColorAdjustment.h"
#include "adjust/DeriveKernels.h"
#include "adjust/ParallelBands.h"
#include "platform/PictureMemory.h"
#include "adjust/RotateCrop.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr int Width = 6000, Height = 4000;

const QImage& WorkingPicture()
{
    static const QImage picture = NoisyGradient(Width, Height);
    return picture;
}

void SetBytes(benchmark::State& state, const QImage& picture)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * picture.sizeInBytes());
}

// The baseline: the 32-bit buffer copied into an existing buffer of the same size.
void BM_PlainCopy(benchmark::State& state)
{
    const QImage& work = WorkingPicture();
    QImage target(work.size(), work.format());
    const uchar* src = work.constBits();
    uchar* dst = target.bits();
    const size_t bytes = size_t(work.sizeInBytes());
    std::memset(dst, 0, bytes); // the target exists before timing starts
    for (auto _ : state) {
        std::memcpy(dst, src, bytes);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    SetBytes(state, work);
}
BENCHMARK(BM_PlainCopy)->ComputeStatistics("min", minimumOf)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same copy into a new buffer each time, made as RotatePicture makes its
// own: what any operation that must build a new picture pays at least. The
// difference to BM_PlainCopy is the kernel handing out and zeroing fresh pages.
void BM_CopyIntoNewBuffer(benchmark::State& state)
{
    const QImage& work = WorkingPicture();
    const size_t bytes = size_t(work.sizeInBytes());
    for (auto _ : state) {
        QImage fresh = NewPicture(work.width(), work.height(), work.format());
        std::memcpy(fresh.bits(), work.constBits(), bytes);
        benchmark::DoNotOptimize(fresh.constBits());
        benchmark::ClobberMemory();
    }
    SetBytes(state, work);
}
BENCHMARK(BM_CopyIntoNewBuffer)->UseRealTime()->Unit(benchmark::kMillisecond);

// A copy as QImage::copy makes it, with ordinary pages: shows why new pictures
// are made with NewPicture (on virtual machines fresh 4 KiB pages are costly).
// Targets: BM_DeriveAdjusted ratio_derive_to_copy <= 2; BM_RotateQuarter <= 3 x BM_CopyIntoNewBuffer.
void BM_PictureCopy(benchmark::State& state)
{
    const QImage& work = WorkingPicture();
    for (auto _ : state) {
        QImage copy = work.copy();
        benchmark::DoNotOptimize(copy.constBits());
        benchmark::ClobberMemory();
    }
    SetBytes(state, work);
}
BENCHMARK(BM_PictureCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

// One whole-picture derive: all three values away from 0, the output buffer
// reused, with the kernel of the argument forced (skipped where the processor
// lacks it). Every iteration also copies the picture as BM_PlainCopy does, just
// before the derive, so that both meet the same machine; the time shown is the
// derive's (wall clock, as it spreads over the cores), and ratio_derive_to_copy
// states the target: at most 2 with every kernel.
void DeriveWithKernel(benchmark::State& state, int saturation)
{
    const auto kernel = adjust::DeriveKernel(state.range(0));
    if (!adjust::ForceKernel(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const QImage& work = WorkingPicture();
    QImage target(work.size(), work.format());
    const size_t bytes = size_t(work.sizeInBytes());
    std::memset(target.bits(), 0, bytes);
    QImage shown;
    DeriveAdjustedPicture(work, shown, 30, 20, saturation);
    PairedTimes times;
    for (auto _ : state) {
        const double t0 = wallSeconds();
        std::memcpy(target.bits(), work.constBits(), bytes);
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
        const double t1 = wallSeconds();
        DeriveAdjustedPicture(work, shown, 30, 20, saturation);
        benchmark::DoNotOptimize(shown.constBits());
        benchmark::ClobberMemory();
        const double t2 = wallSeconds();
        times.baseline += t1 - t0;
        times.subject += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    adjust::RestoreBestKernel();
    SetBytes(state, work);
    times.report(state, "ms", 1e3, "copy", "derive", 2);
    state.SetLabel(std::string(adjust::KernelName(kernel)) + ", target: ratio_derive_to_copy <= 2");
}

void BM_DeriveAdjusted(benchmark::State& state)
{
    DeriveWithKernel(state, 40);
}

// Saturation at 0 takes the shorter tone-only pass.
void BM_DeriveAdjustedNoSaturation(benchmark::State& state)
{
    DeriveWithKernel(state, 0);
}

void KernelArguments(benchmark::internal::Benchmark* b)
{
    for (adjust::DeriveKernel kernel : adjust::AllDeriveKernels)
        b->Arg(int(kernel));
}
BENCHMARK(BM_DeriveAdjusted)->Apply(KernelArguments)->ComputeStatistics("min", minimumOf)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveAdjustedNoSaturation)->Apply(KernelArguments)->ComputeStatistics("min", minimumOf)->UseManualTime()->Unit(benchmark::kMillisecond);

// A quarter turn to the left: a new buffer each time, the old one released.
void BM_RotateQuarter(benchmark::State& state)
{
    QImage picture = WorkingPicture().copy();
    for (auto _ : state) {
        RotatePicture(picture, 90);
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::ClobberMemory();
    }
    SetBytes(state, picture);
}
BENCHMARK(BM_RotateQuarter)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs a benchmark with every job kept in the calling thread.
template <void (*Benchmark)(benchmark::State&)>
void OneCore(benchmark::State& state)
{
    adjust::LimitBands(1);
    Benchmark(state);
    adjust::LimitBands(0);
}
BENCHMARK(OneCore<BM_DeriveAdjusted>)->Name("BM_DeriveAdjustedOneCore")->Apply(KernelArguments)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OneCore<BM_RotateQuarter>)->Name("BM_RotateQuarterOneCore")->UseRealTime()->Unit(benchmark::kMillisecond);

// The 24-bit reference path (copy, 24-bit conversion, adjustment) on the same picture, for comparison.
void BM_ApplyColorAdjustment24(benchmark::State& state)
{
    const QImage original = WorkingPicture().convertToFormat(QImage::Format_RGB888);
    QImage picture = original.copy();
    for (auto _ : state) {
        ApplyColorAdjustment(picture, 30, 20, 40);
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::ClobberMemory();
    }
    SetBytes(state, picture);
}
BENCHMARK(BM_ApplyColorAdjustment24)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
