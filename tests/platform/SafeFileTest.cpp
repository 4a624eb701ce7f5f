#include "platform/SafeFile.h"

#include "platform/LumacetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// What a failed write leaves behind is covered by the save tests of PictureIO,
// which go through this function.

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

mode_t permissions(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a link says, as stored; empty when path is no link.
QString linkText(const QString& path)
{
    char text[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, int(n)));
}

// Sets the process umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

class SafeFileTest : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(SafeFileTest, ReplacesTheContentsAndKeepsThePermissions)
{
    const QString file = path("photo.jpg");
    writeFileReplacing(file, QByteArray(5000, 'a'));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

    writeFileReplacing(file, "new");
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(permissions(file), mode_t(0640));
    EXPECT_EQ(entries(m_dir.path()), QStringList{"photo.jpg"}) << "a temporary file was left behind";
}

TEST_F(SafeFileTest, NewFileGetsThePermissionsTheUmaskAllows)
{
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        const QString file = path(QStringLiteral("new-%1.jpg").arg(mask, 0, 8));
        writeFileReplacing(file, "data");
        EXPECT_EQ(contents(file), "data");
        EXPECT_EQ(permissions(file), mode_t(0666 & ~mask));
    }
}

TEST_F(SafeFileTest, WritingThroughALinkReplacesTheFileItPointsTo)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("pictures"));
    const QString real = path("pictures/real.jpg");
    const QString link = path("link.jpg");
    writeFileReplacing(real, "old");
    ASSERT_TRUE(QFile::link(real, link));

    writeFileReplacing(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), "new");
    EXPECT_EQ(entries(path("pictures")), QStringList{"real.jpg"});
}

} // namespace

namespace {

// What a refused write leaves: the message, and the target as it was.
TEST_F(SafeFileTest, TargetsThatMayNotBeReplacedAreRefusedAndLeftAlone)
{
    const struct {
        const char* name;
        mode_t mode;    // of the target file; 0 for a pipe
        bool viaLink;   // the document is a link to the target
        const char* reason;
    } cases[] = {
        {"read-only", 0444, false, "Permission denied"},
        {"read-only behind a link", 0400, true, "Permission denied"},
        {"a pipe", 0, false, "it is not a regular file"},
        {"a pipe behind a link", 0, true, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sub = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(sub));
        const QString target = sub + QStringLiteral("/target.jpg");
        const QByteArray native = QFile::encodeName(target);
        if (c.mode == 0) {
            ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
        } else {
            writeFileReplacing(target, "old");
            ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        }
        const QString document = c.viaLink ? sub + QStringLiteral("/link.jpg") : target;
        if (c.viaLink) {
            ASSERT_TRUE(QFile::link(target, document));
        }

        try {
            writeFileReplacing(document, "new");
            ADD_FAILURE() << "the write was not refused";
        } catch (const LumacetError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Cannot write the file \"%1\": %2").arg(document, QString::fromLatin1(c.reason)));
        }
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        if (c.mode == 0) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        } else {
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            ::chmod(native.constData(), 0644); // readable for the check, whoever runs it
            EXPECT_EQ(contents(target), "old");
        }
        EXPECT_EQ(QFileInfo(document).isSymLink(), c.viaLink);
        QStringList expected{QStringLiteral("target.jpg")};
        if (c.viaLink)
            expected.prepend(QStringLiteral("link.jpg"));
        EXPECT_EQ(entries(sub), expected) << "a temporary file was left behind";
    }
}

// A link whose target was deleted is written through, as writing into the link
// would: the target is made again and the link stays a link.
TEST_F(SafeFileTest, ALinkWhoseTargetIsGoneIsWrittenThrough)
{
    const struct {
        const char* name;
        const char* linkTo;    // as stored in the link, relative to the link's folder
        bool absolute;         // store it as an absolute path instead
        bool chained;          // the link points at a second link that points there
        const char* created;   // the file that receives the data; nullptr: the save fails
    } cases[] = {
        {"relative", "pictures/photo.jpg", false, false, "pictures/photo.jpg"},
        {"absolute", "pictures/photo.jpg", true, false, "pictures/photo.jpg"},
        {"up and down", "pictures/../pictures/photo.jpg", false, false, "pictures/photo.jpg"},
        {"two links", "pictures/photo.jpg", false, true, "pictures/photo.jpg"},
        {"folder gone", "gone/photo.jpg", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sub = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(sub + QStringLiteral("/pictures")));
        const QString linkTo = c.absolute ? sub + u'/' + QString::fromLatin1(c.linkTo) : QString::fromLatin1(c.linkTo);
        const QString document = sub + QStringLiteral("/document.jpg");
        const QString first = c.chained ? QStringLiteral("second.jpg") : linkTo;
        ASSERT_EQ(::symlink(QFile::encodeName(first).constData(), QFile::encodeName(document).constData()), 0);
        if (c.chained) {
            ASSERT_EQ(::symlink(QFile::encodeName(linkTo).constData(),
                                QFile::encodeName(sub + QStringLiteral("/second.jpg")).constData()), 0);
        }

        if (c.created) {
            writeFileReplacing(document, "new");
            EXPECT_EQ(contents(sub + u'/' + QString::fromLatin1(c.created)), "new");
            EXPECT_EQ(entries(sub + QStringLiteral("/pictures")), QStringList{QStringLiteral("photo.jpg")});
        } else {
            try {
                writeFileReplacing(document, "new");
                ADD_FAILURE() << "the write succeeded";
            } catch (const LumacetError& e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Cannot write the file \"%1\": No such file or directory").arg(document));
            }
            EXPECT_FALSE(QFileInfo::exists(sub + QStringLiteral("/gone")));
        }
        EXPECT_EQ(linkText(document), first) << "the link is kept as it was";
    }
}

} // namespace
