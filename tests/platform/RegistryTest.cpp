/*
 * Tests for Registry, a key/value store kept in the one file at Registry::filePath(), which every
 * test here shares and some overwrite. A Registry writes its values when it is destroyed, so each
 * test writes in an inner scope and then reopens with a fresh instance to see what reached the
 * file. Typed reads throw LumacetError on a missing value or a value of the other type. The
 * ReadIntegerDef, ReadBoolDef and ReadStringDef helpers fill in defaults, and Flush throws only
 * when a plain write could not be saved.
 */
#include "app/Settings.h"
#include "platform/LumacetError.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Replaces the store's file with the given bytes; a failed ASSERT here returns from this helper
// only, not from the calling test.
void writeRaw(const QByteArray& data)
{
    // The settings folder may not exist yet, and opening the file for writing would fail without
    // it.
    QDir().mkpath(QFileInfo(Registry::filePath()).absolutePath());
    QFile f(Registry::filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(Registry, ValuesKeepTheirTypeAcrossAReopen)
{
    {
        Registry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Tamsel\\Test"), true));
        r.WriteInteger(QStringLiteral("Colour"), qint32(0x80000005));
        r.WriteInteger(QStringLiteral("Neg"), -7);
        r.WriteString(QStringLiteral("Font"), QStringLiteral("Quote \" and \\ back\nslash Ü"));
        r.WriteBool(QStringLiteral("Flag"), true);
    } // released: written
    Registry r;
    // Opening without create fails for a key that was never written.
    EXPECT_FALSE(r.OpenKey(QStringLiteral("Software\\Other"), false));
    ASSERT_TRUE(r.OpenKey(QStringLiteral("software\\tamsel\\TEST"), false)) << "key paths ignore case";
    // The value is negative as a qint32; casting back to quint32 checks that the full 32-bit
    // pattern survived the file.
    EXPECT_EQ(quint32(r.ReadInteger(QStringLiteral("colour"))), 0x80000005u);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("Neg")), -7);
    EXPECT_EQ(r.ReadString(QStringLiteral("Font")), QStringLiteral("Quote \" and \\ back\nslash Ü"));
    EXPECT_TRUE(r.ReadBool(QStringLiteral("Flag")));
    // A read of the other type, or of a missing value, fails.
    EXPECT_THROW(r.ReadString(QStringLiteral("Neg")), LumacetError);
    EXPECT_THROW(r.ReadInteger(QStringLiteral("Font")), LumacetError);
    EXPECT_THROW(r.ReadInteger(QStringLiteral("Nothing")), LumacetError);
}

TEST(Registry, ReadWithDefaultWritesMissingNumbersBack)
{
    {
        Registry r;
        // The true argument creates the key if it is missing.
        r.OpenKey(QStringLiteral("K"), true);
        qint32 n = 0;
        bool b = true;
        QString s;
        ReadIntegerDef(r, QStringLiteral("Width"), n, 5);
        ReadBoolDef(r, QStringLiteral("SaveText"), b, false);
        ReadStringDef(r, QStringLiteral("Font"), s, QStringLiteral("Arial"));
        EXPECT_EQ(n, 5);
        EXPECT_FALSE(b);
        EXPECT_EQ(s, QStringLiteral("Arial"));
    }
    Registry r;
    r.OpenKey(QStringLiteral("K"), false);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("Width")), 5);
    EXPECT_FALSE(r.ReadBool(QStringLiteral("SaveText")));
    EXPECT_FALSE(r.ValueExists(QStringLiteral("Font"))) << "a missing string is not written back";
    qint32 n = 0;
    ReadIntegerDef(r, QStringLiteral("Width"), n, 9);
    EXPECT_EQ(n, 5) << "a stored value wins over the default";
}

TEST(Registry, DamagedOrHugeFilesStartFromWhatCanBeRead)
{
    // Cases: no bytes, binary bytes, a key A mixing one good line with a non-hex dword, an
    // unclosed name and a nine-digit dword, and 8 MiB of brackets.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xff\xfe\x00\x01 binary", 12),
        QByteArray("[A]\r\n\"Good\"=dword:0000000a\r\n\"Bad\"=dword:xyz\r\n\"Open=\"str\r\n\"Long\"=dword:123456789\r\n"),
        QByteArray(8 * 1024 * 1024, '['),
    };
    for (const QByteArray& data : cases) {
        writeRaw(data);
        Registry r;
        // Key A exists only when the file's text yields it; where it does, only the well-formed
        // value may survive.
        if (r.OpenKey(QStringLiteral("A"), false)) {
            EXPECT_EQ(r.ReadInteger(QStringLiteral("Good")), 10);
            EXPECT_FALSE(r.ValueExists(QStringLiteral("Bad")));
            EXPECT_FALSE(r.ValueExists(QStringLiteral("Open")));
            EXPECT_FALSE(r.ValueExists(QStringLiteral("Long")));
        }
        // Whatever the file held, new writes must still succeed and reach the file.
        r.OpenKey(QStringLiteral("B"), true);
        r.WriteInteger(QStringLiteral("X"), 1);
        EXPECT_NO_THROW(r.Flush());
    }
}

TEST(Registry, FlushReportsAWriteThatCannotHappen)
{
    // A folder where the file should be: the write fails, and says so.
    QDir().mkpath(Registry::filePath());
    Registry r;
    r.OpenKey(QStringLiteral("A"), true);
    r.WriteInteger(QStringLiteral("X"), 1);
    EXPECT_THROW(r.Flush(), LumacetError);
}

// Missing values filled in by the read-with-default routines are only written
// quietly: a settings folder that cannot be written does not make Flush fail,
// unless a plain write is pending too.
TEST(Registry, OnlyPlainWritesMakeAFailedFlushAnError)
{
    // Both plain-write cases set plain; string chooses between a string write and an integer
    // write, and throws is the expected outcome of Flush.
    const struct {
        const char* name;
        bool fillIn;     // read a missing integer and a missing boolean with defaults
        bool plain;      // then write a value plainly
        bool string;     // ... as a string
        bool throws;
    } cases[] = {
        {"defaults filled in", true, false, false, false},
        {"a plain number", false, true, false, true},
        {"a plain string", false, true, true, true},
        {"defaults, then a plain number", true, true, false, true},
    };
    // A file where the settings folder should be: nothing can be written there.
    const QString folder = QFileInfo(Registry::filePath()).absolutePath();
    // Creates the parent so that an empty file can take the settings folder's name.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registry r;
        r.OpenKey(QStringLiteral("\\Software\\Tamsel\\Test"), true);
        qint32 n = 0;
        bool b = false;
        if (c.fillIn) {
            ReadIntegerDef(r, QStringLiteral("Width"), n, 7);
            ReadBoolDef(r, QStringLiteral("Flag"), b, true);
            EXPECT_EQ(n, 7);
            EXPECT_TRUE(b);
            // The filled-in default sits in the in-memory store even though it can never be saved.
            EXPECT_EQ(r.ReadInteger(QStringLiteral("Width")), 7) << "the default is in the store all the same";
        }
        if (c.plain && c.string)
            r.WriteString(QStringLiteral("Font"), QStringLiteral("Arial"));
        else if (c.plain)
            r.WriteInteger(QStringLiteral("Top"), 3);
        if (c.throws)
            EXPECT_THROW(r.Flush(), LumacetError);
        else
            EXPECT_NO_THROW(r.Flush());
    }
}
