// Hidden regions in the window: what lies beneath a region (the picture and the
// objects below it) is pixelated or blurred on screen at every zoom and in the
// saved file, objects above it stay sharp, nothing of the hidden detail reaches
// the file, and the region behaves as every other object does.
#include "app/MainWindowFixture.h"
#include "PhotoFixtures.h"
#include "TestPictures.h"
#include "platform/Registry.h"
#include "platform/MetadataBlocks.h"
#include "platform/PhotoMetadata.h"
#include "render/RegionHiding.h"

#include <QComboBox>
#include <QMouseEvent>

#include <algorithm>

using namespace photofix;

namespace {

constexpr QRgb Dark = 0xFF202020, Light = 0xFFE0E0E0, Between = 0xFF808080;

// The finest detail a picture can have: single pixels alternating between two greys.
QImage checkerboard(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? Light : Dark);
    return picture;
}

// Pixels of every shade, in no order: any part of a block averages otherwise than the whole.
QImage noise(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    return picture;
}

// The largest difference of one channel over the pixels of area in a and b.
int largestDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF)));
    return largest;
}

} // namespace

class HiddenRegionTest : public MainWindowTest {
protected:
    // Makes an object with the button and puts its layer at location (picture pixels).
    Layer* place(const char* button, const QRectF& location)
    {
        click(button);
        Layer* layer = window->objects().selectedLayer();
        layer->setLocation(location);
        return layer;
    }
    TImageHiddenRegion& regionOf(const Layer* layer)
    {
        return static_cast<TImageHiddenRegion&>(*window->objects().ObjectOfLayer(layer));
    }
    QImage composed() { return window->objects().ComposedPicture(); }
};

TEST_F(HiddenRegionTest, HidesWhatLiesBeneathInEveryStyleAndStrengthAndLeavesWhatIsAbove)
{
    PictureIO::saveJpeg(path(QStringLiteral("a.jpg")), checkerboard(320, 240));
    open(path(QStringLiteral("a.jpg")));
    // A rectangle beneath the region's edge, the region, a rectangle above it.
    Layer* below = place("SpBtn_ClosedBox", QRectF(20, 20, 100, 60));
    Layer* region = place("SpBtn_PixelateRegion", QRectF(37, 29, 150, 110));
    Layer* above = place("SpBtn_ClosedBox", QRectF(90, 60, 40, 40));
    window->objects().SelectObjectLayer(nullptr);
    const QRect hidden(37, 29, 150, 110);
    const QRect aboveReach = QRect(90, 60, 40, 40).adjusted(-3, -3, 3, 3); // its outline and antialiasing
    const QRgb aboveFill = colorToARGB(static_cast<TImageShape*>(window->objects().ObjectOfLayer(above))->FFillColor);

    const struct {
        THiddenRegionStyle style;
        int strength;
    } cases[] = {{hsPixelate, 8}, {hsPixelate, 16}, {hsPixelate, 33}, {hsPixelate, 64},
                 {hsBlur, 4},     {hsBlur, 16},     {hsBlur, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.style == hsBlur ? "blur " : "pixelate ") << c.strength);
        TImageHiddenRegion& r = regionOf(region);
        r.FStyle = c.style;
        (c.style == hsBlur ? r.FBlurRadius : r.FBlockSize) = c.strength;
        region->setVisible(false);
        above->setVisible(false);
        const QImage beneath = composed(); // the picture and the rectangle below
        region->setVisible(true);
        above->setVisible(true);
        const QImage shown = composed();

        const auto hide = [&](QImage picture) {
            if (c.style == hsPixelate)
                PixelateRegion(picture, hidden, c.strength);
            else
                BlurRegion(picture, hidden, c.strength);
            return picture;
        };
        const QImage expected = hide(beneath);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (aboveReach.contains(x, y))
                    continue;
                ASSERT_EQ(shown.pixel(x, y), hidden.contains(x, y) ? expected.pixel(x, y) : beneath.pixel(x, y))
                    << x << "," << y;
            }
        // The rectangle below is part of what the region hides: without it the region differs.
        below->setVisible(false);
        region->setVisible(false);
        above->setVisible(false);
        const QImage pictureAlone = composed();
        below->setVisible(true);
        region->setVisible(true);
        above->setVisible(true);
        EXPECT_NE(shown.pixel(45, 35), hide(pictureAlone).pixel(45, 35));
        // The rectangle above is drawn over the region, untouched.
        for (int y = 64; y < 96; ++y)
            for (int x = 94; x < 126; ++x)
                ASSERT_EQ(shown.pixel(x, y), aboveFill) << x << "," << y;
    }
}

TEST_F(HiddenRegionTest, EveryPartOfTheScreenShowsTheSameRegionAtEveryZoom)
{
    PictureIO::saveJpeg(path(QStringLiteral("a.jpg")), noise(320, 240));
    open(path(QStringLiteral("a.jpg")));
    place("SpBtn_ClosedBox", QRectF(50, 40, 60, 50)); // an object beneath the regions
    place("SpBtn_PixelateRegion", QRectF(37, 29, 150, 110));
    Layer* blurred = place("SpBtn_BlurRegion", QRectF(200, 120, 90, 80));
    regionOf(blurred).FBlurRadius = 24;
    window->objects().SelectObjectLayer(nullptr);
    LayeredView* view = window->view();
    for (const double scale : {0.25, 2.0 / 3, 1.0, 4.0}) {
        SCOPED_TRACE(scale);
        view->setScale(scale);
        const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(whole.size(), view->size());
        // Parts that cut through blocks and the blur's reach, as scrolling and dragging expose them.
        const auto at = [&](double x, double y) { return QPoint(int(x * scale), int(y * scale)); };
        for (const QRect part : {QRect(at(40, 31), QSize(7, 5)), QRect(at(100, 90), QSize(23, 41)),
                                 QRect(at(230, 150), QSize(9, 13)), QRect(at(180, 20), QSize(60, 200))}) {
            const QRect inView = part & view->rect();
            const QImage piece = view->grab(inView).toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(piece.size(), inView.size());
            // The rectangle's antialiased edge may differ by a shade between parts, as it does without a region.
            EXPECT_LE(largestDifference(piece, whole.copy(inView), piece.rect()), 3) << part.x() << "," << part.y();
        }
        if (scale == 4.0) {
            // Enlarged, each picture block is a screen block: the screen shows the merge's blocks.
            const QImage merged = composed();
            int largest = 0;
            for (int y = 30; y < 138; ++y)
                for (int x = 38; x < 186; ++x) {
                    const QRgb screen = whole.pixel(x * 4 + 1, y * 4 + 1), picture = merged.pixel(x, y);
                    for (int shift : {0, 8, 16})
                        largest = std::max(largest, std::abs(int((screen >> shift) & 0xFF) - int((picture >> shift) & 0xFF)));
                }
            EXPECT_LE(largest, 1) << "a block cut by the picture's edge may round the other way";
        }
    }
}

TEST_F(HiddenRegionTest, TheSavedFileKeepsNothingOfWhatWasHidden)
{
    // The same photo twice, once with fine detail and once flat in the detail's average
    // grey; each carries the old picture in its metadata: an EXIF thumbnail and an XMP one.
    const QByteArray redThumbnail = PictureIO::encodeJpeg(testpics::filled(160, 120, 0xFFFF0000));
    const auto withOldPictures = [&](Exiv2::Image& image) {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Camera";
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(redThumbnail.constData()),
                                                long(redThumbnail.size()));
        image.setExifData(exif);
        image.xmpData()["Xmp.dc.title"] = "Harbour";
        Exiv2::XmpTextValue list;
        list.setXmpArrayType(Exiv2::XmpValue::xaAlt);
        image.xmpData().add(Exiv2::XmpKey("Xmp.xmp.Thumbnails"), &list);
        image.xmpData()["Xmp.xmp.Thumbnails[1]/xmpGImg:format"] = "JPEG";
        image.xmpData()["Xmp.xmp.Thumbnails[1]/xmpGImg:image"] = redThumbnail.toBase64().toStdString();
    };
    const QRect hidden(32, 32, 192, 128); // whole blocks of 8, 16 and 64 from the grid's origin
    for (const THiddenRegionStyle style : {hsPixelate, hsBlur}) {
        SCOPED_TRACE(style == hsBlur ? "blur" : "pixelate");
        QImage saved[2];
        QByteArray thumbnails[2];
        for (int flat = 0; flat < 2; ++flat) {
            const QString file = path(QStringLiteral("photo%1%2.jpg").arg(int(style)).arg(flat));
            writePhoto(file, flat ? testpics::filled(320, 240, Between) : checkerboard(320, 240), withOldPictures);
            open(file);
            Layer* region = place(style == hsBlur ? "SpBtn_BlurRegion" : "SpBtn_PixelateRegion", QRectF(hidden));
            (style == hsBlur ? regionOf(region).FBlurRadius : regionOf(region).FBlockSize) = 16;
            click("btnApply");
            ASSERT_FALSE(applyEnabled()) << boxTexts().join(u'\n').toStdString();
            saved[flat] = PictureIO::loadJpeg(file).picture.convertToFormat(QImage::Format_RGB32);
            const std::unique_ptr<Exiv2::Image> after = readPhoto(file);
            const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(after->exifData()).copy();
            thumbnails[flat] = QByteArray(reinterpret_cast<const char*>(thumbnail.pData_), qsizetype(thumbnail.size_));
            // Other metadata stays; no picture of the old one does.
            EXPECT_EQ(exifValue(*after, "Exif.Image.Make"), "Camera");
            EXPECT_EQ(xmpValue(*after, "Xmp.dc.title"), "lang=\"x-default\" Harbour");
            for (const Exiv2::Xmpdatum& d : after->xmpData())
                EXPECT_EQ(d.key().find("Thumbnails"), std::string::npos) << d.key();
            window.reset();
        }
        // Inside the region (beyond JPEG's ringing at its edge) the detailed photo saves as the flat one.
        EXPECT_LE(largestDifference(saved[0], saved[1], hidden.adjusted(8, 8, -8, -8)), 6);
        // The EXIF thumbnails are made from the saved pictures: no red, and the region as flat as the flat photo's.
        for (const QByteArray& t : thumbnails)
            ASSERT_FALSE(t.isEmpty());
        const QImage thumbnail = QImage::fromData(thumbnails[0]).convertToFormat(QImage::Format_RGB32);
        const QImage flatThumbnail = QImage::fromData(thumbnails[1]).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(thumbnail.size(), QSize(160, 120));
        EXPECT_LT(qRed(thumbnail.pixel(80, 60)), 160);
        EXPECT_LE(largestDifference(thumbnail, flatThumbnail, QRect(20, 20, 88, 56)), 8);
    }

    // Without a region, a save keeps the XMP thumbnail as before.
    const QString plain = path(QStringLiteral("plain.jpg"));
    writePhoto(plain, checkerboard(320, 240), withOldPictures);
    open(plain);
    click("SpBtn_ClosedBox");
    click("btnApply");
    EXPECT_FALSE(xmpValue(*readPhoto(plain), "Xmp.xmp.Thumbnails[1]/xmpGImg:image").empty());
}

TEST_F(HiddenRegionTest, StyleStrengthAndSizeOfTheNextRegionSurviveARestart)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 400, 300));
    auto* blocks = control<QComboBox>("cmbHiddenRegionBlockSize");
    auto* radius = control<QComboBox>("cmbHiddenRegionBlurRadius");
    blocks->setCurrentIndex(blocks->findText(QStringLiteral("24")));
    radius->setCurrentIndex(radius->findText(QStringLiteral("40")));
    click("SpBtn_BlurRegion");
    window->objects().selectedLayer()->setLocation(QRectF(10, 10, 120, 70));
    window->view()->repaint(); // the painter notes the size for the next region
    answers.push_back(msg::No); // the region is not kept
    window->close();
    window.reset();

    {
        Registry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\HiddenRegions"), false);
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("Style")), int(hsBlur));
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("BlockSize")), 24);
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("BlurRadius")), 40);
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("DimW")), 120);
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("DimH")), 70);
    }
    open(writeJpeg(QStringLiteral("b.jpg"), 400, 300));
    EXPECT_EQ(control<QComboBox>("cmbHiddenRegionStyle")->currentText(), QStringLiteral("Blur"));
    EXPECT_EQ(control<QComboBox>("cmbHiddenRegionBlockSize")->currentText(), QStringLiteral("24"));
    EXPECT_EQ(control<QComboBox>("cmbHiddenRegionBlurRadius")->currentText(), QStringLiteral("40"));
    click("SpBtn_PixelateRegion");
    const TImageHiddenRegion& made = regionOf(window->objects().selectedLayer());
    EXPECT_EQ(made.FStyle, hsPixelate) << "the button says the style";
    EXPECT_EQ(made.FBlockSize, 24);
    EXPECT_EQ(made.FBlurRadius, 40);
    EXPECT_EQ(window->objects().selectedLayer()->location().size(), QSizeF(120, 70));
}

TEST_F(HiddenRegionTest, UndoPutsBackThePlaceAndTheStrength)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 400, 300));
    click("SpBtn_PixelateRegion");
    Layer* region = window->objects().selectedLayer();
    const QRectF placed = region->location();
    const QPoint centre = placed.center().toPoint();
    drag(window->view(), centre, centre + QPoint(40, 30));
    ASSERT_EQ(window->objects().selectedLayer()->location(), placed.translated(40, 30));

    auto* blocks = control<QComboBox>("cmbHiddenRegionBlockSize");
    const int index = blocks->findText(QStringLiteral("48"));
    blocks->setCurrentIndex(index);
    Q_EMIT blocks->activated(index);
    ASSERT_EQ(regionOf(window->objects().selectedLayer()).FBlockSize, 48);

    menu("mnuUndo");
    EXPECT_EQ(regionOf(window->view()->layers().at(0)).FBlockSize, 16);
    EXPECT_EQ(window->view()->layers().at(0)->location(), placed.translated(40, 30));
    menu("mnuUndo");
    EXPECT_EQ(window->view()->layers().at(0)->location(), placed);
    EXPECT_EQ(window->objects().imageObjects().Items(0)->FKind, okHiddenRegion);
    menu("mnuRedo");
    menu("mnuRedo");
    EXPECT_EQ(regionOf(window->view()->layers().at(0)).FBlockSize, 48);
}
