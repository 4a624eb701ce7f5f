// Fonts installed or removed while the editor runs: the stand-in of a Windows face
// and the remembered heading measurements follow the installed fonts.
#include "platform/FontFaces.h"
#include "render/GridGeometry.h"
#include "render/GridPainting.h"
#include "render/TextPainting.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// The font file with its family renamed: every family record of the name table
// says family instead (records too short for it are left alone).
QByteArray renamedFont(const QString& path, const QByteArray& family)
{
    // An empty result means the file could not be read, and the test takes that as its reason to
    // skip.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    // Both readers are big-endian. u16 joins two bytes, and u32 joins two u16 values, so the bytes
    // 00 01 00 0C read as 12.
    const auto u16 = [&](qsizetype at) { return (uchar(font.at(at)) << 8) | uchar(font.at(at + 1)); };
    const auto u32 = [&](qsizetype at) { return (qsizetype(u16(at)) << 16) | u16(at + 2); };
    // Each byte gets a zero byte in front of it. "Arial" becomes 10 bytes, the form written for
    // every platform except 1, which keeps the plain 5 bytes.
    QByteArray wide;
    for (const char c : family)
        wide.append('\0').append(c);
    // The table directory starts at byte 12, with one 16-byte record per table. The table count is
    // at byte 4, and the record's tag is its first 4 bytes.
    for (int t = 0; t < u16(4); ++t) {
        const qsizetype record = 12 + 16 * t;
        if (font.mid(record, 4) != "name")
            continue;
        // Inside the name table, the record count is at +2, the string storage offset at +4, and
        // the 12-byte records start at +6.
        const qsizetype table = u32(record + 8);
        const qsizetype strings = table + u16(table + 4);
        for (int i = 0; i < u16(table + 2); ++i) {
            const qsizetype r = table + 6 + 12 * i;
            const int platform = u16(r), id = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
            // Only name IDs 1, 16 and 21 are family names. Style, full-name and other records keep
            // their text.
            if (id != 1 && id != 16 && id != 21)
                continue;
            const QByteArray text = platform == 1 ? family : wide;
            // The new text overwrites the start of the old string and the recorded length shrinks
            // to match. Storage never moves, so every other record's offset stays valid.
            if (text.size() > length)
                continue;
            font.replace(strings + offset, text.size(), text);
            font[r + 8] = char(text.size() >> 8);
            font[r + 9] = char(text.size() & 0xFF);
        }
    }
    return font;
}

// Searches without the remembered sizes, measuring "M" in whichever face answers to Arial right
// now.
int freshHeadingSize(float c, float h)
{
    return GridHeadingFontSize(c, h, [](int s) { return MeasureText({QStringLiteral("Arial"), s, 1}, QStringLiteral("M")); });
}

} // namespace

TEST(FontFaces, FontsInstalledWhileRunningReplaceTheStandInAndTheRememberedMeasures)
{
    // The expected results hold only if Arial starts out missing and is drawn with Liberation
    // Sans.
    if (QFontDatabase::families().contains(QStringLiteral("Arial"), Qt::CaseInsensitive)
        || MetricSubstitute(QStringLiteral("Arial")) != QStringLiteral("Liberation Sans"))
        GTEST_SKIP() << "needs fonts-liberation and no Arial";
    // DejaVu Sans Bold named "Arial": a face of that name, with wider letters.
    const QByteArray arial = renamedFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), "Arial");
    if (arial.isEmpty())
        GTEST_SKIP() << "needs fonts-dejavu-core";

    const float cells[][2] = {{40, 40}, {100, 100}, {66.5f, 30}, {300, 300}};
    std::vector<int> before;
    for (const auto& cell : cells)
        before.push_back(HeadingFontSizeFor(cell[0], cell[1])); // remembered now

    // Installs the renamed bytes from memory, with no file on disk.
    const int id = QFontDatabase::addApplicationFontFromData(arial);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Arial")));
    EXPECT_EQ(MetricSubstitute(QStringLiteral("Arial")), QString()) << "the face itself is installed now";
    EXPECT_EQ(QFontInfo(PictureFont({QStringLiteral("Arial"), 12, 1})).family(), QStringLiteral("Arial"));
    int changed = 0;
    for (size_t i = 0; i < std::size(cells); ++i) {
        const int now = freshHeadingSize(cells[i][0], cells[i][1]);
        // At least one cell must differ, or matching the fresh search would not show that the
        // remembered sizes were dropped.
        changed += now != before[i];
        EXPECT_EQ(HeadingFontSizeFor(cells[i][0], cells[i][1]), now) << cells[i][0] << " x " << cells[i][1];
    }
    EXPECT_GT(changed, 0) << "the wider face makes smaller headings";

    ASSERT_TRUE(QFontDatabase::removeApplicationFont(id));
    EXPECT_EQ(MetricSubstitute(QStringLiteral("Arial")), QStringLiteral("Liberation Sans")) << "and back";
    for (size_t i = 0; i < std::size(cells); ++i)
        EXPECT_EQ(HeadingFontSizeFor(cells[i][0], cells[i][1]), before[i]);
}
