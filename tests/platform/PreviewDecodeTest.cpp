// The quick look decodes only what the view needs of a large photo: a whole
// picture reduced by libjpeg, or a part at its size, with the pixels the whole
// decode has there. Long decodes and encodes report progress and stop when asked.
#include "platform/LumacetError.h"
#include "platform/PictureIO.h"
#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class PreviewDecode : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file;
    QImage whole; // the file's whole decode

    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("photo.jpg"));
        PictureIO::saveJpeg(file, testpics::gradient(643, 481)); // sides no block size divides
        whole = PictureIO::loadJpeg(file).picture;
    }

    PictureIO::Preview look(int denominator, QRect part = {})
    {
        return PictureIO::loadPreview(file, [&](const PictureIO::PreviewHeader& header) {
            EXPECT_EQ(header.width, 643);
            EXPECT_EQ(header.height, 481);
            return PictureIO::PreviewPlan{denominator, part};
        });
    }
};

TEST_F(PreviewDecode, AReducedLookIsLibjpegsReducedDecode)
{
    for (int d : {2, 4, 8}) {
        PictureIO::Limits reduced;
        reduced.coverSide = (643 + d - 1) / d; // makes the whole load pick the same reduction
        const PictureIO::Preview p = look(d);
        EXPECT_EQ(p.denominator, d);
        EXPECT_EQ(p.part, QRect(0, 0, 643, 481));
        EXPECT_TRUE(testpics::samePixels(p.picture, PictureIO::loadJpeg(file, reduced).picture)) << "1/" << d;
    }
}

TEST_F(PreviewDecode, APartHasThePixelsOfTheWholeDecodeThere)
{
    const QRect asked[] = {QRect(0, 0, 300, 200), QRect(37, 29, 100, 50), QRect(500, 400, 143, 81)};
    for (const QRect& part : asked) {
        const PictureIO::Preview p = look(1, part);
        ASSERT_FALSE(p.picture.isNull());
        EXPECT_TRUE(p.part.contains(part)) << "only ever widened";
        EXPECT_LT(p.part.width() * p.part.height(), 643 * 481 / 2) << "a part, not the picture";
        ASSERT_EQ(p.picture.size(), p.part.size());
        const QRect inLook = part.translated(-p.part.topLeft());
        EXPECT_TRUE(testpics::samePixels(p.picture.copy(inLook), whole.copy(part)))
            << part.x() << "," << part.y() << " in a look from " << p.part.x() << "," << p.part.y();
    }
}

TEST_F(PreviewDecode, NoLookForFilesItCannotReadOrWhenNoneIsAskedFor)
{
    EXPECT_TRUE(look(0).picture.isNull());
    EXPECT_TRUE(look(3).picture.isNull()); // libjpeg reduces by 2, 4 or 8 only
    const auto any = [](const PictureIO::PreviewHeader&) { return PictureIO::PreviewPlan{8, {}}; };
    EXPECT_TRUE(PictureIO::loadPreview(dir.filePath(QStringLiteral("missing.jpg")), any).picture.isNull());
    QFile text(dir.filePath(QStringLiteral("text.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(PictureIO::loadPreview(text.fileName(), any).picture.isNull());
}

TEST_F(PreviewDecode, LongDecodesAndEncodesReportProgressAndStopWhenAsked)
{
    std::atomic<bool> stop{false};
    std::atomic<int> permille{0};
    PictureIO::Limits limits;
    limits.progress = {&stop, &permille};
    EXPECT_TRUE(testpics::samePixels(PictureIO::loadJpeg(file, limits).picture, whole));
    EXPECT_GT(permille.load(), 900);
    permille = 0;
    PictureIO::encodeJpegFor(file, whole, 0, {&stop, &permille});
    EXPECT_GT(permille.load(), 900);

    stop = true;
    EXPECT_THROW(PictureIO::loadJpeg(file, limits), PictureIO::Stopped);
    EXPECT_THROW(PictureIO::encodeJpegFor(file, whole, 0, {&stop, nullptr}), PictureIO::Stopped);
}

} // namespace
