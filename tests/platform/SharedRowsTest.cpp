// A photo's rows cut at a row of units make a JPEG of their own whose decode has the
// rows of the whole decode, and a whole load shared by two decodes there gives every
// pixel, the metadata and the report of one decode; when it cannot, one decode runs.
#include "JpegLayouts.h"
#include "TestPictures.h"
#include "platform/DcScan.h"
#include "platform/JpegCodes.h"
#include "platform/JpegTail.h"
#include "platform/PictureIO.h"
#include "platform/RestartRows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const unsigned char* BytesOf(const QByteArray& file) { return reinterpret_cast<const unsigned char*>(file.constData()); }

dcscan::RowStart MiddleRow(const QByteArray& file)
{
    const std::optional<dcscan::Planes> planes = dcscan::Scan(jpegcodes::MemorySource(BytesOf(file), file.size()));
    EXPECT_TRUE(planes && planes->middleRow);
    return planes && planes->middleRow ? *planes->middleRow : dcscan::RowStart{};
}

QByteArray AllOf(JpegTail& tail)
{
    QByteArray out;
    char chunk[4096];
    for (int64_t got; (got = tail.Read(reinterpret_cast<unsigned char*>(chunk), sizeof chunk)) > 0;)
        out.append(chunk, qsizetype(got));
    return out;
}

class SharedRows : public testing::Test {
protected:
    QTemporaryDir dir;

    QString Save(const QByteArray& bytes, const QString& name = QStringLiteral("photo.jpg"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static PictureIO::FileStamp Stamp(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return PictureIO::StampOf(file.handle());
    }

    static PictureIO::Limits SplitAt(const QString& path, const dcscan::RowStart& start)
    {
        PictureIO::Limits limits;
        limits.split = PictureIO::RowSplit{start, Stamp(path)};
        return limits;
    }
};

TEST_F(SharedRows, TheRowsFromACutDecodeAsInTheWholeFile)
{
    for (const jpeglayouts::Layout& layout : jpeglayouts::All()) {
        SCOPED_TRACE(layout.name);
        const QByteArray file = jpeglayouts::Write(layout);
        const dcscan::RowStart start = MiddleRow(file);
        const jpegcodes::Source source = jpegcodes::MemorySource(BytesOf(file), file.size());
        const std::unique_ptr<JpegTail> tail = JpegTail::Make(source, start);
        ASSERT_TRUE(tail);
        const int rowPixels = tail->rowsAbove() / start.row;
        EXPECT_EQ(rowPixels, layout.components == 1 ? 8 : 8 * layout.v);
        EXPECT_EQ(tail->rowsAbove() + tail->height(), layout.height);
        const QImage whole = PictureIO::decodeJpeg(file, QStringLiteral("whole")).picture;
        const PictureIO::Loaded part = PictureIO::decodeJpeg(AllOf(*tail), QStringLiteral("tail"));
        EXPECT_FALSE(part.damaged);
        ASSERT_EQ(part.picture.size(), QSize(layout.width, tail->height()));
        // Below its first row of units, whose colours lack the row before.
        const int below = tail->height() - rowPixels;
        EXPECT_TRUE(testpics::samePixels(part.picture.copy(0, rowPixels, layout.width, below),
                                         whole.copy(0, tail->rowsAbove() + rowPixels, layout.width, below)));
    }
}

TEST_F(SharedRows, ALoadSharedByTwoDecodesIsOneDecode)
{
    for (const jpeglayouts::Layout& layout : jpeglayouts::All()) {
        SCOPED_TRACE(layout.name);
        const QByteArray file = jpeglayouts::Write(layout);
        const QString path = Save(file);
        std::atomic<int> permille{0};
        PictureIO::Limits limits = SplitAt(path, MiddleRow(file));
        limits.progress.permille = &permille;
        const PictureIO::Loaded shared = PictureIO::loadJpeg(path, limits);
        const PictureIO::Loaded one = PictureIO::loadJpeg(path);
        EXPECT_TRUE(shared.sharedRows);
        EXPECT_FALSE(one.sharedRows);
        EXPECT_TRUE(testpics::samePixels(shared.picture, one.picture));
        EXPECT_EQ(shared.damaged, one.damaged);
        EXPECT_EQ(shared.scans, one.scans);
        EXPECT_EQ(shared.metadataSegments.size(), one.metadataSegments.size());
        EXPECT_EQ(permille.load(), 1000);
    }
}

TEST_F(SharedRows, OneDecodeRunsWhenTheFileIsNotAsWalked)
{
    const jpeglayouts::Layout photo{"4:2:0", 640, 480, 3, 2, 2};
    const QByteArray file = jpeglayouts::Write(photo);
    const dcscan::RowStart start = MiddleRow(file);

    // Written again since the walk: another file, as far as the split knows.
    const QString rewritten = Save(file, QStringLiteral("rewritten.jpg"));
    PictureIO::Limits stale = SplitAt(rewritten, start);
    stale.split->stamp.modifiedNs -= 1;
    const PictureIO::Loaded loaded = PictureIO::loadJpeg(rewritten, stale);
    EXPECT_FALSE(loaded.sharedRows);
    EXPECT_TRUE(testpics::samePixels(loaded.picture, PictureIO::loadJpeg(rewritten).picture));

    // No end marker after the data: libjpeg warns of it, and so one decode gives the
    // same picture and the same report as always.
    const QString unended = Save(file.left(file.size() - 2), QStringLiteral("unended.jpg"));
    const PictureIO::Loaded patched = PictureIO::loadJpeg(unended, SplitAt(unended, start));
    const PictureIO::Loaded once = PictureIO::loadJpeg(unended);
    EXPECT_TRUE(once.damaged);
    EXPECT_FALSE(patched.sharedRows);
    EXPECT_EQ(patched.damaged, once.damaged);
    EXPECT_EQ(patched.warnings, once.warnings);
    EXPECT_TRUE(testpics::samePixels(patched.picture, once.picture));

    // A row the tail cannot begin at.
    EXPECT_FALSE(JpegTail::Make(jpegcodes::MemorySource(BytesOf(file), file.size()), dcscan::RowStart{}));
}

// A grey photo whose blocks' DC terms climb by at most 1 from block to block,
// coded with a DC table of the two categories that takes (0 and 1): the middle
// row's first term, coded against zero, needs category 2, which the table lacks.
TEST_F(SharedRows, OneDecodeRunsWhereTheCutRowsFirstTermHasNoCode)
{
    const int width = 640, height = 480;
    std::vector<unsigned char> row(width);
    const QByteArray file = testpics::writeWithLibjpeg(
        width, height, 1, JCS_GRAYSCALE,
        [](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 100, TRUE); // DC step 1
            JHUFF_TBL& dc = *c.dc_huff_tbl_ptrs[0];
            std::fill(std::begin(dc.bits), std::end(dc.bits), 0);
            dc.bits[1] = 1; // "0": no difference
            dc.bits[2] = 1; // "10": a difference of 1
            dc.huffval[0] = 0;
            dc.huffval[1] = 1;
        },
        [&](int y) {
            // Block row k: every block has DC term k / 8, from its first k / 8 lines one level up.
            const int term = y / 8 / 8;
            std::fill(row.begin(), row.end(), uint8_t(y % 8 < term ? 129 : 128));
            return row.data();
        });
    const dcscan::RowStart start = MiddleRow(file);
    ASSERT_GE(start.predictor[0], 2);
    EXPECT_FALSE(JpegTail::Make(jpegcodes::MemorySource(BytesOf(file), file.size()), start));

    const QString path = Save(file);
    const PictureIO::Loaded loaded = PictureIO::loadJpeg(path, SplitAt(path, start));
    const PictureIO::Loaded once = PictureIO::loadJpeg(path);
    EXPECT_FALSE(loaded.sharedRows);
    EXPECT_FALSE(loaded.damaged);
    EXPECT_TRUE(testpics::samePixels(loaded.picture, once.picture));
}

// Restart markers alone tell where an interval begins: a photo with them shares its
// whole decode without a walk; one without them, or with markers out of order, does not.
TEST_F(SharedRows, RestartMarkersAloneFindTheRowsToShare)
{
    for (const jpeglayouts::Layout& layout : jpeglayouts::All()) {
        SCOPED_TRACE(layout.name);
        const QByteArray file = jpeglayouts::Write(layout);
        const std::optional<dcscan::RowStart> row =
            RestartRowNearMiddle(jpegcodes::MemorySource(BytesOf(file), file.size()));
        ASSERT_EQ(row.has_value(), layout.restartUnits != 0);
        if (!row)
            continue;
        const QString path = Save(file);
        const std::optional<PictureIO::RowSplit> split = RestartSplit(path);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->start.row, row->row);
        EXPECT_EQ(split->start.offset, row->offset);
        PictureIO::Limits limits;
        limits.split = split;
        const PictureIO::Loaded shared = PictureIO::loadJpeg(path, limits);
        EXPECT_TRUE(shared.sharedRows);
        EXPECT_TRUE(testpics::samePixels(shared.picture, PictureIO::loadJpeg(path).picture));
    }
    QByteArray disordered = jpeglayouts::Write({"restarts in grey", 640, 480, 1, 1, 1, 40});
    const qsizetype second = disordered.indexOf("\xFF\xD1");
    ASSERT_GT(second, 0);
    disordered[second + 1] = char(0xD5);
    EXPECT_FALSE(RestartRowNearMiddle(jpegcodes::MemorySource(BytesOf(disordered), disordered.size())));
}

// With restart markers the rows are cut only where an interval begins: 40 units a
// row and intervals of 7 begin none of the rows 1 to 4 of a picture six units high.
TEST_F(SharedRows, RowsWithinRestartIntervalsAreNotCut)
{
    const jpeglayouts::Layout photo{"restarts every 7 units", 640, 96, 3, 2, 2, 7};
    const QByteArray file = jpeglayouts::Write(photo);
    const std::optional<dcscan::Planes> planes = dcscan::Scan(jpegcodes::MemorySource(BytesOf(file), file.size()));
    ASSERT_TRUE(planes);
    EXPECT_FALSE(planes->middleRow);
    // Nor when asked: the row's first unit is coded against the one before it.
    dcscan::RowStart start;
    start.row = 2;
    start.offset = file.size() / 2;
    EXPECT_FALSE(JpegTail::Make(jpegcodes::MemorySource(BytesOf(file), file.size()), start));
}

TEST_F(SharedRows, AStopReachesBothDecodes)
{
    const jpeglayouts::Layout photo{"4:2:0", 640, 480, 3, 2, 2};
    const QByteArray file = jpeglayouts::Write(photo);
    const QString path = Save(file);
    const std::atomic<bool> stop{true};
    PictureIO::Limits limits = SplitAt(path, MiddleRow(file));
    limits.progress.stop = &stop;
    EXPECT_THROW(PictureIO::loadJpeg(path, limits), PictureIO::Stopped);
}

} // namespace
