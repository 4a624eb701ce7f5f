// Placing a 108-megapixel (12000 x 9000) gallery JPEG on a 24-megapixel (6000 x
// 4000) picture in the real window, as a double-click places it. In each iteration
// a new window opens the picture (not timed), then:
//   - the first placement: this thread's CPU time against bare libjpeg decoding the
//     same file at the scale the placement chose (1/4 here), timed in turn;
//     target ratio_to_scaled_decode <= 2;
//   - the rise of the resident set's peak over it, in units of the edited picture
//     (4 bytes a pixel, 96 MB); target peak_x_picture <= 1;
//   - a second placement of the same picture: its peak rise (it shares the first's
//     picture, so it should add next to nothing).
#include "BareLibjpeg.h"
#include "BenchClock.h"
#include "BenchPictures.h"
#include "ResidentMemory.h"
#include "app/Lumacet_Main.h"
#include "gallery/GalleryFiles.h"
#include "gallery/PictureObjects.h"
#include "objects/ObjectEditor.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr double PictureBytes = 6000.0 * 4000.0 * 4.0;

struct Scene {
    QTemporaryDir dir;
    QString photo, gallery, stamp;
    Scene()
    {
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        PictureIO::saveJpeg(photo, NoisyGradient(6000, 4000));
        gallery = dir.filePath(QStringLiteral("gallery"));
        QDir().mkpath(gallery);
        stamp = QDir(gallery).filePath(QStringLiteral("huge.jpg"));
        PictureIO::saveJpeg(stamp, NoisyGradient(12000, 9000));
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_PlaceHugeGalleryPicture(benchmark::State& state)
{
    Scene& s = scene();
    SetGalleryFolderOverride(s.gallery);
    msg::setScript([](const msg::Record&) { return msg::No; });
    const QByteArray nativeStamp = QFile::encodeName(s.stamp);
    std::vector<double> ratio, place, decode;
    double firstPeak = 0, secondPeak = 0;
    bool placeFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TfrmLumacet_Main>(QStringList{QStringLiteral("Lumacet"), s.photo});
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();

        double p = 0, d = 0;
        const auto placeIt = [&] {
            malloc_trim(0);
            const double before = statusBytes("VmRSS");
            resetPeak();
            const double start = threadSeconds();
            window->pictures().ImageEnMView1DblClick();
            p = threadSeconds() - start;
            firstPeak = std::max(firstPeak, statusBytes("VmHWM") - before);
        };
        const auto decodeIt = [&] {
            const double start = threadSeconds();
            QImage picture;
            BareLibjpegDecode(nativeStamp.constData(), picture, 4);
            d = threadSeconds() - start;
        };
        if (placeFirst)
            placeIt(), decodeIt();
        else
            decodeIt(), placeIt();
        placeFirst = !placeFirst;
        place.push_back(p), decode.push_back(d), ratio.push_back(p / d);

        malloc_trim(0);
        const double before = statusBytes("VmRSS");
        resetPeak();
        window->pictures().ImageEnMView1DblClick();
        secondPeak = std::max(secondPeak, statusBytes("VmHWM") - before);
        if (window->objects().imageObjects().Count() != 2)
            state.SkipWithError("the gallery picture was not placed");

        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    msg::setScript({});
    SetGalleryFolderOverride(QString());
    state.counters["ms_place"] = 1e3 * medianOf(place);
    state.counters["ms_scaled_decode"] = 1e3 * medianOf(decode);
    state.counters["ratio_to_scaled_decode"] = medianOf(ratio);
    state.counters["peak_x_picture"] = firstPeak / PictureBytes;
    state.counters["second_peak_x_picture"] = secondPeak / PictureBytes;
    state.SetLabel("targets: ratio_to_scaled_decode <= 2, peak_x_picture <= 1");
}
BENCHMARK(BM_PlaceHugeGalleryPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
