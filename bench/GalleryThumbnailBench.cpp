// A gallery thumbnail of a 108-megapixel (12000 x 9000) JPEG, as the thumbnail
// workers make it (LoadGalleryThumbnail), against bare libjpeg decoding the whole
// file into a new picture. Medians of per-iteration ratios of this thread's CPU
// time, the two timed in turn so that both meet the same machine.
//   /camera: the file carries the 160 x 120 EXIF thumbnail cameras store, which
//            is shown. Target: at most 0.2 x.
//   /bare:   no stored thumbnail: the file is decoded reduced by libjpeg (1/8)
//            and fitted to the cell. Every coefficient must still be entropy
//            decoded, which is most of a full decode of a detailed picture: no
//            target, the figure says what such files cost.
#include "BareLibjpeg.h"
#include "BenchClock.h"
#include "BenchFile.h"
#include "BenchPictures.h"
#include "CameraMetadata.h"
#include "gallery/PictureLoader.h"
#include "platform/PictureIO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 12000, Height = 9000, Cell = 100;

const BenchFile& File(bool camera)
{
    static const auto make = [](bool withThumbnail) {
        auto f = std::make_unique<BenchFile>(withThumbnail ? QStringLiteral("camera.jpg") : QStringLiteral("bare.jpg"));
        const QImage photo = NoisyGradient(Width, Height);
        PictureIO::saveJpeg(f->path, photo);
        if (withThumbnail)
            AddCameraMetadata(f->path, photo, 1, 3000);
        f->noteSize();
        return f;
    };
    static const std::unique_ptr<BenchFile> withThumbnail = make(true), bare = make(false);
    return camera ? *withThumbnail : *bare;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_GalleryThumbnailAgainstFullDecode(benchmark::State& state, bool camera)
{
    const BenchFile& file = File(camera);
    std::vector<double> thumb, full, ratio;
    bool thumbFirst = true;
    for (auto _ : state) {
        double t = 0, f = 0;
        const auto thumbnail = [&] {
            const double start = threadSeconds();
            const QImage cell = LoadGalleryThumbnail(file.path, Cell);
            benchmark::DoNotOptimize(cell.constBits());
            t = threadSeconds() - start;
        };
        const auto decode = [&] {
            const double start = threadSeconds();
            QImage picture;
            BareLibjpegDecode(file.nativePath.constData(), picture);
            f = threadSeconds() - start;
        };
        if (thumbFirst)
            thumbnail(), decode();
        else
            decode(), thumbnail();
        thumbFirst = !thumbFirst;
        thumb.push_back(t), full.push_back(f), ratio.push_back(t / f);
        state.SetIterationTime(t);
    }
    state.counters["ms_thumbnail"] = 1e3 * medianOf(thumb);
    state.counters["ms_full_decode"] = 1e3 * medianOf(full);
    state.counters["ratio_thumbnail_to_full_decode"] = medianOf(ratio);
    state.SetLabel(camera ? "target: ratio_thumbnail_to_full_decode <= 0.2" : "no target: no stored thumbnail");
}
BENCHMARK_CAPTURE(BM_GalleryThumbnailAgainstFullDecode, camera, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_GalleryThumbnailAgainstFullDecode, bare, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
