// The metadata a load collects while it decodes is what a separate read of the
// file's header finds: the same segments, nothing from past the picture data.
#include "PhotoFixtures.h"
#include "platform/PhotoMetadata.h"
#include "platform/PictureIO.h"
#include "TestPictures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace photofix;

namespace {

TEST(MetadataSegments, ALoadCollectsWhatReadingTheFileFinds)
{
    QTemporaryDir dir;
    const QImage picture = testpics::gradient(64, 48);
    // Fills EXIF, XMP and IPTC data, a thumbnail, a profile and a comment, so one written photo
    // carries several kinds of header segment; both orientation tags hold 6, the value expected
    // wherever this is used.
    const auto camera = [](Exiv2::Image& image) {
        Exiv2::ExifData& exif = image.exifData();
        exif["Exif.Image.Make"] = std::string("Lumacet Test Camera");
        exif["Exif.GPSInfo.GPSLatitude"] = std::string("54/1 19/1 1234/100");
        exif["Exif.Image.Orientation"] = uint16_t(6);
        setThumbnail(image, testpics::gradient(16, 12));
        image.xmpData()["Xmp.tiff.Orientation"] = "6";
        image.xmpData()["Xmp.xmp.Label"] = "Harbour";
        image.iptcData()["Iptc.Application2.Keywords"] = "pier";
        setProfile(image, fakeProfile(150'000)); // three segments, across chunks of the reader
        image.setComment("Taken from the pier");
    };
    const QByteArray comment("written after the picture data");
    const auto commentAfterThePicture = [&](QByteArray jpeg) {
        // A COM segment: the marker, then a two-byte big-endian length that counts itself plus the
        // text, here 30 + 2 = 32 in the low byte.
        const QByteArray com = QByteArray("\xFF\xFE", 2) + char(0) + char(comment.size() + 2) + comment;
        return jpeg.insert(jpeg.size() - 2, com); // before the end of image
    };

    // An empty exif writes the photo without metadata, and an empty change leaves the written
    // bytes alone; orientation is what the header read must report.
    struct Case {
        const char* what;
        std::function<void(Exiv2::Image&)> exif;
        std::function<QByteArray(QByteArray)> change; // on the written bytes
        int orientation;
    };
    const Case cases[] = {
        {"camera metadata", camera, {}, 6},
        {"XMP extension", {},
         [](QByteArray j) {
             return withSegment(j, 0xE1, QByteArray("http://ns.adobe.com/xmp/extension/", 35) + QByteArray(40, 'x'));
         },
         0},
        {"damaged EXIF", {},
         [](QByteArray j) { return withSegment(j, 0xE1, QByteArray("Exif\0\0II*\0\xF0\xFF\xFF\x0F", 14)); }, 0},
        {"multi-picture APP2 and a comment", {},
         [](QByteArray j) {
             return withSegment(withSegment(j, 0xE2, QByteArray("MPF\0MM", 6)), 0xFE, "a comment");
         },
         0},
        {"a comment after the picture data", camera, commentAfterThePicture, 6},
        {"no metadata", {}, {}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file, photo1.jpg to photo6.jpg, so no case reads another's bytes.
        const QString file = dir.filePath(QStringLiteral("photo%1.jpg").arg(++n));
        writePhoto(file, picture, c.exif);
        if (c.change)
            writeBytes(file, c.change(bytesOf(file)));

        const PhotoMetadata read = PhotoMetadata::read(bytesOf(file));
        const PictureIO::Loaded loaded = PictureIO::loadJpeg(file);
        // The loader's collected segments, rebuilt into metadata, must equal an independent read
        // of the whole file's bytes.
        EXPECT_TRUE(PhotoMetadata::fromSegments(loaded.metadataSegments) == read);
        EXPECT_EQ(read.orientation(), c.orientation);
        // Only the case named "no metadata" may read as empty.
        EXPECT_EQ(read.isEmpty(), QLatin1String(c.what) == QLatin1String("no metadata"));
        // The comment placed just before the end-of-image marker must not appear among the
        // collected segments.
        for (const PictureIO::HeaderSegment& s : loaded.metadataSegments)
            EXPECT_NE(s.data, comment) << "a segment from past the picture data";
    }
}

} // namespace
