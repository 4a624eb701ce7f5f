// Opening a large photo in the window, against bare libjpeg decoding the same file
// and against the editor's load before the quick look (the whole decode on the
// window's thread, from the show handler), all in the same run.
//
// BM_FirstPaint/<megapixels>/<fit>: from the window's construction with the file until the
// first paint that shows the picture (the quick look), against a bare full libjpeg
// decode of the file (fresh picture, as the loader makes). Targets:
// ratio_first_paint_to_libjpeg <= 0.5 at 96 megapixels, <= 1 at 24 (also measured with
// a camera's preview stored in the file, which the look then shows). ms_startup is
// the fixed part: the same window without a file, constructed, shown and painted.
// ratio_ready_to_before: until the whole picture is the document's, against the
// load before the quick look (window without a file, shown, then the load at once);
// target <= 1.1.
//
// BM_LongestBusyStretch/<fit>: the longest time the window's thread does not return to its
// event loop, seen by a timer of 1 ms that records the gaps between its ticks, while
// a 96-megapixel photo is opened (and while it is saved with an arrow on it), against
// the same done as before (the load at once from a queued call; the encode and write on
// the window's thread). Target: ms_open and ms_save <= 100.
//
// The photos carry camera metadata and are written once per run.
#include "../tests/MultiPictureFixture.h"
#include "BareLibjpeg.h"
#include "BenchClock.h"
#include "BenchFile.h"
#include "BenchPictures.h"
#include "CameraMetadata.h"
#include "app/Document.h"
#include "app/Lumacet_Main.h"
#include "app/QuickLook.h"
#include "objects/ObjectEditor.h"
#include "platform/LayeredView.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"
#include "platform/Registry.h"
#include "platform/SafeFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The windows keep their settings in a folder of the run, never the user's; fit
// chooses whether they open the photo at Fit to Window or at actual size.
void UseOwnSettings(bool fit)
{
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    Registry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), true);
    registry.WriteInteger(QStringLiteral("FitToWindow"), fit ? 1 : 0);
    registry.Flush();
}

// cameraPreview: the photo carries a camera's 1920 x 1280 preview beside it.
const BenchFile& Photo(int megapixels, bool cameraPreview = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<BenchFile>> files;
    auto& file = files[{megapixels, cameraPreview}];
    if (!file) {
        file = std::make_unique<BenchFile>(
            QStringLiteral("photo%1%2.jpg").arg(megapixels).arg(cameraPreview ? "-preview" : ""));
        const int width = megapixels == 96 ? 12000 : 6000, height = megapixels == 96 ? 8000 : 4000;
        const QImage photo = NoisyGradient(width, height);
        PictureIO::saveJpeg(file->path, photo);
        AddCameraMetadata(file->path, photo, 1, 200 * 1024);
        if (cameraPreview) {
            QFile f(file->path);
            f.open(QIODevice::ReadOnly);
            const QByteArray withMetadata = f.readAll();
            f.close();
            const multipicturefix::Preview preview{PictureIO::encodeJpeg(
                photo.scaled(1920, 1280, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))};
            writeFileReplacing(file->path, multipicturefix::WithPreviews(withMetadata, {preview}));
        }
        file->noteSize();
    }
    return *file;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

QStringList Arguments(const QString& file = QString())
{
    QStringList args{QStringLiteral("Lumacet")};
    if (!file.isEmpty())
        args << file;
    return args;
}

void BM_FirstPaint(benchmark::State& state)
{
    const BenchFile& file = Photo(int(state.range(0)), state.range(2) != 0);
    UseOwnSettings(state.range(1) != 0);
    msg::setScript([](const msg::Record&) { return msg::No; });
    std::vector<double> bare, firstPaint, ready, before, startup, toBare, toBefore;
    for (auto _ : state) {
        const double b0 = wallSeconds();
        {
            QImage picture;
            BareLibjpegDecode(file.nativePath.constData(), picture);
        }
        bare.push_back(wallSeconds() - b0);

        const double s0 = wallSeconds();
        {
            TfrmLumacet_Main window(Arguments());
            window.show();
            QApplication::processEvents();
            startup.push_back(wallSeconds() - s0);
        }

        const double o0 = wallSeconds();
        {
            TfrmLumacet_Main window(Arguments());
            window.show();
            QApplication::processEvents();
            window.document().LoadImageFile(file.path);
            QApplication::processEvents();
            before.push_back(wallSeconds() - o0);
        }

        const double w0 = wallSeconds();
        {
            TfrmLumacet_Main window(Arguments(file.path));
            window.show();
            const auto* look = window.findChild<QuickLookView*>();
            while (look->paintsShown() == 0 && window.document().Loading())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            firstPaint.push_back(wallSeconds() - w0);
            window.document().WaitUntilLoaded();
            ready.push_back(wallSeconds() - w0);
        }
        toBare.push_back(firstPaint.back() / bare.back());
        toBefore.push_back(ready.back() / before.back());
        state.SetIterationTime(firstPaint.back());
    }
    msg::setScript({});
    state.counters["ms_libjpeg"] = 1e3 * median(bare);
    state.counters["ms_first_paint"] = 1e3 * median(firstPaint);
    state.counters["ms_startup"] = 1e3 * median(startup);
    state.counters["ms_ready"] = 1e3 * median(ready);
    state.counters["ms_before"] = 1e3 * median(before);
    state.counters["ratio_first_paint_to_libjpeg"] = median(toBare);
    state.counters["ratio_ready_to_before"] = median(toBefore);
    state.SetLabel(std::string(state.range(1) ? "fit; " : "actual size; ") + (state.range(2) ? "camera preview; " : "")
                   + (state.range(0) == 96 ? "target: first paint <= 0.5, ready <= 1.1"
                                           : "target: first paint <= 1, ready <= 1.1"));
}
// Megapixels, 1 for Fit to Window, and 1 for a camera's preview in the file.
BENCHMARK(BM_FirstPaint)
    ->Args({24, 0, 0})
    ->Args({96, 0, 0})
    ->Args({24, 1, 0})
    ->Args({96, 1, 0})
    ->Args({96, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Records the longest gap between the ticks of a 1 ms timer while it runs.
class GapMeter {
public:
    GapMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};

// Runs the event loop until done says so.
template <class Done>
void RunUntil(Done done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void BM_LongestBusyStretch(benchmark::State& state)
{
    const BenchFile& file = Photo(96);
    const QString target = file.dir.filePath(QStringLiteral("saved.jpg"));
    UseOwnSettings(state.range(0) != 0);
    msg::setScript([](const msg::Record&) { return msg::No; });
    GapMeter meter;
    std::vector<double> open, openBefore, save, saveBefore;
    for (auto _ : state) {
        {
            // Before: the show handler loaded the photo at once.
            TfrmLumacet_Main window(Arguments());
            window.show();
            QApplication::processEvents();
            bool done = false;
            meter.start();
            QTimer::singleShot(0, [&] {
                window.document().LoadImageFile(file.path);
                done = true;
            });
            RunUntil([&] { return done; });
            openBefore.push_back(meter.stopMs());

            // Before: merge on the window's thread, then encode, metadata and write there too.
            window.findChild<QAbstractButton*>(QStringLiteral("SpBtn_ArrowUR"))->click();
            done = false;
            meter.start();
            QTimer::singleShot(0, [&] {
                Document& document = window.document();
                document.SetFileName(target);
                const QImage picture = window.objects().MergeObjectsIntoImage();
                writeFileReplacing(target, document.metadata().writeInto(
                                               PictureIO::encodeJpegFor(target, picture, document.metadata().room()),
                                               picture));
                done = true;
            });
            RunUntil([&] { return done; });
            saveBefore.push_back(meter.stopMs());
        }
        {
            meter.start();
            TfrmLumacet_Main window(Arguments(file.path));
            window.show();
            RunUntil([&] { return !window.document().Loading(); });
            open.push_back(meter.stopMs());

            window.findChild<QAbstractButton*>(QStringLiteral("SpBtn_ArrowUR"))->click();
            bool done = false;
            meter.start();
            QTimer::singleShot(0, [&] {
                window.document().SaveImageFile(target);
                done = true;
            });
            RunUntil([&] { return done; });
            save.push_back(meter.stopMs());
        }
        state.SetIterationTime(open.back() / 1e3);
    }
    msg::setScript({});
    state.counters["ms_open"] = median(open);
    state.counters["ms_open_before"] = median(openBefore);
    state.counters["ms_save"] = median(save);
    state.counters["ms_save_before"] = median(saveBefore);
    state.SetLabel(std::string(state.range(0) ? "fit; " : "actual size; ") + "target: ms_open, ms_save <= 100");
}
// 1 for Fit to Window, where the look is the whole photo reduced.
BENCHMARK(BM_LongestBusyStretch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
