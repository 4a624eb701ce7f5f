#include "support/VersionFile.h"

#include <gtest/gtest.h>

namespace {
bool Same(const TVersionNumbers& a, const TVersionNumbers& b)
{
    return a.Major == b.Major && a.Minor == b.Minor && a.Maintenance == b.Maintenance && a.Build == b.Build;
}
} // namespace

TEST(VersionFile, ReadsTheFourNumbersOfItsSection)
{
    struct Case {
        const char* text;
        TVersionNumbers expected;
    };
    const Case cases[] = {
        {"[Lumacet]\r\nMajorVersion=1\r\nMinorVersion=6\r\nMaintenance=2\r\nBuild=0\r\n", {1, 6, 2, 0}},
        // names without regard to case, blanks around names and values, other sections ignored
        {"[Other]\nMajorVersion=9\n[ lumacet ]\n majorversion = 2 \nMINORVERSION=0\nmaintenance=7\n", {2, 0, 7, -1}},
        // a value that is not a decimal integer counts as missing; signs are integers
        {"[LUMACET]\nMajorVersion=1.6\nMinorVersion=x\nMaintenance=-3\nBuild=+4\n", {-1, -1, -3, 4}},
        {"[Lumacet]\nMajorVersion=12abc\nMinorVersion=0x10\nMaintenance=\nBuild=99999999999\n", {-1, -1, -1, -1}},
        // the first of a repeated key or section counts; keys outside the section do not
        {"MajorVersion=5\n[Lumacet]\nMajorVersion=3\nMajorVersion=4\n[Lumacet]\nMinorVersion=8\n", {3, -1, -1, -1}},
        {"\xEF\xBB\xBF[Lumacet]\nMajorVersion=1\n", {1, -1, -1, -1}},
        {"<html><body>Not here</body></html>", {-1, -1, -1, -1}},
        {"", {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const TVersionNumbers got = ReadVersionFile(QByteArray(c.text));
        EXPECT_TRUE(Same(got, c.expected)) << c.text << " gave " << got.Major << '.' << got.Minor << '.'
                                           << got.Maintenance << '.' << got.Build;
    }
}

TEST(VersionFile, FormatsAndComparesVersions)
{
    struct Case {
        TVersionNumbers running, remote;
        bool newer;
        const char* remoteText;
    };
    const Case cases[] = {
        {{1, 6, 1, 0}, {1, 6, 2, 0}, true, "1.6.B"},
        {{1, 6, 1, 0}, {1, 6, 1, -1}, false, "1.6.A"}, // a missing build counts as a release
        {{1, 6, 1, 3}, {1, 6, 1, 0}, false, "1.6.A"},
        {{1, 6, 1, 0}, {1, 6, 1, 5}, true, "1.6.b5"},
        {{1, 6, 1, 0}, {2, 0, 0, 0}, true, "2.0.@"},
        {{1, 6, 1, 0}, {1, 5, 9, 9}, false, "1.5.j9"}, // an older minor wins over later numbers
        {{1, 6, 1, 0}, {1, 6, -1, -1}, false, "1.6.?"},
        {{1, 6, 1, 0}, {1, 6, 1, 0}, false, "1.6.A"},
        // the letter wraps at 8 bits, also for the largest maintenance number a file can hold
        {{1, 6, 1, 0}, {1, 6, 2147483647, 5}, true, "1.6.`5"},
        {{1, 6, 1, 0}, {1, 6, 2147483647, 0}, true, "1.6.?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNewerVersion(c.running, c.remote), c.newer) << c.remoteText;
        EXPECT_EQ(FormatVersion(c.remote.Major, c.remote.Minor, c.remote.Maintenance, c.remote.Build),
                  QString::fromLatin1(c.remoteText));
    }
}
