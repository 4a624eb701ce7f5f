/*
 * Exercises the free helpers of app/Common on their own: version and caption strings, path joining
 * and trimming, the temp-folder fallback, colour box height per screen density, and fitting stored
 * window bounds and panel widths to what is available. Most tests are tables of input and expected
 * output run in a loop.
 */
#include "app/Common.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <climits>

TEST(Common, VersionStringsAndCaption)
{
    struct Case {
        TVersionNumbers v;
        const char* version;
        const char* caption;
    };
    const Case cases[] = {
        {{1, 6, 1, 0}, "1.6.A", "Image Editor Version 1.6.A"},
        {{1, 6, 1, 3}, "1.6.b3", "Image Editor Version 1.6.b3 Beta"},
        {{2, 0, 0, 12}, "2.0.a12", "Image Editor Version 2.0.a12 Beta"},
        {{1, 6, 0, 0}, "1.6.@", "Image Editor Version 1.6.@"},
        {{1, 6, 2, 0}, "1.6.B", "Image Editor Version 1.6.B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionString(c.v), QString::fromLatin1(c.version));
        EXPECT_EQ(MainWindowCaption(QStringLiteral("Image Editor"), VersionString(c.v)), QString::fromLatin1(c.caption));
    }
    // The letter is one 8-bit character.
    EXPECT_EQ(VersionString({1, 0, 256 + 1, 0}), QStringLiteral("1.0.A"));
    // GetVersionStrings fills the globals AppVersion and AppVersionNumbers, so it must run before
    // they are read.
    GetVersionStrings();
    EXPECT_EQ(AppVersion, VersionString(CompiledVersionNumbers()));
    EXPECT_EQ(AppVersionNumbers.Build, CompiledVersionNumbers().Build);
}

// The separator expected throughout is '/'. RemoveTrailingBackslash strips only one separator, and
// JoinPath keeps exactly one between its parts, so an empty folder yields a path at the root.
TEST(Common, PathHelpers)
{
    EXPECT_EQ(AddTrailingBackslash(QString()), QStringLiteral("/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/data/")), QStringLiteral("/data/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("/data//")), QStringLiteral("/data/"));
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("/data")), QStringLiteral("/data"));
    EXPECT_EQ(RemoveTrailingBackslash(QString()), QString());
    EXPECT_EQ(JoinPath(QStringLiteral("/data/"), QStringLiteral("/x.txt")), QStringLiteral("/data/x.txt"));
    EXPECT_EQ(JoinPath(QStringLiteral("/data"), QStringLiteral("x.txt")), QStringLiteral("/data/x.txt"));
    EXPECT_EQ(JoinPath(QString(), QStringLiteral("SavedTextItems.txt")), QStringLiteral("/SavedTextItems.txt"));
    EXPECT_EQ(TrimBlanks(QStringLiteral(" \t Label\n ")), QStringLiteral("Label"));
}

// TEMP is tried first, then TMP, and a folder counts only if it exists. With neither, the result
// is a Temp folder under XDG_DATA_HOME, made if missing. The variables set here stay set for the
// rest of the run.
TEST(Common, TempFolderFallsBackFromTempToTmpToTheDataFolder)
{
    QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    qputenv("TEMP", dir.filePath(QStringLiteral("missing")).toLocal8Bit());
    qputenv("TMP", tmp.toLocal8Bit());
    EXPECT_EQ(GetTempFolder(), tmp + u'/');

    qputenv("TMP", dir.filePath(QStringLiteral("also-missing")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString fallback = GetTempFolder();
    EXPECT_EQ(fallback, dir.filePath(QStringLiteral("data")) + QStringLiteral("/Tamsel/Lumacet/Temp/"));
    EXPECT_TRUE(QFileInfo(fallback).isDir()) << "created when missing";
}

TEST(Common, ColorBoxItemHeightFollowsTheScreen)
{
    // Base height 16 at each density. The heights are not a plain proportion: 16 * 144 / 96 is 24,
    // yet 144 wants 30.
    const std::pair<int, int> cases[] = {{96, 16}, {120, 20}, {144, 30}, {192, 34}, {72, 14}};
    for (const auto& [ppi, height] : cases)
        EXPECT_EQ(ScaledColorBoxItemHeight(16, ppi), height) << ppi;
}

TEST(Common, WindowRectangleIsFittedToTheDesktop)
{
    struct Case {
        QRect desktop;
        std::array<int, 4> in, out; // left, top, width, height: no QRect holds every damaged value
    };
    // A rectangle past an edge is moved back until its far side meets it: 1500 + 800 = 2300 passes
    // 1920, giving left 1120, and 700 + 600 = 1300 passes 1080, giving top 480. A size beyond the
    // desktop is cut to the desktop's.
    const Case cases[] = {
        {QRect(0, 0, 1920, 1080), {3000, 100, 800, 600}, {0, 100, 800, 600}},  // beyond the right
        {QRect(0, 0, 1920, 1080), {5000, 0, 800, 600}, {0, 0, 800, 600}},
        {QRect(0, 0, 1920, 1080), {1500, 700, 800, 600}, {1120, 480, 800, 600}},  // moved back in
        {QRect(0, 0, 1920, 1080), {100, 0, 2500, 600}, {0, 0, 1920, 600}},  // wider than the desktop
        {QRect(0, 0, 1920, 1080), {-50, -20, 800, 600}, {0, 0, 800, 600}},
        {QRect(0, 0, 1920, 1080), {200, 100, 800, 600}, {200, 100, 800, 600}},  // already on it
        // A desktop starting left of 0: the right limit is its width, not its right edge.
        {QRect(-1920, 0, 3840, 1080), {1000, 0, 3000, 600}, {840, 0, 3000, 600}},
        {QRect(-1920, 0, 3840, 1080), {-3000, 0, 800, 600}, {-1920, 0, 800, 600}},
        // Damaged settings: sums that pass 32 bits, negative sizes.
        {QRect(0, 0, 1920, 1080), {268, 100, INT_MAX, 600}, {0, 100, 1920, 600}},
        {QRect(0, 0, 1920, 1080), {268, 100, 800, INT_MAX}, {268, 0, 800, 1080}},
        {QRect(0, 0, 1920, 1080), {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1920, 1080}},
        {QRect(0, 0, 1920, 1080), {INT_MIN, 5, INT_MIN, -1}, {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        std::array<int, 4> r = c.in;
        FitBoundsToDesktop(r[0], r[1], r[2], r[3], c.desktop);
        EXPECT_EQ(r, c.out) << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3];
    }
}

TEST(Common, StoredPanelWidthIsKeptWithinWhatTheWindowHolds)
{
    struct Case {
        qint64 stored;
        int room, width;
    };
    // Stored values are clamped to the range from the minimum, 2, to the room; with room -40,
    // below the minimum, the minimum wins.
    const Case cases[] = {
        {125, 800, 125}, {0, 800, 2}, {-5, 800, 2}, {800, 800, 800}, {801, 800, 800},
        {INT_MAX, 800, 800}, {INT_MIN, 800, 2}, {125, -40, 2}, // no room: the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPanelWidth(c.stored, 2, c.room), c.width) << c.stored << " in " << c.room;
}

TEST(Common, ChooseVariantCopiesTheChosenValue)
{
    EXPECT_EQ(ChooseVariant(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(ChooseVariant(false, 1, 2), 2);
}
