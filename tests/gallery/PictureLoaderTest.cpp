// Gallery listing, picture loading by extension and content, thumbnails and the
// image a picture object's layer shows.
#include "PhotoFixtures.h"
#include "TestPictures.h"
#include "app/Common.h"
#include "gallery/GalleryFiles.h"
#include "gallery/PictureLoader.h"
#include "platform/LumacetError.h"
#include "platform/PictureIO.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ASSERT_ macros in a void helper return only from the helper, so a failed write stops here while
// the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Encodes the picture as PNG in memory, giving bytes that can be written under any name, including
// misleading ones.
QByteArray pngBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(GalleryFiles, ListsPictureFilesOnly)
{
    QTemporaryDir dir;
    // The names cover extensions in mixed case, a hidden file with a picture extension, an
    // extension only inside the name, no extension and non-picture types. Every file holds the
    // same "x", so the listing can go by name alone.
    for (const char* name : {"a.jpg", "b.PNG", "c.JpEg", "d.bmp", "notes.txt", ".hidden.png", "movie.avi", "noext",
                             "archive.png.zip"})
        writeBytes(dir.filePath(QString::fromLatin1(name)), "x");
    // A folder named like a picture must not be listed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    QStringList listed = ListGalleryFiles(dir.path());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a.jpg", "b.PNG", "c.JpEg", "d.bmp"}));

    // A missing folder and an empty one both give an empty list.
    EXPECT_TRUE(ListGalleryFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
    QTemporaryDir empty;
    EXPECT_TRUE(ListGalleryFiles(empty.path()).isEmpty());
}

TEST(GalleryFiles, ListsByNameWithoutRegardToCase)
{
    QTemporaryDir dir;
    // Made in an order no sort gives; the directory's own order is a hash.
    for (const char* name : {"Warning.png", "tick.png", "Number1.png", "cross.PNG", "Question.png", "b.png", "B.png",
                             "number10.png"})
        writeBytes(dir.filePath(QString::fromLatin1(name)), "x");
    // Compared without regard to case, cross < Number1 < number10 < Question < tick < Warning;
    // B.png and b.png are equal that way, and the expected list puts B.png first.
    EXPECT_EQ(ListGalleryFiles(dir.path()), (QStringList{"B.png", "b.png", "cross.PNG", "Number1.png", "number10.png",
                                                         "Question.png", "tick.png", "Warning.png"}));
}

TEST(GalleryFiles, FolderBesideTheExecutableUnlessOverridden)
{
    // AppFolder is global; it is saved and put back so later tests see it unchanged, and EXPECT_
    // failures do not skip the restore.
    const QString saved = AppFolder;
    AppFolder = QStringLiteral("/opt/lumacet/");
    // The folder is AppFolder with ImageObjects appended; AppFolder already carries its trailing
    // slash.
    EXPECT_EQ(GalleryFolder(), QStringLiteral("/opt/lumacet/ImageObjects"));
    SetGalleryFolderOverride(QStringLiteral("/tmp/elsewhere"));
    EXPECT_EQ(GalleryFolder(), QStringLiteral("/tmp/elsewhere"));
    // An empty override clears it, and the folder beside AppFolder returns.
    SetGalleryFolderOverride(QString());
    EXPECT_EQ(GalleryFolder(), QStringLiteral("/opt/lumacet/ImageObjects"));
    AppFolder = saved;
}

TEST(PictureLoader, FormatByExtensionAndByContent)
{
    const struct {
        const char* name;
        PictureFormat format;
    } names[] = {{"x.JPG", PictureFormat::Jpeg}, {"x.jpeg", PictureFormat::Jpeg}, {"x.Png", PictureFormat::Png},
                 {"x.bmp", PictureFormat::Bmp},  {"x.gif.txt", PictureFormat::Unknown}, {"png", PictureFormat::Unknown}};
    // Judged by the last extension, in any case: "x.gif.txt" is Unknown, and "png" without a dot
    // has no extension at all.
    for (const auto& c : names)
        EXPECT_EQ(FormatFromExtension(QString::fromLatin1(c.name)), c.format) << c.name;

    // By content, "BM" followed by 14 more bytes is taken as BMP while "BM" alone is Unknown; a
    // GIF header and empty bytes are Unknown too.
    const struct {
        QByteArray head;
        PictureFormat format;
    } heads[] = {{QByteArray("\xFF\xD8\xFF\xE0", 4), PictureFormat::Jpeg},
                 {QByteArray("\x89PNG\r\n\x1A\n", 8), PictureFormat::Png},
                 {QByteArray("BM") + QByteArray(14, '\0'), PictureFormat::Bmp},
                 {QByteArray("BM"), PictureFormat::Unknown},
                 {QByteArray("GIF89a"), PictureFormat::Unknown},
                 {QByteArray(), PictureFormat::Unknown}};
    for (const auto& c : heads)
        EXPECT_EQ(FormatFromContent(c.head), c.format) << c.head.toHex().toStdString();
}

TEST(PictureLoader, ReadsEachFormatAndMislabelledFiles)
{
    QTemporaryDir dir;
    // Pixel 3, 2 is fully transparent and 4, 2 half so; both alpha values are checked exactly
    // after loading.
    QImage withAlpha = testpics::gradient(7, 5, QImage::Format_ARGB32);
    withAlpha.setPixel(3, 2, qRgba(10, 20, 30, 0));
    withAlpha.setPixel(4, 2, qRgba(10, 20, 30, 128));
    const QImage opaque = testpics::gradient(9, 4);
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    PictureIO::saveJpeg(jpeg, opaque);
    QFile jpegFile(jpeg);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = jpegFile.readAll();

    // Misnamed files are read by their content, and a file without an extension is read the same
    // way.
    const struct {
        const char* name;
        QByteArray bytes;
        QImage expected; // null: compare with the JPEG decoder's own result
        QImage::Format format;
    } cases[] = {
        {"alpha.png", pngBytes(withAlpha), withAlpha, QImage::Format_ARGB32},
        {"opaque.PNG", pngBytes(opaque), opaque, QImage::Format_RGB32},
        {"png-named.jpg", pngBytes(opaque), opaque, QImage::Format_RGB32},
        {"jpeg-named.png", jpegBytes, QImage(), QImage::Format_RGB32},
        {"jpeg-without-extension", jpegBytes, QImage(), QImage::Format_RGB32},
    };
    // JPEG is lossy, so JPEG cases are compared with the JPEG decoder's own result for the same
    // bytes rather than with the source picture.
    const QImage decodedJpeg = PictureIO::loadJpeg(jpeg).picture;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, c.bytes);
        const QImage loaded = LoadGalleryPicture(path);
        EXPECT_EQ(loaded.format(), c.format) << c.name;
        const QImage& expected = c.expected.isNull() ? decodedJpeg : c.expected;
        EXPECT_TRUE(testpics::samePixels(loaded, expected)) << c.name;
        if (c.format == QImage::Format_ARGB32) {
            EXPECT_EQ(qAlpha(loaded.pixel(3, 2)), 0);
            EXPECT_EQ(qAlpha(loaded.pixel(4, 2)), 128);
        }
    }
}

TEST(PictureLoader, UnreadableFilesAreErrorsNamingTheFile)
{
    QTemporaryDir dir;
    const QByteArray png = pngBytes(testpics::gradient(40, 40));
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        // A 2 x 2 RGB888 BMP is small enough that cutting 8 bytes removes pixel rows, and keeping
        // the first 54 bytes leaves the headers with no pixels.
        testpics::gradient(2, 2).convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.png", "this is no picture at all"},
        {"cut.png", png.left(png.size() / 2)},
        {"empty.jpg", QByteArray()},
        {"junk.jpg", QByteArray(64, 'j')},
        {"bad.bmp", QByteArray("BM") + QByteArray(40, '\xFF')},
        // An info header of 11 bytes, which the reader would take for the old 12-byte one.
        {"odd-header.bmp", QByteArray::fromBase64("Qk1aAAD/AAAAAD4AAAALAAAAAAeZAAEAAQAAKwAAHAAApQAAAABgvgDQvsG+")},
        {"unknown", QByteArray("GIF89a")},
        // Rows promised by the header but missing from the file would show whatever memory held.
        {"cut.bmp", bmp.left(bmp.size() - 8)},
        {"cut-to-header.bmp", bmp.left(54)},
    };
    // Every case must throw a LumacetError whose message contains the full path; an exception of
    // another type escapes and fails the test.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, c.bytes);
        try {
            LoadGalleryPicture(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const LumacetError& e) {
            EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
        }
    }
    // A file that does not exist throws the same error type.
    EXPECT_THROW(LoadGalleryPicture(dir.filePath(QStringLiteral("missing.png"))), LumacetError);
}

TEST(PictureLoader, JpegThumbnailsAreDecodedOnlyAsLargeAsTheCellNeeds)
{
    QTemporaryDir dir;
    const struct {
        QSize picture, decoded;
    } cases[] = {{{1600, 1200}, {200, 150}}, {{700, 500}, {175, 125}}, {{500, 700}, {125, 175}},
                 {{150, 80}, {150, 80}}, {{80, 60}, {80, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        // A smooth ramp: the reduced decode and the whole one then agree within a few levels.
        QImage picture(c.picture, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(255 * x / picture.width(), 255 * y / picture.height(), 128));
        const QByteArray bytes = PictureIO::encodeJpeg(picture);
        PictureIO::Limits reduced;
        reduced.coverSide = 100;
        EXPECT_EQ(PictureIO::decodeJpeg(bytes, QStringLiteral("x.jpg"), reduced).picture.size(), c.decoded);

        const QString path = dir.filePath(QStringLiteral("x.jpg"));
        writeBytes(path, bytes);
        const QImage thumbnail = LoadGalleryThumbnail(path, 100);
        const QImage fromWhole = MakeThumbnail(PictureIO::decodeJpeg(bytes, path).picture, 100);
        ASSERT_EQ(thumbnail.size(), fromWhole.size());
        // A thumbnail made from the reduced decode must match one made from the whole decode in
        // size and within 12 levels.
        EXPECT_TRUE(testpics::samePixels(thumbnail, fromWhole, 12));
    }
}

TEST(PictureLoader, ThumbnailsFitTheCell)
{
    const struct {
        QSize picture, thumbnail;
    } cases[] = {{{400, 200}, {100, 50}}, {{200, 400}, {50, 100}}, {{48, 32}, {48, 32}}, {{100, 100}, {100, 100}},
                 {{1000, 3}, {100, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeThumbnail(testpics::filled(c.picture.width(), c.picture.height(), 0xFF336699), 100).size(),
                  c.thumbnail)
            << c.picture.width() << "x" << c.picture.height();
    // A null picture gives a null thumbnail.
    EXPECT_TRUE(MakeThumbnail(QImage(), 100).isNull());
}

TEST(PictureLoader, LayerImageLeavesOutTheTransparentColourOnly)
{
    QImage picture(6, 1, QImage::Format_ARGB32);
    // Only exact opaque white is taken out; one step off in red or blue stays. Pixel 3 has alpha 0
    // and stays hidden, while the half-transparent pixel 4 comes out fully opaque with its colour
    // kept.
    const QRgb pixels[] = {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFEFFFF, 0x00123456, 0x80123456, 0xFF000000};
    const bool shown[] = {false, true, true, false, true, true};
    for (int x = 0; x < 6; ++x)
        picture.setPixel(x, 0, pixels[x]);
    const QImage layer = PictureLayerImage(picture, clWhite);
    ASSERT_EQ(layer.format(), QImage::Format_ARGB32);
    for (int x = 0; x < 6; ++x) {
        const QRgb p = layer.pixel(x, 0);
        EXPECT_EQ(qAlpha(p), shown[x] ? 255 : 0) << "pixel " << x;
        if (shown[x]) {
            EXPECT_EQ(p & 0xFFFFFF, pixels[x] & 0xFFFFFF) << "pixel " << x;
        }
    }
    // Another key leaves white in and takes its own colour out.
    const QImage black = PictureLayerImage(picture, clBlack);
    // With black as the key, the white pixel shows and the black one is hidden.
    EXPECT_EQ(qAlpha(black.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(black.pixel(5, 0)), 0);
}

TEST(PictureLoader, AJpegShowsTheThumbnailItsCameraStoredWhenThatWillDo)
{
    QTemporaryDir dir;
    // The photo and the stored thumbnail differ in colour, so the centre pixel shows which one the
    // thumbnail came from.
    const QRgb photoColour = 0xFF2040C0, storedColour = 0xFFE02020;
    const QByteArray garbage("\xFF\xD8\xFF\xDB not a thumbnail at all");
    // The stored thumbnail is used when its aspect matches the cell within a pixel and it is no
    // smaller than the cell: 1200 x 800 gives a 100 x 66 cell, which 160 x 107 matches. A 160 x
    // 120 thumbnail for the same photo, or an 80 x 60 one for a 100 x 75 cell, is not used; a 90 x
    // 60 photo keeps its size.
    const struct {
        const char* name;
        QSize photo, stored; // stored: none when empty
        bool storedBytesAreGarbage;
        bool usesStored;
        QSize cell;
    } cases[] = {
        {"four by three", {1200, 900}, {160, 120}, false, true, {100, 75}},
        {"within a pixel", {1200, 800}, {160, 107}, false, true, {100, 66}},
        {"bands around a wider picture", {1200, 800}, {160, 120}, false, false, {100, 66}},
        {"smaller than the cell", {1200, 900}, {80, 60}, false, false, {100, 75}},
        {"none stored", {1200, 900}, {}, false, false, {100, 75}},
        {"stored bytes that do not decode", {1200, 900}, {160, 120}, true, false, {100, 75}},
        {"a small picture keeps its size", {90, 60}, {90, 60}, false, true, {90, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        // writePhoto writes the flat photo and lets the lambda add EXIF: a Make tag, then either
        // the undecodable bytes or a stored picture as the thumbnail.
        photofix::writePhoto(path, testpics::filled(c.photo.width(), c.photo.height(), photoColour), [&](Exiv2::Image& image) {
            image.exifData()["Exif.Image.Make"] = std::string("Camera");
            if (c.storedBytesAreGarbage)
                Exiv2::ExifThumb(image.exifData())
                    .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(garbage.constData()), long(garbage.size()));
            else if (!c.stored.isEmpty())
                photofix::setThumbnail(image, testpics::filled(c.stored.width(), c.stored.height(), storedColour));
        });
        const QImage thumbnail = LoadGalleryThumbnail(path, 100);
        ASSERT_EQ(thumbnail.size(), c.cell);
        const QRgb centre = thumbnail.pixel(c.cell.width() / 2, c.cell.height() / 2);
        EXPECT_TRUE(testpics::samePixels(testpics::filled(1, 1, centre),
                                         testpics::filled(1, 1, c.usesStored ? storedColour : photoColour), 8));
    }
    // A beginning cut before the frame header says nothing of the picture's size.
    const QByteArray whole = photofix::bytesOf(dir.filePath(QStringLiteral("photo.jpg")));
    // The whole file carries a stored thumbnail that will do at 100.
    EXPECT_FALSE(EmbeddedThumbnail(whole, 100).isNull());
    // Each cut, down to no bytes at all, must give a null image rather than throw.
    for (const qsizetype cut : {0, 2, 20, 200})
        EXPECT_TRUE(EmbeddedThumbnail(whole.left(cut), 100).isNull()) << cut;
}
