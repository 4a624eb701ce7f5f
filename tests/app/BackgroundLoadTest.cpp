// A large photo opens with a quick look and loads on while the window goes on;
// editing waits for the whole picture, saves and closes meanwhile wait or stop,
// and what is loaded and saved is exactly what a load without the look gives.
#include "JpegLayouts.h"
#include "MainWindowFixture.h"
#include "MultiPictureFixture.h"
#include "PhotoFixtures.h"
#include "adjust/Orientation.h"
#include "app/BackgroundWork.h"
#include "app/QuickLook.h"
#include "platform/LumacetError.h"
#include "platform/PhotoMetadata.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Holds every background load or save at its start until opened (or stopped).
struct WorkGate {
    std::atomic<bool> open{false};
    WorkGate()
    {
        SetBackgroundWorkGate([this](const PictureIO::Progress& progress) {
            while (!open && !progress.stop->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ~WorkGate()
    {
        open = true;
        SetBackgroundWorkGate({});
    }
};

// Just above the size that loads in the background.
constexpr int LargeWidth = 3600, LargeHeight = 2400;
static_assert(qint64(LargeWidth) * LargeHeight > Document::BackgroundPixels);

class BackgroundLoad : public MainWindowTest {
protected:
    QString large(const QString& name = QStringLiteral("large.jpg")) { return writeJpeg(name, LargeWidth, LargeHeight); }

    // What loading the file at once gives (the editor's load before the look).
    static QImage loadedAtOnce(const QString& file)
    {
        PictureIO::Loaded loaded = PictureIO::loadJpeg(file);
        TurnUpright(loaded.picture, PhotoMetadata::fromSegments(loaded.metadataSegments).orientation());
        return loaded.picture;
    }

    bool editingEnabled() const { return control("SpBtn_ArrowUR")->isEnabled(); }

    // Whether the next window opens its photo at Fit to Window.
    static void setFit(bool fit)
    {
        Registry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), true);
        registry.WriteBool(QStringLiteral("FitToWindow"), fit);
        registry.Flush();
    }
};

TEST_F(BackgroundLoad, ShowsAQuickLookWhileEditingWaitsForTheWholePicture)
{
    const QString file = large();
    const QImage whole = loadedAtOnce(file);
    {
        WorkGate gate;
        open(file);
        Document& document = window->document();
        ASSERT_TRUE(document.Loading());
        auto* look = control<QuickLookView>("QuickLook");
        ASSERT_TRUE(look->isVisible());
        // At actual size the look is the part in sight, pixel for pixel the picture's.
        const QImage seen = look->grab().toImage();
        const QSize inSight = seen.size().boundedTo(whole.size());
        EXPECT_TRUE(testpics::samePixels(seen.copy(QRect(QPoint(0, 0), inSight)), whole.copy(QRect(QPoint(0, 0), inSight))));
        // Nothing that edits acts, and the status says why.
        for (const char* name : {"SpBtn_ArrowUR", "tbBrightness", "btnRotateLeft", "PageControl1", "mnuEdit"})
            EXPECT_FALSE(control(name)->isEnabled()) << name;
        EXPECT_FALSE(control<QMenu>("mnuEdit")->menuAction()->isEnabled());
        EXPECT_TRUE(control("pbWork")->isVisible());
        EXPECT_TRUE(control<QLabel>("lblWork")->text().startsWith(QStringLiteral("Opening large.jpg")));
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        gate.open = true;
        document.WaitUntilLoaded();
    }
    EXPECT_FALSE(window->document().Loading());
    EXPECT_FALSE(control("QuickLook")->isVisible());
    EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), whole));
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), whole));
    EXPECT_EQ(control<QLineEdit>("Edit_ImageWidth")->text(), QStringLiteral("3600"));
    EXPECT_EQ(visibleTab(), QStringLiteral("TabSheet_Image"));
    for (const char* name : {"SpBtn_ArrowUR", "tbBrightness", "btnRotateLeft", "PageControl1", "mnuEdit"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;
    EXPECT_TRUE(control<QMenu>("mnuEdit")->menuAction()->isEnabled());
    EXPECT_FALSE(control("pbWork")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

// Turned photos, at actual size and at Fit: every pixel of the whole picture and
// every byte of the saved file (written on the worker) are those of a load at once.
TEST_F(BackgroundLoad, PicturesAndSavedFilesAreThoseOfALoadWithoutTheLook)
{
    const QString file = path(QStringLiteral("turned.jpg"));
    photofix::writePhoto(file, testpics::gradient(LargeHeight, LargeWidth), [](Exiv2::Image& image) {
        image.exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image.exifData()["Exif.Image.Model"] = "Test camera";
    });
    // The reference: loaded whole and saved, by the same editor.
    open();
    ASSERT_TRUE(window->document().LoadImageFile(file));
    window->document().SetFileName(file);
    const QString reference = path(QStringLiteral("reference.jpg"));
    ASSERT_TRUE(window->document().SaveImageFile(reference));
    const QImage whole = loadedAtOnce(file);
    ASSERT_EQ(whole.size(), QSize(LargeWidth, LargeHeight));

    for (const bool fit : {false, true}) {
        open();
        if (fit)
            window->findChild<QAction*>(QStringLiteral("mnuFitToWindow"))->trigger();
        Document& document = window->document();
        document.OpenFile(file);
        EXPECT_TRUE(document.Loading());
        EXPECT_TRUE(control("QuickLook")->isVisible());
        // The scale label already says the scale the look shows and the picture will have.
        const QString lookScale = control<QLabel>("lblZoom")->text();
        document.WaitUntilLoaded();
        EXPECT_EQ(lookScale, control<QLabel>("lblZoom")->text());
        EXPECT_EQ(lookScale == QStringLiteral("100%"), !fit) << qPrintable(lookScale);
        EXPECT_EQ(document.fileName(), file);
        EXPECT_TRUE(testpics::samePixels(document.workBitmap(), whole)) << (fit ? "fit" : "actual size");
        const QString saved = path(QStringLiteral("saved.jpg"));
        ASSERT_TRUE(document.SaveImageFile(saved));
        EXPECT_EQ(photofix::bytesOf(saved), photofix::bytesOf(reference)) << (fit ? "fit" : "actual size");
        EXPECT_FALSE(control("pbWork")->isVisible());
    }
    EXPECT_TRUE(boxes.empty());
}

// A camera's file with a restart marker at every row of units: its rows are shared by
// two decodes at actual size too (found from the markers) and at Fit (found by the walk).
TEST_F(BackgroundLoad, APhotoWithRestartMarkersLoadsAsOneDecode)
{
    const QString file = path(QStringLiteral("restarts.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpeglayouts::Write({"restarts every row", LargeWidth, LargeHeight, 3, 2, 2, LargeWidth / 16}));
    out.close();
    const QImage whole = loadedAtOnce(file);
    for (const bool fit : {false, true}) {
        setFit(fit);
        open(file);
        window->document().WaitUntilLoaded();
        EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), whole)) << (fit ? "fit" : "actual size");
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BackgroundLoad, ASaveDuringTheLoadWaitsAndWritesTheWholePicture)
{
    const QString file = large();
    const QImage whole = loadedAtOnce(file);
    WorkGate gate;
    open(file);
    ASSERT_TRUE(window->document().Loading());
    QTimer::singleShot(200, [&] { gate.open = true; });
    window->document().mnuSaveClick(); // returns once loaded and written
    EXPECT_FALSE(window->document().Loading());
    // What the encoder makes of the whole picture, not of the look.
    EXPECT_TRUE(testpics::samePixels(PictureIO::loadJpeg(file).picture,
                                     PictureIO::decodeJpeg(PictureIO::encodeJpeg(whole), file).picture));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BackgroundLoad, ClosingOrOpeningAnotherFileStopsTheLoad)
{
    const QString file = large();
    const QByteArray before = photofix::bytesOf(file);
    WorkGate gate;

    open(file);
    ASSERT_TRUE(window->document().Loading());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->document().Loading());
    QApplication::processEvents();

    const QString small = writeJpeg(QStringLiteral("small.jpg"), 40, 30);
    open(file);
    ASSERT_TRUE(window->document().Loading());
    window->document().OpenFile(small); // small: loaded before the call returns
    EXPECT_FALSE(window->document().Loading());
    EXPECT_FALSE(control("QuickLook")->isVisible());
    gate.open = true;
    for (int i = 0; i < 20; ++i) { // a late report of the stopped load must change nothing
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(window->document().workBitmap().size(), QSize(40, 30));
    EXPECT_EQ(window->document().fileName(), small);
    EXPECT_TRUE(editingEnabled());

    EXPECT_EQ(photofix::bytesOf(file), before);
    EXPECT_TRUE(boxes.empty());
}

// At Fit the look is read from the blocks' DC terms, and the whole decode is shared
// at the row found on the way; what goes wrong says the same in both ways.
TEST_F(BackgroundLoad, ADamagedOrVanishedFileSaysWhatALoadAtOnceSays)
{
    const QString full = large(QStringLiteral("full.jpg"));
    const QByteArray bytes = photofix::bytesOf(full);
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fit" : "actual size");
        setFit(fit);
        // Cut after 60 %: the look's rows are all there, the whole picture's are not.
        const QString cut = path(QStringLiteral("cut.jpg"));
        photofix::writeBytes(cut, bytes.left(bytes.size() * 6 / 10));
        open(cut);
        ASSERT_TRUE(window->document().Loading());
        window->document().WaitUntilLoaded();
        EXPECT_EQ(boxTexts(), QStringList{PictureIO::damagedMessage(QStringLiteral("cut.jpg"))});
        EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), PictureIO::loadJpeg(cut).picture));
        EXPECT_TRUE(editingEnabled());

        // Cut after its look was read whole: the whole load sees the cut file.
        boxes.clear();
        const QString changing = path(QStringLiteral("changing.jpg"));
        photofix::writeBytes(changing, bytes);
        {
            WorkGate gate;
            window->document().OpenFile(changing);
            ASSERT_TRUE(window->document().Loading());
            photofix::writeBytes(changing, bytes.left(bytes.size() * 6 / 10));
            gate.open = true;
            window->document().WaitUntilLoaded();
        }
        EXPECT_EQ(boxTexts(), QStringList{PictureIO::damagedMessage(QStringLiteral("changing.jpg"))});
        EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), PictureIO::loadJpeg(changing).picture));

        // Gone between its look and its load: the error of a missing file, nothing loaded.
        boxes.clear();
        const QString vanishing = large(QStringLiteral("vanishing.jpg"));
        QString missing;
        {
            WorkGate gate;
            window->document().OpenFile(vanishing);
            ASSERT_TRUE(window->document().Loading());
            ASSERT_TRUE(QFile::remove(vanishing));
            try {
                PictureIO::loadJpeg(vanishing);
            } catch (const LumacetError& e) {
                missing = e.message();
            }
            gate.open = true;
            window->document().WaitUntilLoaded();
        }
        EXPECT_EQ(boxTexts(), QStringList{missing});
        EXPECT_EQ(window->document().fileName(), changing);
        EXPECT_EQ(window->document().workBitmap().size(), QSize(LargeWidth, LargeHeight));
        EXPECT_FALSE(control("QuickLook")->isVisible());
        boxes.clear();
        window.reset();
    }
}

// At Fit the eighth is walked while the window's event loop turns: a close that comes
// meanwhile waits for the walk, and a file opened meanwhile opens after it.
TEST_F(BackgroundLoad, AWalkedLookPutsOffACloseAndAnotherOpening)
{
    const QString file = large();
    const QString other = large(QStringLiteral("other.jpg"));
    setFit(true);
    {
        WorkGate gate;
        open();
        bool visibleInside = false;
        QString statusInside;
        QTimer::singleShot(0, [&] {
            statusInside = control<QLabel>("lblWork")->isVisible() ? control<QLabel>("lblWork")->text() : QString();
            window->close();
            visibleInside = window->isVisible();
        });
        window->document().OpenFile(file);
        EXPECT_TRUE(visibleInside) << "closed while the walk ran";
        EXPECT_TRUE(statusInside.startsWith(QStringLiteral("Opening large.jpg"))) << qPrintable(statusInside);
        EXPECT_TRUE(control("QuickLook")->isVisible());
        for (int i = 0; i < 20 && window->isVisible(); ++i)
            QApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->document().Loading());
    }
    QApplication::processEvents();

    open();
    QTimer::singleShot(0, [&] { window->document().OpenFile(other); });
    window->document().OpenFile(file);
    for (int i = 0; i < 20 && window->document().fileName() != other; ++i) {
        QApplication::processEvents();
        window->document().WaitUntilLoaded();
    }
    EXPECT_EQ(window->document().fileName(), other);
    EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), loadedAtOnce(other)));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BackgroundLoad, ACloseDuringASaveWaitsForItAndThenCloses)
{
    const QString file = large();
    open(file);
    window->document().WaitUntilLoaded();
    click("SpBtn_ArrowUR");
    ASSERT_TRUE(applyEnabled());
    bool visibleAfterCloseAsked = false;
    {
        WorkGate gate;
        QTimer::singleShot(50, [&] {
            window->close(); // as the window manager asks while the write runs
            visibleAfterCloseAsked = window->isVisible();
            QTimer::singleShot(100, [&] { gate.open = true; });
        });
        click("btnApply"); // returns once written
    }
    EXPECT_TRUE(visibleAfterCloseAsked);
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(window->isVisible());
    for (int i = 0; i < 5 && window->isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.empty()); // nothing left to ask about
    EXPECT_TRUE(testpics::samePixels(PictureIO::loadJpeg(file).picture,
                                     PictureIO::decodeJpeg(PictureIO::encodeJpeg(window->view()->bitmap()), file).picture));
}

// A large picture is copied for the merge in bands with the window's events in
// between; the shapes across the bands' edges land on the pixels of one paint.
TEST_F(BackgroundLoad, ALargeMergeGivesThePixelsOfOnePaint)
{
    const int width = 1100, height = 1000;
    const int edge = int(ObjectEditor::MergeBandPixels / width); // first row of the second band
    ASSERT_LT(edge, height);
    open(writeJpeg(QStringLiteral("merge.jpg"), width, height));
    double x = 10.5;
    for (const char* b : {"SpBtn_ArrowUR", "SpBtn_LineUp", "SpBtn_OpenBox", "SpBtn_OpenCircle", "SpBtn_Grid"}) {
        click(b);
        window->objects().rubberBand()->setLocation(QRectF(QPointF(x, edge - 40.5), QPointF(x + 150, edge + 37.5)));
        x += 170;
    }
    window->objects().SelectObjectLayer(nullptr);
    QImage whole(width, height, QImage::Format_RGB32);
    window->view()->paintInto(whole, QRect(0, 0, width, height));
    EXPECT_TRUE(testpics::samePixels(window->objects().MergeObjectsIntoImage(), whole));
}

} // namespace

// A camera's own preview stored beside the photo is the quick look at Fit when it
// covers the view; anything wrong with it, or a part in sight, and the look is
// decoded from the photo as before. The whole picture is the photo's either way.
TEST_F(BackgroundLoad, ACameraPreviewThatCoversTheViewIsTheLookAtFit)
{
    const QByteArray photo = PictureIO::encodeJpeg(testpics::gradient(LargeWidth, LargeHeight));
    const auto previewOf = [](int width, int height) {
        QImage preview(width, height, QImage::Format_RGB32);
        preview.fill(qRgb(255, 0, 255));
        return PictureIO::encodeJpeg(preview);
    };
    const QByteArray preview = previewOf(LargeWidth / 2, LargeHeight / 2);
    using multipicturefix::Preview;
    const struct {
        const char* what;
        std::vector<Preview> previews;
        bool fit = true;
        bool bigEndian = false;
        bool shown = false;
    } cases[] = {
        {"a full-HD sized preview", {Preview{preview}}, true, false, true},
        {"a VGA sized one, in big-endian order", {Preview{preview, 0x00010001u}}, true, true, true},
        {"of two, the one that covers", {Preview{previewOf(LargeWidth / 12, LargeHeight / 12)}, Preview{preview}}, true, false, true},
        {"at actual size", {Preview{preview}}, false},
        {"too small for the view", {Preview{previewOf(LargeWidth / 12, LargeHeight / 12)}}},
        {"in other proportions", {Preview{previewOf(LargeWidth / 2, LargeHeight / 3)}}},
        {"of another kind", {Preview{preview, 0x00020001u}}},
        {"stated inside the photo", {Preview{preview, 0x00010002u, -4000}}},
        {"stated longer than the file", {Preview{preview, 0x00010002u, 0, 100000}}},
        {"not a picture", {Preview{QByteArray(preview.size(), '\x5A')}}},
        {"a damaged picture", {Preview{preview.left(preview.size() / 2)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("camera.jpg"));
        photofix::writeBytes(file, multipicturefix::WithPreviews(photo, c.previews, c.bigEndian));
        setFit(c.fit);
        {
            WorkGate gate;
            open(file);
            ASSERT_TRUE(window->document().Loading());
            auto* look = control<QuickLookView>("QuickLook");
            ASSERT_TRUE(look->isVisible());
            const QRgb middle = look->grab().toImage().pixel(look->width() / 4, look->height() / 4);
            const bool magenta = qRed(middle) > 200 && qGreen(middle) < 60 && qBlue(middle) > 200;
            EXPECT_EQ(magenta, c.shown) << std::hex << middle;
            gate.open = true;
            window->document().WaitUntilLoaded();
        }
        EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), loadedAtOnce(file)));
        EXPECT_TRUE(boxes.empty());
        window.reset();
    }
}
