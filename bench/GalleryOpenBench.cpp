// A gallery of 2,000 pictures must not slow the opening of the window: thumbnails
// are made only for what comes into sight, off the GUI thread.
// Baseline: BM_ShowWindowEmptyGallery, in the same run.
// Target: BM_ShowWindowGallery2000 <= 1.2 x BM_ShowWindowEmptyGallery.
#include "app/Lumacet_Main.h"
#include "platform/LayeredView.h"
#include "gallery/GalleryFiles.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Folders {
    QTemporaryDir dir;
    QString photo, empty, full;
    Folders()
    {
        QImage picture(1024, 768, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        PictureIO::saveJpeg(photo, picture);
        empty = dir.filePath(QStringLiteral("empty"));
        full = dir.filePath(QStringLiteral("full"));
        QDir().mkpath(empty);
        QDir().mkpath(full);
        // Pictures of a realistic size for stamps and clip art.
        QImage stamp = picture.copy(0, 0, 400, 300);
        const QString first = QDir(full).filePath(QStringLiteral("stamp0000.png"));
        stamp.save(first, "PNG");
        for (int i = 1; i < 2000; ++i)
            QFile::copy(first, QDir(full).filePath(QStringLiteral("stamp%1.png").arg(i, 4, 10, QLatin1Char('0'))));
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    }
};

Folders& folders()
{
    static Folders f;
    return f;
}

void showWindow(benchmark::State& state, const QString& gallery)
{
    msg::setScript([](const msg::Record&) { return msg::No; });
    SetGalleryFolderOverride(gallery);
    for (auto _ : state) {
        TfrmLumacet_Main window({QStringLiteral("Lumacet"), folders().photo});
        window.show();
        QApplication::processEvents();
        // Renders everything in sight, the gallery's first thumbnails included.
        benchmark::DoNotOptimize(window.grab().width());
    }
    SetGalleryFolderOverride(QString());
    msg::setScript({});
}

void BM_ShowWindowEmptyGallery(benchmark::State& state) { showWindow(state, folders().empty); }
BENCHMARK(BM_ShowWindowEmptyGallery)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShowWindowGallery2000(benchmark::State& state) { showWindow(state, folders().full); }
BENCHMARK(BM_ShowWindowGallery2000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
