// Photographs stand upright when opened and keep their metadata through every
// save, through the real main window; fixtures are written with Exiv2.
#include "PhotoFixtures.h"
#include "app/MainWindowFixture.h"

#include <QAction>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace photofix;

namespace {

constexpr int Cell = 16; // whole blocks of the encoder, so colours survive the JPEG round trip

// Cells of clearly different colours, none repeated: any turn or mirror shows.
QImage cells(int columns, int rows)
{
    static const QRgb colours[] = {0xFFE02020, 0xFF20C020, 0xFF2040E0, 0xFFF0F020, 0xFF202020, 0xFFF0F0F0,
                                   0xFF20E0E0, 0xFFE020E0, 0xFF808080, 0xFFF08020, 0xFF204020, 0xFF8020A0};
    QImage p(columns * Cell, rows * Cell, QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.setPixel(x, y, colours[(y / Cell * columns + x / Cell) % 12]);
    return p;
}

// Cells with fine noise on top, so that the picture and its thumbnail take many bytes as JPEG.
QImage noisyCells(int columns, int rows)
{
    QImage p = cells(columns, rows);
    uint32_t noise = 7;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 29) - 4;
            const QRgb c = p.pixel(x, y);
            p.setPixel(x, y, qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) - n, 0, 255),
                                  std::clamp(qBlue(c) + n, 0, 255)));
        }
    return p;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Same size, and the same colour in the middle of every cell.
testing::AssertionResult sameCells(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", want "
                                           << want.width() << "x" << want.height();
    for (int y = Cell / 2; y < want.height(); y += Cell)
        for (int x = Cell / 2; x < want.width(); x += Cell)
            if (!near(got.pixel(x, y), want.pixel(x, y), 24))
                return testing::AssertionFailure() << "cell at (" << x << ", " << y << ") is " << std::hex
                                                   << got.pixel(x, y) << ", want " << want.pixel(x, y);
    return testing::AssertionSuccess();
}

// Where the stored picture keeps the upright pixel (x, y), as the EXIF tag
// defines it by where the stored first row and column belong.
QPoint storedAt(int orientation, int x, int y, int w, int h)
{
    switch (orientation) {
    case 2: return {w - 1 - x, y};         // first column on the right
    case 3: return {w - 1 - x, h - 1 - y}; // first row at the bottom, first column on the right
    case 4: return {x, h - 1 - y};         // first row at the bottom
    case 5: return {y, x};                 // first row on the left, first column at the top
    case 6: return {y, w - 1 - x};         // first row on the right, first column at the top
    case 7: return {h - 1 - y, w - 1 - x}; // first row on the right, first column at the bottom
    case 8: return {h - 1 - y, x};         // first row on the left, first column at the bottom
    default: return {x, y};
    }
}

// The picture a camera stores for the upright one with that orientation.
QImage storedFor(const QImage& upright, int orientation)
{
    const int w = upright.width(), h = upright.height();
    QImage s = orientation >= 5 ? QImage(h, w, QImage::Format_RGB32) : QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.setPixel(storedAt(orientation, x, y, w, h), upright.pixel(x, y));
    return s;
}

void setOrientation(Exiv2::Image& image, int value) { image.exifData()["Exif.Image.Orientation"] = uint16_t(value); }

// An EXIF block whose first directory lies far past its end.
QByteArray damagedExif()
{
    return QByteArray("Exif\0\0II*\0\xF0\xFF\xFF\x0F\x01\x00\x12\x01\x03\x00", 20) + QByteArray(10, '\x55');
}

QAction* action(TfrmLumacet_Main& w, const char* name) { return w.findChild<QAction*>(QLatin1String(name)); }

} // namespace

TEST_F(MainWindowTest, EveryOrientationOpensUprightAndBadOnesAsStored)
{
    const QImage upright = cells(3, 2);
    const QImage lying = storedFor(upright, 6);
    struct Case {
        const char* what;
        QImage stored;
        std::function<void(Exiv2::Image&)> exif; // none: no metadata
        QByteArray rawSegment;                    // put in as it is
        QImage expected;
    };
    std::vector<Case> cases;
    for (int o = 1; o <= 8; ++o)
        cases.push_back({"orientation", storedFor(upright, o), [o](Exiv2::Image& i) { setOrientation(i, o); }, {},
                         upright});
    cases.push_back({"orientation 0", lying, [](Exiv2::Image& i) { setOrientation(i, 0); }, {}, lying});
    cases.push_back({"orientation 9", lying, [](Exiv2::Image& i) { setOrientation(i, 9); }, {}, lying});
    cases.push_back({"orientation as text", lying,
                     [](Exiv2::Image& i) {
                         const Exiv2::AsciiValue six("6");
                         i.exifData()["Exif.Image.Orientation"].setValue(&six);
                     },
                     {}, lying});
    cases.push_back({"no metadata", lying, {}, {}, lying});
    cases.push_back({"damaged EXIF", lying, {}, damagedExif(), lying});

    open();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " (case " << ++n << ")");
        const QString file = path(QStringLiteral("photo%1.jpg").arg(n));
        writePhoto(file, c.stored, c.exif);
        if (!c.rawSegment.isEmpty())
            writeBytes(file, withSegment(bytesOf(file), 0xE1, c.rawSegment));
        ASSERT_TRUE(window->document().LoadImageFile(file));
        EXPECT_TRUE(sameCells(window->document().workBitmap(), c.expected));
        EXPECT_TRUE(sameCells(window->view()->bitmap(), c.expected));
        EXPECT_EQ(control<QLineEdit>("Edit_ImageWidth")->text(), QString::number(c.expected.width()));
        EXPECT_EQ(control<QLineEdit>("Edit_ImageHeight")->text(), QString::number(c.expected.height()));
    }
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(MainWindowTest, MetadataSurvivesApplySaveAndSaveAsUpdatedForThePicture)
{
    const QImage stored = cells(4, 3); // taken with the phone held sideways
    const QByteArray profile = fakeProfile(150'000);
    const auto camera = [&](Exiv2::Image& image) {
        Exiv2::ExifData& exif = image.exifData();
        exif["Exif.Image.Make"] = std::string("Lumacet Test Camera");
        exif["Exif.Image.Model"] = std::string("LT-1");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:17 10:20:30");
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
        exif["Exif.GPSInfo.GPSLatitude"] = std::string("54/1 19/1 1234/100");
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string("E");
        exif["Exif.GPSInfo.GPSLongitude"] = std::string("10/1 8/1 0/1");
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(stored.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(stored.height());
        setThumbnail(image, stored.scaled(stored.size() / 4));
        image.xmpData()["Xmp.tiff.Orientation"] = "6";
        image.xmpData()["Xmp.exif.PixelXDimension"] = std::to_string(stored.width());
        image.xmpData()["Xmp.xmp.Label"] = "Harbour";
        image.iptcData()["Iptc.Application2.Keywords"] = "pier";
        image.iptcData()["Iptc.Application2.City"] = "Kiel";
        setProfile(image, profile);
        image.setComment("Taken from the pier");
    };
    const char* kept[] = {"Exif.Image.Make",
                          "Exif.Image.Model",
                          "Exif.Photo.DateTimeOriginal",
                          "Exif.GPSInfo.GPSLatitudeRef",
                          "Exif.GPSInfo.GPSLatitude",
                          "Exif.GPSInfo.GPSLongitudeRef",
                          "Exif.GPSInfo.GPSLongitude"};

    for (const char* how : {"Apply", "Save", "Save As"}) {
        SCOPED_TRACE(how);
        const QString file = path(QStringLiteral("%1.jpg").arg(QLatin1String(how)));
        writePhoto(file, stored, camera);
        QByteArray scanned = bytesOf(file); // and a print resolution of 300 dpi in its JFIF header
        ASSERT_EQ(scanned.mid(6, 5), QByteArray("JFIF\0", 5));
        scanned.replace(13, 5, QByteArray("\x01\x01\x2C\x01\x2C", 5));
        writeBytes(file, scanned);
        const QByteArray original = bytesOf(file);
        const auto before = readPhoto(file);

        open(file);
        click("btnRotateRight"); // a quarter turn in the editor on top of the one from the tag
        const QImage shown = window->document().workBitmap();
        QString target = file;
        if (QLatin1String(how) == QLatin1String("Apply")) {
            click("btnApply");
        } else if (QLatin1String(how) == QLatin1String("Save")) {
            action(*window, "mnuSave")->trigger();
        } else {
            target = path(QStringLiteral("copy.jpg"));
            SetFileDialogScript([&](bool, const QString&) { return target; });
            action(*window, "mnuSaveAs")->trigger();
        }
        ASSERT_FALSE(applyEnabled());
        ASSERT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

        const QByteArray saved = bytesOf(target);
        const auto after = readPhoto(target);
        // A viewer that ignores the tag and one that follows it both show the editor's picture.
        EXPECT_TRUE(sameCells(PictureIO::loadJpeg(target).picture, shown));
        EXPECT_EQ(exifValue(*after, "Exif.Image.Orientation"), "1");
        EXPECT_EQ(exifValue(*after, "Exif.Photo.PixelXDimension"), std::to_string(shown.width()));
        EXPECT_EQ(exifValue(*after, "Exif.Photo.PixelYDimension"), std::to_string(shown.height()));
        for (const char* key : kept) {
            EXPECT_FALSE(exifValue(*before, key).empty()) << key;
            EXPECT_EQ(exifValue(*after, key), exifValue(*before, key)) << key;
        }
        EXPECT_TRUE(sameCells(thumbnailOf(*after), shown)) << "the thumbnail shows the saved picture";
        EXPECT_EQ(exifValue(*after, "Exif.Thumbnail.XResolution"), "72/1");
        EXPECT_EQ(saved.mid(6, 12), original.mid(6, 12)) << "JFIF with the print resolution";

        EXPECT_EQ(xmpValue(*after, "Xmp.tiff.Orientation"), "1");
        EXPECT_EQ(xmpValue(*after, "Xmp.exif.PixelXDimension"), std::to_string(shown.width()));
        EXPECT_EQ(xmpValue(*after, "Xmp.xmp.Label"), "Harbour");
        EXPECT_EQ(after->iptcData().size(), before->iptcData().size());
        for (const char* key : {"Iptc.Application2.Keywords", "Iptc.Application2.City"})
            EXPECT_EQ((valueOf<Exiv2::IptcData, Exiv2::IptcKey>(after->iptcData(), key)),
                      (valueOf<Exiv2::IptcData, Exiv2::IptcKey>(before->iptcData(), key)));

        const auto profileChunks = segmentsWith(original, 0xE2);
        EXPECT_GE(profileChunks.size(), 3u);
        EXPECT_EQ(segmentsWith(saved, 0xE2), profileChunks);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after->iccProfile()->pData_), int(after->iccProfile()->size_)),
                  profile);
        EXPECT_EQ(segmentsWith(saved, 0xFE), segmentsWith(original, 0xFE));
        EXPECT_EQ(after->comment(), "Taken from the pier");

        // Opened again, the saved file is not turned a second time.
        ASSERT_TRUE(window->document().LoadImageFile(target));
        EXPECT_TRUE(sameCells(window->document().workBitmap(), shown));
    }
}

TEST_F(MainWindowTest, BadOrOversizedMetadataNeverBlocksOpeningOrSaving)
{
    const std::string longComment = "charset=Ascii " + std::string(63'000, 'w');
    struct Case {
        const char* what;
        QImage stored;
        std::function<void(Exiv2::Image&)> exif;
        QByteArray rawSegment; // APP1 put in as it is
        std::function<void(Exiv2::Image& before, Exiv2::Image& saved, const QByteArray& bytes)> check;
    };
    const auto noMore = [](Exiv2::Image&, Exiv2::Image&, const QByteArray&) {};
    const auto upright = [](Exiv2::Image&, Exiv2::Image& s, const QByteArray&) {
        EXPECT_EQ(exifValue(s, "Exif.Image.Orientation"), "1");
    };
    const Case cases[] = {
        {"damaged EXIF", cells(4, 3), {}, damagedExif(), noMore},
        {"orientation 0", cells(4, 3), [](Exiv2::Image& i) { setOrientation(i, 0); }, {}, upright},
        {"orientation 9", cells(4, 3), [](Exiv2::Image& i) { setOrientation(i, 9); }, {}, upright},
        // With a new thumbnail of this noisy picture the block would not fit in its segment.
        {"EXIF block above 60 KB with a thumbnail", noisyCells(10, 8),
         [&](Exiv2::Image& i) {
             i.exifData()["Exif.Image.Make"] = std::string("Lumacet Test Camera");
             i.exifData()["Exif.Photo.UserComment"] = longComment;
             setThumbnail(i, QImage(8, 6, QImage::Format_RGB32));
         },
         {},
         [&](Exiv2::Image& b, Exiv2::Image& s, const QByteArray& bytes) {
             EXPECT_GT(exifValue(b, "Exif.Photo.UserComment").size(), 60'000u);
             for (const char* key : {"Exif.Image.Make", "Exif.Photo.UserComment"})
                 EXPECT_TRUE(exifValue(s, key) == exifValue(b, key)) << key << " lost or changed";
             EXPECT_EQ(exifValue(s, "Exif.Image.Orientation"), "1");
             EXPECT_GT(segmentsWith(bytes, 0xE1).at(0).payload.size(), 60'000);
             EXPECT_TRUE(thumbnailOf(s).isNull()) << "kept only by leaving the thumbnail out";
         }},
        {"unreadable XMP", cells(4, 3), {}, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + "<x:xmpmeta><rdf:RDF",
         [](Exiv2::Image&, Exiv2::Image& s, const QByteArray&) { EXPECT_TRUE(s.xmpData().empty()); }},
        {"no metadata", cells(4, 3), {}, {},
         [](Exiv2::Image&, Exiv2::Image&, const QByteArray& bytes) {
             for (const Segment& seg : segmentsOf(bytes)) // JFIF and the picture's own tables only
                 EXPECT_LE(seg.marker, 0xE0) << std::hex << seg.marker;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("bad.jpg"));
        writePhoto(file, c.stored, c.exif);
        const auto before = readPhoto(file);
        if (!c.rawSegment.isEmpty())
            writeBytes(file, withSegment(bytesOf(file), 0xE1, c.rawSegment));
        open(file);
        EXPECT_TRUE(sameCells(window->document().workBitmap(), c.stored));
        click("btnRotateRight");
        const QImage shown = window->document().workBitmap();
        click("btnApply");
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_FALSE(applyEnabled());

        const QByteArray saved = bytesOf(file);
        segmentsOf(saved); // every segment within its length, up to the picture data
        EXPECT_TRUE(sameCells(PictureIO::loadJpeg(file).picture, shown));
        const auto after = readPhoto(file);
        const QImage thumbnail = thumbnailOf(*after);
        if (!thumbnail.isNull()) {
            EXPECT_TRUE(sameCells(thumbnail, shown));
        }
        c.check(*before, *after, saved);
        boxes.clear();
    }
}
