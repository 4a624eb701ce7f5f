// Opening a 96-megapixel (12000 x 8000) JPEG file the way the editor does
// (PictureIO::loadJpeg, which reads the file in chunks while it decodes, then the
// metadata from the segments of that same pass) against bare libjpeg decoding
// the same file from disk (jpeg_stdio_src on a FILE*, rows out as JCS_EXT_BGRX,
// as ours are). Target: at most 1.1 x.
//
// Bare libjpeg writes its rows into a new picture made as ours is (NewPicture),
// since every load must hand out a new picture. ratio_load_to_libjpeg is the
// median of the per-iteration ratios on this thread's CPU time (page faults and
// the file read included), the two timed alternately so both meet the same
// machine. x_reused_picture gives the same against libjpeg writing into one
// picture allocated and touched before the run, which pays for decoding alone:
// the difference is the kernel zeroing the fresh picture's pages.
//
// The file is written once per run in a temporary folder, with camera-like
// metadata (EXIF with orientation and a thumbnail, XMP, IPTC, a 200 KB colour
// profile, a comment), so the segments are collected on the way.
#include "BareLibjpeg.h"
#include "BenchClock.h"
#include "BenchFile.h"
#include "BenchPictures.h"
#include "CameraMetadata.h"
#include "platform/PhotoMetadata.h"
#include "platform/PictureIO.h"
#include "platform/PictureMemory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int Width = 12000, Height = 8000;

const BenchFile& File()
{
    static const std::unique_ptr<BenchFile> file = [] {
        auto f = std::make_unique<BenchFile>(QStringLiteral("large.jpg"));
        const QImage photo = NoisyGradient(Width, Height);
        PictureIO::saveJpeg(f->path, photo);
        AddCameraMetadata(f->path, photo, 1, 200 * 1024);
        f->noteSize();
        return f;
    }();
    return *file;
}


template <class F>
double cpuSecondsOf(F&& f)
{
    const double start = threadSeconds();
    f();
    return threadSeconds() - start;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_LoadLargeFileAgainstLibjpeg(benchmark::State& state)
{
    const BenchFile& file = File();
    QImage reused;
    BareLibjpegDecode(file.nativePath.constData(), reused); // allocates and touches it, and warms the cache
    std::vector<double> ours, bare, fresh, toBare, toFresh;
    int turn = 0;
    for (auto _ : state) {
        double o = 0, b = 0, f = 0;
        const auto load = [&] {
            o = cpuSecondsOf([&] {
                PictureIO::Loaded loaded = PictureIO::loadJpeg(file.path);
                const PhotoMetadata metadata = PhotoMetadata::fromSegments(loaded.metadataSegments);
                benchmark::DoNotOptimize(loaded.picture.constBits());
                benchmark::DoNotOptimize(metadata.orientation());
            });
        };
        const auto libjpeg = [&] { b = cpuSecondsOf([&] { BareLibjpegDecode(file.nativePath.constData(), reused); }); };
        const auto libjpegFresh = [&] {
            f = cpuSecondsOf([&] {
                QImage picture;
                BareLibjpegDecode(file.nativePath.constData(), picture);
            });
        };
        // Each order in turn, so neither side always meets a warmer cache.
        switch (turn++ % 3) {
        case 0: load(), libjpeg(), libjpegFresh(); break;
        case 1: libjpeg(), libjpegFresh(), load(); break;
        default: libjpegFresh(), load(), libjpeg(); break;
        }
        ours.push_back(o), bare.push_back(b), fresh.push_back(f);
        toBare.push_back(o / b), toFresh.push_back(o / f);
        state.SetIterationTime(o);
    }
    state.counters["ms_libjpeg"] = 1e3 * median(bare);
    state.counters["ms_libjpeg_fresh"] = 1e3 * median(fresh);
    state.counters["ms_load"] = 1e3 * median(ours);
    state.counters["ratio_load_to_libjpeg"] = median(toFresh);
    state.counters["x_reused_picture"] = median(toBare);
    state.counters["jpeg_MB"] = double(file.bytes) / 1e6;
    state.SetLabel("target: ratio_load_to_libjpeg <= 1.1");
}
BENCHMARK(BM_LoadLargeFileAgainstLibjpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
