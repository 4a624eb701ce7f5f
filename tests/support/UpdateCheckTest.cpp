/*
 * Tests the update check end to end against a LocalHttpServer on the loopback address. The fixture
 * sends message boxes and URL opening to recording scripts and sets the environment variable that
 * points the check at the server. It then runs one check and inspects the boxes shown, the URLs
 * opened, the request the server saw and whether the temporary copy of the versions file is left
 * behind. Cases cover version comparison, servers that fail, stall, stream too much or redirect,
 * and files or links already sitting at the copy's path. Two plain tests call LocalCopy and
 * IsAllowedRedirect directly.
 */
#include "support/UpdateCheck.h"
#include "support/SmallDownload.h"

#include "LocalHttpServer.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// These texts are compared whole against what the check shows, so any change of wording in the
// check must be made here as well.
const QString NoVersionInfo = QStringLiteral(
    "Could not retrieve the version information from Tamsel.  Please check your internet connection and try again.");
const QString NoLumacetVersion = QStringLiteral(
    "Could not retrieve the version information for the Lumacet application from Tamsel.  Please try again later.");
const QString MostCurrent = QStringLiteral("You have the most current version of Lumacet available.");

QString NewerText(const char* yours, const char* current)
{
    return QStringLiteral("There is a newer version of Lumacet available.\n\nYour version: %1\nCurrent Version: %2\n\n"
                          "Do you want to visit Tamsel's website now?")
        .arg(QLatin1String(yours), QLatin1String(current));
}

// The leading section holds MajorVersion=99, which would read as newer if it were used. A passing
// case therefore also shows that only keys under the product's own section count; keys supplies
// that section's lines.
QByteArray VersionsFile(const char* keys)
{
    return QByteArray("[Other]\r\nMajorVersion=99\r\n[Lumacet]\r\n") + keys;
}

// Points the check at a local server, answers its boxes and records them and the opened URLs.
class UpdateCheckTest : public testing::Test {
protected:
    std::vector<msg::Record> boxes;
    // Returned for any box that offers Yes. It starts at No, so an unexpected question opens
    // nothing.
    msg::Button answer = msg::No;
    std::vector<QUrl> opened;

    void SetUp() override
    {
        msg::setScript([this](const msg::Record& r) {
            boxes.push_back(r);
            // Boxes without a Yes button get Ok, the only answer an information or warning box can
            // take.
            return (r.buttons & msg::Yes) ? answer : msg::Ok;
        });
        // Returning true makes the check see the page as opened without any browser starting.
        SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Undoes everything SetUp and the tests changed, so a later test does not inherit the scripts,
    // a short timeout or the server address.
    void TearDown() override
    {
        msg::setScript({});
        SetUrlOpener({});
        UpdateCheck::SetTimeoutMs(0);
        qunsetenv("LUMACET_UPDATE_URL");
    }

    // An ASSERT in this void helper returns from the helper only; the calling test goes on with
    // empty records. Clearing boxes and opened first gives each case only its own results.
    void Check(LocalHttpServer& server, const TVersionNumbers& running = {1, 6, 1, 0})
    {
        ASSERT_TRUE(server.listening());
        qputenv("LUMACET_UPDATE_URL", server.url().toEncoded());
        boxes.clear();
        opened.clear();
        UpdateCheck(running).Run();
    }

    QString OnlyBoxText() const
    {
        // EXPECT rather than ASSERT, so a wrong count is reported and the last box's text is still
        // compared; with no box it returns an empty string.
        EXPECT_EQ(boxes.size(), 1u);
        return boxes.empty() ? QString() : boxes.back().text;
    }

    // Every case asserts that nothing remains at this path once Run has returned.
    static QString TempCopy() { return GetTempFolder() + QStringLiteral("versions.tmp"); }
};

} // namespace

TEST_F(UpdateCheckTest, ComparesTheServedVersionWithTheRunningOne)
{
    struct Case {
        TVersionNumbers running;
        const char* keys;
        msg::Button answer;
        QString expected;
        bool opensProductPage;
    };
    const Case cases[] = {
        {{1, 6, 1, 0}, "MajorVersion=1\r\nMinorVersion=6\r\nMaintenance=2\r\nBuild=0\r\n", msg::Yes,
         NewerText("1.6.A", "1.6.B"), true},
        {{1, 6, 1, 0}, "MajorVersion=1\r\nMinorVersion=6\r\nMaintenance=1\r\n", msg::Yes, MostCurrent, false},
        {{1, 6, 1, 3}, "majorversion=1\r\nminorversion=6\r\nmaintenance=1\r\nbuild=0\r\n", msg::Yes, MostCurrent, false},
        {{1, 6, 1, 0}, "MajorVersion=1\r\nMinorVersion=6\r\nMaintenance=1\r\nBuild=5\r\n", msg::No,
         NewerText("1.6.A", "1.6.b5"), false},
        {{1, 6, 1, 0}, "MajorVersion=2\r\nMinorVersion=0\r\nMaintenance=0\r\nBuild=0\r\n", msg::Yes,
         NewerText("1.6.A", "2.0.@"), true},
    };
    for (const Case& c : cases) {
        // The server is made inside the loop, so each case gets a fresh port, connection count and
        // request list.
        LocalHttpServer server([&](QTcpSocket* s, const QByteArray&) {
            LocalHttpServer::answer(s, "200 OK", VersionsFile(c.keys));
        });
        answer = c.answer;
        Check(server, c.running);
        EXPECT_EQ(OnlyBoxText().toStdString(), c.expected.toStdString()) << c.keys;
        EXPECT_EQ(boxes.at(0).type, msg::Type::Information);
        // Only the "most current" box is a plain Ok message; every newer-version box asks Yes or
        // No.
        EXPECT_EQ(boxes.at(0).buttons, c.expected == MostCurrent ? msg::Buttons(msg::Ok) : msg::Yes | msg::No);
        ASSERT_EQ(opened.size(), c.opensProductPage ? 1u : 0u) << c.keys;
        if (c.opensProductPage) {
            // The product page is expected on the same server the versions file came from.
            EXPECT_EQ(opened.at(0), server.url().resolved(QUrl(QStringLiteral("/Lumacet.htm"))));
        }
        EXPECT_FALSE(QFileInfo::exists(TempCopy())) << "the local copy is removed after reading";

        // Exactly one request: the head recorded by the server holds only the request line and
        // headers, which are checked for path, Accept and User-Agent.
        ASSERT_EQ(server.requests.size(), 1);
        const QByteArray head = server.requests.at(0);
        EXPECT_TRUE(head.startsWith("GET /Downloads/versions.txt HTTP/1.1\r\n")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nAccept: text/html, */*\r\n")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nUser-Agent: Lumacet/" + AppVersion.toUtf8() + "\r\n")) << head.constData();
    }
}

// Every case must end in a warning box within 5 s against a 700 ms timeout. No page may open, only
// one connection may be made (so no redirect is followed), and fewer than 8 MB of the 50 MB body
// may be sent.
TEST_F(UpdateCheckTest, HostileOrBrokenServersEndInAWarningWithinTheTimeOut)
{
    constexpr qint64 Huge = 50LL * 1024 * 1024;
    struct Case {
        const char* name;
        std::function<void(LocalHttpServer&, QTcpSocket*)> respond;
        QString expected;
    };
    const Case cases[] = {
        {"404", [](LocalHttpServer&, QTcpSocket* s) { LocalHttpServer::answer(s, "404 Not Found", "missing"); },
         NoVersionInfo},
        {"HTML page with 200",
         [](LocalHttpServer&, QTcpSocket* s) {
             // A 200 whose body has no product section ends in the application-specific message
             // rather than the connection message.
             LocalHttpServer::answer(s, "200 OK", "<html><body>Welcome</body></html>", "X-Kind: html\r\n");
         },
         NoLumacetVersion},
        {"never answers", [](LocalHttpServer&, QTcpSocket*) {}, NoVersionInfo},
        {"50 MB announced", [&](LocalHttpServer& srv, QTcpSocket* s) { srv.stream(s, Huge, true); }, NoVersionInfo},
        {"50 MB unannounced", [&](LocalHttpServer& srv, QTcpSocket* s) { srv.stream(s, Huge, false); }, NoVersionInfo},
        {"redirect to plain HTTP",
         [](LocalHttpServer& srv, QTcpSocket* s) {
             // Same host and port, but the Location uses plain http, so the redirect must be
             // refused.
             LocalHttpServer::answer(s, "302 Found", "",
                                     "Location: " + srv.url().toEncoded() + "/Downloads/other.txt\r\n");
         },
         NoVersionInfo},
        {"redirect to another host",
         [](LocalHttpServer& srv, QTcpSocket* s) {
             QUrl other = srv.url();
             other.setHost(QStringLiteral("localhost"));
             other.setScheme(QStringLiteral("https"));
             LocalHttpServer::answer(s, "301 Moved", "", "Location: " + other.toEncoded() + "/v.txt\r\n");
         },
         NoVersionInfo},
    };
    // A short timeout keeps the "never answers" and streaming cases brief; the 5000 ms bound below
    // leaves room for slow machines.
    UpdateCheck::SetTimeoutMs(700);
    for (const Case& c : cases) {
        // The responder needs its own server, but the server takes the responder when it is built.
        // self is therefore set just after construction; it is read only when a request arrives,
        // by which time it is set.
        LocalHttpServer* self = nullptr;
        LocalHttpServer server([&](QTcpSocket* s, const QByteArray&) { c.respond(*self, s); });
        self = &server;
        QElapsedTimer clock;
        clock.start();
        Check(server);
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
        EXPECT_EQ(OnlyBoxText().toStdString(), c.expected.toStdString()) << c.name;
        EXPECT_EQ(boxes.at(0).type, msg::Type::Warning) << c.name;
        EXPECT_TRUE(opened.empty()) << c.name;
        EXPECT_EQ(server.connections, 1) << c.name << ": a refused redirect is not followed";
        // stream keeps at most about 256 KB waiting in the socket, so sentBytes stays close to
        // what the client really took. A small total shows the download was stopped while the body
        // was still arriving.
        EXPECT_LT(server.sentBytes, 8LL * 1024 * 1024) << c.name << ": the body is refused while it arrives";
        EXPECT_FALSE(QFileInfo::exists(TempCopy())) << c.name;
    }
}

TEST_F(UpdateCheckTest, WhatLiesAtTheLocalCopysNameIsNeverReadNorWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious.txt"));
    const QByteArray precious = "[Lumacet]\nMajorVersion=1\n";
    struct Case {
        const char* name;
        bool link;   // a symbolic link to a file elsewhere, or a stale copy
        const char* serverStatus;
        QString expected;
    };
    const Case cases[] = {
        // A stale copy naming a newer version must not be read after a failed download.
        {"stale copy, server fails", false, "404 Not Found", NoVersionInfo},
        {"planted link, server fails", true, "404 Not Found", NoVersionInfo},
        {"planted link, server answers", true, "200 OK", NewerText("1.6.A", "1.7.A")},
    };
    for (const Case& c : cases) {
        QFile::remove(target);
        QFile::remove(TempCopy());
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(precious);
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(target, TempCopy()));
        } else {
            QFile stale(TempCopy());
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write("[Lumacet]\nMajorVersion=9\nMinorVersion=9\n");
        }
        LocalHttpServer server([&](QTcpSocket* s, const QByteArray&) {
            LocalHttpServer::answer(s, c.serverStatus,
                                    VersionsFile("MajorVersion=1\nMinorVersion=7\nMaintenance=1\nBuild=0\n"));
        });
        Check(server);
        EXPECT_EQ(OnlyBoxText().toStdString(), c.expected.toStdString()) << c.name;
        // exists() follows links, so a dangling link reports false; isSymLink catches a link that
        // is still there.
        EXPECT_FALSE(QFileInfo(TempCopy()).exists() || QFileInfo(TempCopy()).isSymLink()) << c.name;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), precious) << c.name << ": the link's target is untouched";
    }
}

// LocalCopy must refuse to write when a link sits at its path, and Read then gives empty bytes.
// Otherwise it writes a file that group and others cannot read. On destruction it removes only a
// file it made: a planted link stays, and the link's target is neither created nor changed.
TEST(LocalCopy, IsCreatedAnewAndRemovedWhateverHappens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("versions.tmp"));
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    struct Case {
        const char* name;
        bool plantLink;
        bool targetExists;
    };
    const Case cases[] = {
        {"free name", false, false},
        {"link to an existing file", true, true},
        {"dangling link", true, false},
    };
    for (const Case& c : cases) {
        QFile::remove(target);
        QFile::remove(path);
        if (c.targetExists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        if (c.plantLink) {
            ASSERT_TRUE(QFile::link(target, path));
        }
        {
            LocalCopy copy(path);
            EXPECT_EQ(copy.Write("new data"), !c.plantLink) << c.name;
            EXPECT_EQ(copy.Read(), c.plantLink ? QByteArray() : QByteArray("new data")) << c.name;
            if (!c.plantLink) {
                EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << c.name;
            }
        }
        // In the dangling-link case the target must still not exist, which shows Write created
        // nothing through the link.
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists) << c.name << ": nothing created through the link";
        if (c.targetExists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("keep")) << c.name;
        }
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.plantLink) << c.name << ": a name that is not ours stays";
        if (!c.plantLink) {
            EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
        }
    }
}

// Only https on the same host is allowed. The second case shows that scheme and host compare
// without regard to case and that a different port is accepted. A host that merely begins with the
// original name, a URL carrying user info, http and ftp are all refused.
TEST(SmallDownload, FollowsRedirectsOnlyToHttpsOnTheSameHost)
{
    const QUrl from(QStringLiteral("https://www.tamsel.example/Downloads/versions.txt"));
    struct Case {
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.tamsel.example/new/versions.txt", true},
        {"HTTPS://WWW.Tamsel.Example:8443/v.txt", true},
        {"http://www.tamsel.example/v.txt", false},
        {"https://evil.example/v.txt", false},
        {"https://www.tamsel.example.evil.example/v.txt", false},
        {"https://user:pw@www.tamsel.example/v.txt", false},
        {"ftp://www.tamsel.example/v.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedRedirect(from, QUrl(QLatin1String(c.to))), c.allowed) << c.to;
}
