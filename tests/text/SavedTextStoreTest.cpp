/*
 * Tests the saved text list at two levels: turning bytes into items and back, and reading and
 * writing the list's file on disk. ParseSavedText splits on CR, LF or CR LF, stops the whole list
 * at the first NUL, and decodes each line as UTF-8, or as Windows-1252 when that line's bytes are
 * not valid UTF-8. FormatSavedText writes UTF-8 with CR LF after every item. The sorting and
 * lookup helpers ignore letter case. The file tests share nothing but a fresh temporary directory
 * per test, and check errors, pipes, replacement that leaves the old file whole on failure, and
 * the .bak copy.
 */
#include "text/SavedTextStore.h"

#include "SavedTextFiles.h"
#include "platform/LumacetError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace savedtextfiles;

namespace {

// Takes an explicit length so that embedded NUL bytes stay in the array, which the NUL cases below
// need.
QByteArray bytes(const char* s, qsizetype n) { return QByteArray(s, n); }
// sizeof on a string literal counts its closing NUL, hence the minus one: BYTES("a\r\n") is 3
// bytes. It only works on literals, not on pointers.
#define BYTES(s) bytes(s, sizeof(s) - 1)

// Expected texts with non-ASCII letters are written as UTF-16 literals, so each is stated as code
// units rather than as narrow bytes.
QStringList utf16(std::initializer_list<const char16_t*> items)
{
    QStringList out;
    for (const char16_t* s : items)
        out << QString::fromUtf16(s);
    return out;
}

} // namespace

TEST(SavedTextStore, ReadsLinesEndingsEncodingsAndStopsAtNul)
{
    struct Case {
        const char* what;
        QByteArray file;
        QStringList items;
    };
    // A NUL ends the whole list, not just its line, so nothing after it is read. A line whose
    // bytes fail UTF-8 (bad, overlong, surrogate or cut short) falls back to Windows-1252 alone,
    // and its neighbours still read as UTF-8. Codes that Windows-1252 leaves undefined keep their
    // own value.
    const Case cases[] = {
        {"empty file", BYTES(""), {}},
        {"last line without ending", BYTES("a"), {"a"}},
        {"ending after the last line adds no item", BYTES("a\r\n"), {"a"}},
        {"CR, LF and CR LF mixed", BYTES("a\rb\nc\r\nd"), {"a", "b", "c", "d"}},
        {"empty lines are empty items", BYTES("\r\n\r\nx\n\ny"), {"", "", "x", "", "y"}},
        {"LF then CR is two endings", BYTES("a\n\rb"), {"a", "", "b"}},
        {"CR CR LF is two endings", BYTES("a\r\r\nb"), {"a", "", "b"}},
        {"NUL in a line", BYTES("ab\0cd\r\nef"), {"ab"}},
        {"NUL at the start of a line", BYTES("x\r\n\0rest\r\n"), {"x"}},
        {"blanks kept", BYTES("  two  \r\n\t"), {"  two  ", "\t"}},
        {"UTF-8", BYTES("caf\xC3\xA9\r\n\xE2\x82\xAC 5"), utf16({u"café", u"€ 5"})},
        {"UTF-8 byte-order mark skipped", BYTES("\xEF\xBB\xBFhi\r\n"), {"hi"}},
        {"Windows-1252", BYTES("caf\xE9\r\n\x80 \x93q\x94\r\n\x9F\xFF"), utf16({u"café", u"€ “q”", u"Ÿÿ"})},
        {"a bad byte makes only its own line Windows-1252", BYTES("na\xC3\xAFve\r\ncaf\xE9\r\n\xE2\x82\xAC"),
         utf16({u"naïve", u"café", u"€"})},
        {"mark skipped before a Windows-1252 line", BYTES("\xEF\xBB\xBF" "caf\xE9"), utf16({u"café"})},
        {"mark on a later line is text", BYTES("a\r\n\xEF\xBB\xBF" "b"), {"a", QChar(0xFEFF) + QStringLiteral("b")}},
        {"overlong UTF-8 is not UTF-8", BYTES("\xC0\xAF"), utf16({u"\u00C0\u00AF"})},
        {"encoded surrogate is not UTF-8", BYTES("\xED\xA0\x80"), utf16({u"\u00ED\u00A0\u20AC"})},
        {"UTF-8 cut short at the end", BYTES("ok\r\n\xE2\x82"), utf16({u"ok", u"\u00E2\u201A"})},
        {"codes Windows-1252 leaves out keep their value", BYTES("\x81\x8D\x8F\x90\x9D"),
         utf16({u"\u0081\u008D\u008F\u0090\u009D"})},
    };
    // EXPECT rather than ASSERT, so every failing case is reported, each labelled with its
    // description.
    for (const Case& c : cases)
        EXPECT_EQ(ParseSavedText(c.file), c.items) << c.what;
}

TEST(SavedTextStore, WritesUtf8WithCrLfAfterEveryLine)
{
    struct Case {
        QStringList items;
        QByteArray file;
        bool readsBack;
    };
    // Line breaks and NUL inside an item are written as a space, which is why those items cannot
    // read back. A first item that starts with U+FEFF gets a second mark in front, because the
    // reader skips exactly one.
    const Case cases[] = {
        {{}, BYTES(""), true},
        {{"A", "", "b c "}, BYTES("A\r\n\r\nb c \r\n"), true},
        {utf16({u"é€", u"\u00C3\u00A9"}), BYTES("\xC3\xA9\xE2\x82\xAC\r\n\xC3\x83\xC2\xA9\r\n"), true},
        // One item is one line, whatever it holds.
        {{"x\ny", "p\rq", QString::fromUtf16(u"n\0l", 3)}, BYTES("x y\r\np q\r\nn l\r\n"), false},
        // A first item that starts with U+FEFF would read as a byte-order mark and lose it.
        {{QChar(0xFEFF) + QStringLiteral("a"), "b"}, BYTES("\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\nb\r\n"), true},
        {{"a", QChar(0xFEFF) + QStringLiteral("b")}, BYTES("a\r\n\xEF\xBB\xBF" "b\r\n"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSavedText(c.items), c.file) << c.items.join('|').toStdString();
        // The round trip is checked only where the format can hold the items exactly.
        if (c.readsBack) {
            EXPECT_EQ(ParseSavedText(FormatSavedText(c.items)), c.items) << "reads back";
        }
    }
}

TEST(SavedTextStore, OrderAndEqualityIgnoreLetterCase)
{
    QStringList items{"b", "A", "c", "", "a b", "B"};
    // The sort is stable: "b" and "B" compare equal and stay in their input order.
    SortTextItems(items);
    EXPECT_EQ(items, (QStringList{"", "A", "a b", "b", "B", "c"})) << "equal items keep their order";

    struct Case {
        const char* text;
        qsizetype position, index;
    };
    const QStringList sorted{"Apple", "banana", "Cherry"};
    // The position is where the text would be inserted and the index is -1 when it is absent.
    // "avocado" would go after "Apple" at 1. "cherry " has a trailing blank, so it is not found
    // and would go at the end, 3.
    const Case cases[] = {{"apple", 1, 0}, {"BANANA", 2, 1}, {"avocado", 1, -1}, {"", 0, -1}, {"zed", 3, -1}, {"cherry ", 3, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SortedTextItemPosition(sorted, QString::fromUtf8(c.text)), c.position) << c.text;
        EXPECT_EQ(IndexOfTextItem(sorted, QString::fromUtf8(c.text)), c.index) << c.text;
    }
    EXPECT_TRUE(SameTextItem(QString::fromUtf16(u"ÉTÉ"), QString::fromUtf16(u"été")));

    // Alphabetical, not by code point: accented letters sort with their base letter.
    QStringList words = utf16({u"zebra", u"Über", u"étiquette", u"Zoo", u"apple", u"Ärger", u"eagle"});
    SortTextItems(words);
    EXPECT_EQ(words, utf16({u"apple", u"Ärger", u"eagle", u"étiquette", u"Über", u"zebra", u"Zoo"}));
    // "Über" sorts with U, between apple and zebra, so it would be inserted at 1.
    EXPECT_EQ(SortedTextItemPosition(utf16({u"apple", u"zebra"}), QString::fromUtf16(u"Über")), 1);
}

// Each test gets its own empty directory. The list file does not exist until a test writes it.
class SavedTextFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("SavedTextItems.txt"));
};

TEST_F(SavedTextFileTest, ReaderSurvivesALongLineMixedEndingsAndANul)
{
    // A 1 MiB line checks that a long line is read whole, with no length limit per line.
    const QByteArray longLine(1 << 20, 'x');
    put(file, "first\r" + longLine + "\n\r\nlast\0hidden\r\nmore");
    const QStringList items = ReadSavedTextItems(file);
    // "first" ends with CR, the long line with LF, and CR LF gives an empty item. "last" is cut at
    // the NUL, which also hides "more".
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], QStringLiteral("first"));
    EXPECT_EQ(items[1].toLatin1(), longLine);
    EXPECT_EQ(items[2], QString());
    EXPECT_EQ(items[3], QStringLiteral("last"));

    // A missing file is an empty list, not an error.
    EXPECT_EQ(ReadSavedTextItems(dir.filePath(QStringLiteral("missing.txt"))), QStringList()) << "no file, no items";
}

TEST_F(SavedTextFileTest, UnreadableListIsAnErrorNamingTheFile)
{
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dangling = dir.filePath(QStringLiteral("link.txt"));
    // The link points at a name that does not exist, so the path is present but cannot be opened.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));
    for (const QString& path : {folder, dangling}) {
        try {
            ReadSavedTextItems(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const LumacetError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read the saved text file \"%1\": ").arg(path)))
                << e.message().toStdString();
        }
    }
}

TEST_F(SavedTextFileTest, PipeAtThePathIsRefusedWithoutWaiting)
{
    // A FIFO opened for reading blocks until a writer appears, so the reader must refuse it
    // without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    // Should the reader wait for a writer, one comes after two seconds and writes
    // nothing: the test then fails instead of hanging.
    std::atomic<bool> done{false};
    // It waits two seconds (200 x 10 ms), then keeps opening and closing the write end. That
    // releases a reader stuck in open, so the test fails on the time check below instead of
    // hanging. The non-blocking open fails while no reader is waiting, hence the loop.
    std::thread writer([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        ReadSavedTextItems(file);
        ADD_FAILURE() << "read the pipe";
    } catch (const LumacetError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read the saved text file \"%1\": ").arg(file)))
            << e.message().toStdString();
    }
    EXPECT_THROW(WriteSavedTextItems(file, {"x"}), LumacetError) << "the pipe is not replaced either";
    // Both calls must finish well before the writer's two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The writer loops until done is set, so setting it must come before join, or join never
    // returns.
    done = true;
    writer.join();
}

TEST_F(SavedTextFileTest, WriteReplacesTheFileOrLeavesItWhole)
{
    put(file, BYTES("old\rlist\r"));
    WriteSavedTextItems(file, {"A", "b"});
    EXPECT_EQ(contents(file), BYTES("A\r\nb\r\n"));

    const QByteArray before = contents(file);
    {
        // Writes past 4 bytes fail partway, so the new list can only be partly written. It is kept
        // in its own block so that it ends before the checks.
        FileSizeLimit limit(4);
        ASSERT_TRUE(limit.set());
        EXPECT_THROW(WriteSavedTextItems(file, {"a much longer list", "than fits"}), LumacetError);
    }
    // The old file is byte for byte unchanged and no partial file remains, so the new list is
    // written elsewhere and only then put in place.
    EXPECT_EQ(contents(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SavedTextItems.txt"})
        << "no temporary file is left behind";
}

TEST_F(SavedTextFileTest, ListWithAHiddenTailIsKeptBesideTheNewOne)
{
    const QByteArray damaged = BYTES("shown\r\n\0never shown\r\n");
    put(file, damaged);
    // The read stopped at the NUL, so writing drops "never shown". The damaged bytes are kept in
    // .bak.
    WriteSavedTextItems(file, ReadSavedTextItems(file) << QStringLiteral("added"));
    EXPECT_EQ(contents(file), BYTES("shown\r\nadded\r\n"));
    EXPECT_EQ(contents(file + QStringLiteral(".bak")), damaged);

    // A line that was read as Windows-1252 may have been misread: the file is kept too.
    QFile::remove(file + QStringLiteral(".bak"));
    const QByteArray mixed = BYTES("na\xC3\xAFve\r\ncaf\xE9\r\n");
    put(file, mixed);
    WriteSavedTextItems(file, ReadSavedTextItems(file));
    // The line read as Windows-1252 is written back as UTF-8 (E9 becomes C3 A9), while the valid
    // UTF-8 line keeps its bytes.
    EXPECT_EQ(contents(file), BYTES("na\xC3\xAFve\r\ncaf\xC3\xA9\r\n")) << "good lines stay as they were";
    EXPECT_EQ(contents(file + QStringLiteral(".bak")), mixed);

    // A sound list makes no copy.
    QFile::remove(file + QStringLiteral(".bak"));
    // The file being replaced now holds only valid UTF-8 lines and no NUL.
    WriteSavedTextItems(file, {"x"});
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bak")));
}
