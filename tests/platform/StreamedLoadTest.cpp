// Loading reads the file in chunks while it decodes. Whatever the file holds,
// that must give exactly what decoding the file's bytes from memory gives.
#include "platform/JpegFileSource.h"
#include "platform/LumacetError.h"
#include "platform/PictureIO.h"
#include "LibjpegWriter.h"
#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr qsizetype Chunk = qsizetype(JpegFileSource::ChunkBytes);

// Fine noise on gradients, so that the JPEG of a modest picture spans chunks.
QImage noisy(int width, int height)
{
    QImage p(width, height, QImage::Format_RGB32);
    uint32_t noise = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 26);
            p.setPixel(x, y, qRgb((x + n) & 255, (y * 2 + n) & 255, (x + y + n) & 255));
        }
    return p;
}

// A file our encoder never writes: grey, CMYK or progressive, from the picture's red
// channel (grey) or its channels and their mean (CMYK).
QByteArray writtenByLibjpeg(const QImage& picture, J_COLOR_SPACE input, bool progressive)
{
    const int components = input == JCS_GRAYSCALE ? 1 : input == JCS_CMYK ? 4 : 3;
    std::vector<unsigned char> row(size_t(picture.width()) * size_t(components));
    return testpics::writeWithLibjpeg(
        picture.width(), picture.height(), components, input,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 90, TRUE);
            if (progressive)
                jpeg_simple_progression(&c);
        },
        [&](int y) {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int r = qRed(pixels[x]), g = qGreen(pixels[x]), b = qBlue(pixels[x]);
                const int samples[] = {r, g, b, (r + g + b) / 3};
                for (int i = 0; i < components; ++i)
                    row[size_t(x * components + i)] = uchar(components == 1 ? r : samples[i]);
            }
            return row.data();
        });
}

QByteArray segment(int marker, const QByteArray& payload)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    s.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return s + payload;
}

// Bytes that differ along the segment, so that a chunk read twice or skipped shows.
QByteArray payload(qsizetype size, char salt)
{
    QByteArray p(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        p[i] = char((i * 7 + i / 253 + salt) & 0x7F);
    return p;
}

// The largest segment a JPEG can hold, of a kind libjpeg skips (APP4).
const QByteArray SkippedSegment = segment(0xE4, payload(65533, 1));

// Segments put in before the marker that starts at the count-th occurrence of marker.
QByteArray inserted(QByteArray jpeg, const QByteArray& what, const char* marker, int count)
{
    qsizetype at = -1;
    for (int i = 0; i < count; ++i)
        at = jpeg.indexOf(QByteArray(marker, 2), at + 1);
    return at < 0 ? QByteArray() : jpeg.insert(at, what);
}

struct Outcome {
    std::optional<PictureIO::Loaded> loaded;
    QString error;
};

template <class F>
Outcome outcomeOf(F&& load)
{
    try {
        return {load(), {}};
    } catch (const LumacetError& e) {
        return {std::nullopt, e.message()};
    }
}

testing::AssertionResult same(const Outcome& streamed, const Outcome& fromMemory)
{
    if (streamed.error != fromMemory.error)
        return testing::AssertionFailure() << "errors \"" << streamed.error.toStdString() << "\" and \""
                                           << fromMemory.error.toStdString() << "\"";
    if (!streamed.loaded || !fromMemory.loaded)
        return testing::AssertionSuccess();
    const PictureIO::Loaded &a = *streamed.loaded, &b = *fromMemory.loaded;
    if (a.damaged != b.damaged || a.scans != b.scans || a.warnings != b.warnings)
        return testing::AssertionFailure() << "damaged " << a.damaged << "/" << b.damaged << ", scans " << a.scans
                                           << "/" << b.scans << ", warnings " << a.warnings << "/" << b.warnings;
    if (a.metadataSegments != b.metadataSegments)
        return testing::AssertionFailure() << "metadata segments differ";
    return testpics::samePixels(a.picture, b.picture);
}

class StreamedLoadTest : public testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(QString::fromUtf8(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return file;
    }
    QTemporaryDir m_dir;
};

TEST_F(StreamedLoadTest, GivesWhatDecodingTheFilesBytesGives)
{
    const QImage small = testpics::gradient(40, 24), large = noisy(600, 400);
    const QByteArray baseline = PictureIO::encodeJpeg(large);
    const QByteArray progressive = writtenByLibjpeg(large, JCS_RGB, true);
    ASSERT_GT(baseline.size(), 2 * Chunk);
    const QByteArray comment = payload(65533, 2), profile = "ICC_PROFILE" + QByteArray(1, '\0') + payload(60000, 3);
    const QByteArray withSegments = inserted(baseline,
                                             SkippedSegment + segment(0xFE, comment) + SkippedSegment
                                                 + segment(0xE2, profile) + SkippedSegment,
                                             "\xFF\xDB", 1);
    // A segment between two scans, cut short: skipping it runs past the end.
    const QByteArray cutBetweenScans = inserted(progressive, SkippedSegment, "\xFF\xDA", 3);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"baseline", PictureIO::encodeJpeg(small)},
        {"grey", writtenByLibjpeg(small, JCS_GRAYSCALE, false)},
        {"cmyk", writtenByLibjpeg(small, JCS_CMYK, false)},
        {"large baseline", baseline},
        {"large progressive", progressive},
        {"large grey progressive", writtenByLibjpeg(large, JCS_GRAYSCALE, true)},
        {"cut in the picture data", baseline.left(baseline.size() * 2 / 3)},
        {"cut in a progressive scan", progressive.left(progressive.size() / 2)},
        {"large segments to keep and skip", withSegments},
        {"cut in a segment between scans", cutBetweenScans.left(cutBetweenScans.indexOf(SkippedSegment) + 1000)},
        {"cut in a skipped header segment", withSegments.left(withSegments.lastIndexOf(SkippedSegment) + 1000)},
        {"cut in a kept header segment", withSegments.left(withSegments.indexOf(profile) + 1000)},
        {"ends after its first marker", baseline.left(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString file = write(c.name, c.bytes);
        EXPECT_TRUE(same(outcomeOf([&] { return PictureIO::loadJpeg(file); }),
                         outcomeOf([&] { return PictureIO::decodeJpeg(c.bytes, file); })));
    }

    // The segments that span chunks come back whole, in file order.
    const PictureIO::Loaded loaded = PictureIO::loadJpeg(write("kept.jpg", withSegments));
    const QByteArray jfif = baseline.mid(6, 14); // the encoder's own, for the print resolution
    const std::vector<PictureIO::HeaderSegment> kept = {{0xE0, jfif}, {0xFE, comment}, {0xE2, profile}};
    EXPECT_EQ(loaded.metadataSegments, kept);
    EXPECT_TRUE(testpics::samePixels(loaded.picture, PictureIO::loadJpeg(write("plain.jpg", baseline)).picture));
    // A cut file still decodes, as damaged.
    EXPECT_TRUE(PictureIO::loadJpeg(write("cut.jpg", baseline.left(baseline.size() / 2))).damaged);
}

TEST_F(StreamedLoadTest, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    struct Case {
        QString file;
        const char* reason;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/null"), "it is not a regular file"},
        // A regular file whose every read fails with an I/O error.
        {QStringLiteral("/proc/self/mem"), "the file could not be read (Input/output error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome o = outcomeOf([&] { return PictureIO::loadJpeg(c.file); });
        EXPECT_EQ(o.error, PictureIO::cannotOpen(c.file, QString::fromUtf8(c.reason)));
    }
}

} // namespace
