/*
 * Tests the Help menu: the support mail URL, handing the mail and home page to the desktop's
 * opener, the error when no mail handler exists, the About box and the update check. The fixture
 * places a script named xdg-open at the front of PATH. Each call appends its arguments as one line
 * to a file named opened, and the script exits with the number stored in a file named status.
 * openerExits sets that number and opened() reads the calls back. TearDown restores PATH, the
 * update check's timeout and its URL variable before the base fixture tears down.
 */
#include "LocalHttpServer.h"
#include "app/Common.h"
#include "app/MainWindowFixture.h"
#include "platform/OpenUrl.h"
#include "support/About_Lumacet.h"
#include "support/SupportMail.h"
#include "support/UpdateCheck.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest/QTest>

namespace {

// The desktop's own opener is used, with a stand-in xdg-open first on the PATH that
// notes the URL it is given and exits with the status a test chooses (3 is
// xdg-open's "no method available").
class HelpMenuTest : public MainWindowTest {
protected:
    QTemporaryDir bin;
    // Captured when the fixture is built, before SetUp changes PATH, so TearDown can restore it.
    QByteArray savedPath = qgetenv("PATH");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetUrlOpener({});
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "printf '%s\\n' \"$*\" >> \"$here/opened\"\n"
                     "exit $(cat \"$here/status\")\n");
        script.close();
        // Owner execute permission is needed for the PATH lookup to run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The status file must exist before any trigger, because the script reads its exit code
        // from it; 0 reports success.
        openerExits(0);
        // Prepending makes this script win over any xdg-open installed on the system.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
        qunsetenv("LUMACET_UPDATE_URL");
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        UpdateCheck::SetTimeoutMs(0);
        qunsetenv("LUMACET_UPDATE_URL");
        MainWindowTest::TearDown();
    }
    void trigger(const char* name) { window->findChild<QAction*>(QLatin1String(name))->trigger(); }
    void openerExits(int status)
    {
        QFile file(bin.filePath(QStringLiteral("status")));
        // WriteOnly truncates the file, so each call replaces the previous code.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(status));
    }
    // The URLs xdg-open was given, in order.
    QStringList opened() const
    {
        QFile file(bin.filePath(QStringLiteral("opened")));
        // No file yet means the opener was never called.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

// Fifty dashes frame the version line of the mail body.
const QString Rule(50, u'-');

} // namespace

TEST(SupportMail, OneRecipientSubjectAndThreeLineBodyNamingTheVersion)
{
    for (const char* version : {"1.6.A", "1.6.b3"}) {
        const QUrl url = SupportMailUrl(QLatin1String(version));
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), QStringLiteral("support@tamsel.example")) << "one recipient, no smtp: prefix";
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        ASSERT_EQ(items.size(), 2) << "subject and body only: no further recipients, copies or attachments";
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Re: Lumacet"));
        // The body is rule, CRLF, version line, CRLF, rule, CRLF.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  Rule + QStringLiteral("\r\nTamsel's Lumacet Version ") + QLatin1String(version) +
                      QStringLiteral("\r\n") + Rule + QStringLiteral("\r\n"));
        const QByteArray encoded = url.toEncoded();
        // CRLF must travel percent-encoded, and no raw space or carriage return may remain in the
        // encoded URL.
        EXPECT_TRUE(encoded.contains("%0D%0A")) << encoded.constData();
        EXPECT_FALSE(encoded.contains(' ') || encoded.contains('\r')) << encoded.constData();
        EXPECT_FALSE(encoded.contains("Beta"));
    }
}

TEST_F(HelpMenuTest, MailAndHomePageGoToTheDesktopsHandlers)
{
    open();
    const QString mail = QString::fromUtf8(SupportMailUrl(AppVersion).toEncoded());
    trigger("mnuEmailTamselSupport");
    trigger("mnuEmailTamselSupport");
    trigger("mnuTamselsHomePage");
    const QStringList want{mail, mail, QStringLiteral("https://www.tamsel.example/")};
    // Joining the lists into one string shows the whole call sequence when they differ.
    EXPECT_EQ(opened().join(u'\n').toStdString(), want.join(u'\n').toStdString())
        << "the second mail carries nothing of the first";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpMenuTest, NoMailProgramIsReportedWhenTheDesktopFindsNoHandler)
{
    open();
    // Exit status 3 applies to every call from here on.
    openerExits(3);
    trigger("mnuTamselsHomePage");
    EXPECT_TRUE(boxes.empty()) << "a home page that does not open is not reported";
    trigger("mnuEmailTamselSupport");
    EXPECT_EQ(opened().size(), 2) << "both went to the desktop's opener";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.at(0).type, msg::Type::Error);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("There is no mail program set up on this machine"));
}

TEST_F(HelpMenuTest, AboutBoxShowsTheVersionAndClosesWithEnterOrEsc)
{
    open();
    EXPECT_FALSE(window->windowIcon().isNull());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool seen = false;
        // The About box runs modally, so trigger() below does not return until it closes; a zero
        // timer fires inside its event loop to inspect the box and then close it with the key.
        QTimer::singleShot(0, window.get(), [&] {
            auto* about = qobject_cast<TFAbout_Lumacet*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            seen = true;
            EXPECT_EQ(about->windowTitle(), QStringLiteral("About Tamsel Lumacet"));
            EXPECT_EQ(about->size(), QSize(498, 239));
            EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "fixed size";
            EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                      QStringLiteral("Version ") + AppVersion);
            const QImage icon = about->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
            ASSERT_EQ(icon.size(), QSize(32, 32));
            EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255) << "the program's icon is drawn";
            // The box is drawn in the window colour, the one behind text fields, not the dialog face.
            const QPalette palette = about->palette();
            ASSERT_NE(palette.color(QPalette::Base), palette.color(QPalette::Window));
            EXPECT_EQ(about->grab().toImage().pixelColor(2, 2), palette.color(QPalette::Base));
            EXPECT_LE((about->frameGeometry().center() - window->frameGeometry().center()).manhattanLength(), 4)
                << "centred on the main window";
            QTest::keyClick(about, key);
        });
        trigger("mnuAbout");
        EXPECT_TRUE(seen);
        // A closed box must be deleted, not just hidden.
        EXPECT_EQ(window->findChild<TFAbout_Lumacet*>(), nullptr) << "freed when closed";
    }
}

TEST_F(HelpMenuTest, CheckKeepsTheWindowBusyAndStartsNoSecondCheck)
{
    // The server never answers, so the check stays running until the 600 ms timeout.
    LocalHttpServer server([](QTcpSocket*, const QByteArray&) {}); // accepts and never answers
    ASSERT_TRUE(server.listening());
    qputenv("LUMACET_UPDATE_URL", server.url().toEncoded());
    UpdateCheck::SetTimeoutMs(600);
    open();
    auto* check = window->findChild<QAction*>(QStringLiteral("mnuCheckforUpdates"));
    bool waited = false;
    // At 200 ms the check is still waiting, so the busy state can be inspected and a second run
    // attempted.
    QTimer::singleShot(200, window.get(), [&] {
        waited = true;
        EXPECT_TRUE(UpdateCheck::IsRunning());
        EXPECT_FALSE(check->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        check->trigger();           // disabled: ignored
        UpdateCheck().Run(check);   // and the check itself refuses a second run
    });
    // trigger() returns only after the check has finished, which is why waited can be tested right
    // after it.
    check->trigger();
    EXPECT_TRUE(waited);
    // A single connection shows that both the disabled action and the second Run started nothing.
    EXPECT_EQ(server.connections, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Could not retrieve the version information from Tamsel.  "
                                               "Please check your internet connection and try again."));
    // Once the check fails, the action is enabled again and the wait cursor is removed.
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
