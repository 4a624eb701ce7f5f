// Gallery pictures for picture objects: reduced to the edited picture's size as
// they load, decoded once and shared, let go when no object holds them.
#include "TestPictures.h"
#include "gallery/GalleryPictures.h"
#include "gallery/PictureLoader.h"
#include "platform/PictureIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writePng(const QTemporaryDir& dir, const char* name, const QImage& picture)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// A smooth ramp: reduced in any way it stays within a few levels of itself.
QImage ramp(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(255 * x / width, 255 * y / height, 128));
    return picture;
}

} // namespace

TEST(GalleryPictureReduction, LargerPicturesComeToFitTheEditedPicture)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("big.jpg"));
    PictureIO::saveJpeg(jpeg, ramp(1600, 1200));
    const QString png = writePng(dir, "big.png", ramp(400, 200));
    const struct {
        const QString& path;
        QSize within, loaded;
    } cases[] = {
        {jpeg, {}, {1600, 1200}},       // no bound: as stored
        {jpeg, {2000, 2000}, {1600, 1200}}, // fits already
        {jpeg, {800, 600}, {800, 600}},   // libjpeg at 1/2 fits exactly
        {jpeg, {700, 600}, {400, 300}},   // 1/2 is too wide: 1/4
        {jpeg, {100, 50}, {66, 50}},      // even 1/8 is too large: averaged down from it
        {png, {100, 100}, {100, 50}},
        {png, {400, 200}, {400, 200}},
        {png, {399, 1000}, {399, 199}},   // the aspect kept, the height rounded down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.toStdString() << " within " << c.within.width() << "x"
                                        << c.within.height());
        bool damaged = true;
        const QImage picture = LoadGalleryPicture(c.path, &damaged, c.within);
        EXPECT_EQ(picture.size(), c.loaded);
        EXPECT_FALSE(damaged);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        // Reduced, it still shows the same picture: compare with the whole one reduced alike.
        const QImage whole = LoadGalleryPicture(c.path).scaled(c.loaded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(testpics::samePixels(picture, whole, 8));
    }
}

TEST(GalleryPictureReduction, AveragesTheAreaAndKeepsTransparency)
{
    // Black and white stripes one pixel wide average to grey; a point sample would
    // give one of them.
    QImage stripes(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            stripes.setPixel(x, y, x % 2 ? 0xFFFFFFFF : 0xFF000000);
    const QImage grey = ReducedToFit(stripes, QSize(4, 4));
    ASSERT_EQ(grey.size(), QSize(4, 4));
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(qRed(grey.pixel(x, 2)), 128, 2) << x;

    // Left half transparent, right half opaque red, in straight alpha: the transparent
    // colour (black here) must not darken the red, and the left stays transparent.
    QImage half(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            half.setPixel(x, y, x < 4 ? 0x00000000u : 0xFFFF0000u);
    const QImage reduced = ReducedToFit(half, QSize(4, 2));
    ASSERT_EQ(reduced.format(), QImage::Format_ARGB32);
    ASSERT_EQ(reduced.size(), QSize(4, 2));
    EXPECT_EQ(qAlpha(reduced.pixel(0, 0)), 0);
    EXPECT_EQ(reduced.pixel(3, 1), 0xFFFF0000u);

    EXPECT_EQ(ReducedToFit(half, QSize(8, 4)).cacheKey(), half.cacheKey()); // fits: the same picture
    EXPECT_EQ(ReducedToFit(stripes, QSize(1, 1000)).size(), QSize(1, 1));
}

TEST(GalleryPictureCache, DecodesAFileOnceAndSharesItUntilItChanges)
{
    QTemporaryDir dir;
    const QString path = writePng(dir, "stamp.png", testpics::gradient(64, 32));
    GalleryPictures pictures;
    const GalleryPictures::Picture first = pictures.load(path, QSize(640, 480));
    const GalleryPictures::Picture again = pictures.load(path, QSize(640, 480));
    EXPECT_EQ(first.image.constBits(), again.image.constBits());

    // Another edited picture size may need another reduction.
    const GalleryPictures::Picture smaller = pictures.load(path, QSize(32, 32));
    EXPECT_EQ(smaller.image.size(), QSize(32, 16));

    // The file rewritten with other content: read anew.
    writePng(dir, "stamp.png", testpics::filled(64, 33, 0xFF102030));
    const GalleryPictures::Picture changed = pictures.load(path, QSize(640, 480));
    EXPECT_EQ(changed.image.size(), QSize(64, 33));
    EXPECT_EQ(changed.image.pixel(5, 5), 0xFF102030u);
    EXPECT_EQ(first.image.size(), QSize(64, 32)); // what was given out stays as it was
}

TEST(GalleryPictureCache, LetsGoOfPicturesNoOneHolds)
{
    QTemporaryDir dir;
    const QString a = writePng(dir, "a.png", testpics::gradient(40, 30));
    const QString b = writePng(dir, "b.png", testpics::gradient(30, 40));
    GalleryPictures pictures;
    QImage held = pictures.load(a, QSize(100, 100)).image;
    pictures.load(b, QSize(100, 100)); // dropped at once by the caller
    pictures.load(b, QSize(50, 50));   // the decode lets go of b at 100 x 100, keeps a
    EXPECT_EQ(pictures.kept(), 2u);
    EXPECT_EQ(pictures.load(a, QSize(100, 100)).image.constBits(), held.constBits());
}

TEST(GalleryPictureCache, AnUnreadableFileIsAnErrorAndNothingIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1A\nnot really");
    f.close();
    GalleryPictures pictures;
    EXPECT_THROW(pictures.load(path, QSize(100, 100)), std::exception);
    EXPECT_EQ(pictures.kept(), 0u);
}
