// The recovery record on the real main window: kept while there are unsaved
// changes, gone after a save, a drop or a normal close, offered back at the next
// start on the same file, refused for another version of it, and surviving a
// real SIGKILL of the editor.
#include "app/MainWindowFixture.h"
#include "gallery/PictureObjects.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/RecoveryStore.h"

#include <QAbstractSlider>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <functional>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RecoveryTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetNewTextDialogScript([](QString& text, bool&) {
            text = QStringLiteral("Harbour");
            return int(QDialog::Accepted);
        });
    }

    bool recordExists(const QString& file) const { return QFile::exists(recovery::RecordPathFor(file)); }

    // Waits the way the user's pause does: the record follows once the edits settle.
    bool waitForRecord(const QString& file)
    {
        return QTest::qWaitFor([&] { return recordExists(file); }, 10'000);
    }

    // Edits of every kind: the turns and the crop, the sliders, every object kind,
    // a pasted picture, a move.
    void makeEdits()
    {
        click("btnRotateLeft");
        control<QAbstractSlider>("tbBrightness")->setValue(15);
        control<QAbstractSlider>("tbSaturation")->setValue(-30);
        for (const char* button : {"SpBtn_ArrowDR", "SpBtn_Text", "SpBtn_OpenBox", "SpBtn_ClosedCircle", "SpBtn_LineUp",
                                   "SpBtn_Grid"})
            click(button);
        QImage stamp(40, 30, QImage::Format_ARGB32);
        stamp.fill(0xFF2060C0);
        stamp.setPixel(3, 3, 0x00000000);
        window->pictures().PlacePicture(stamp);
        Layer* moved = window->view()->layers().at(0);
        moved->setLocation(moved->location().translated(17, 9));
        click("btnCrop");
        click("btnRotateRight");
        QApplication::processEvents();
    }

    void apply()
    {
        click("btnApply");
        QApplication::processEvents();
    }
};

// Run as a child process by the crash test: edits, waits for the record, says so, and waits to be killed.
TEST_F(RecoveryTest, ChildEditsAndWaitsToBeKilled)
{
    const QString file = qEnvironmentVariable("LUMACET_RECOVERY_CHILD");
    if (file.isEmpty())
        GTEST_SKIP() << "run by CrashedEditsComeBackByteForByte";
    qputenv("XDG_STATE_HOME", qgetenv("LUMACET_RECOVERY_STATE")); // the parent's, where it looks
    open(file);
    makeEdits();
    ASSERT_TRUE(waitForRecord(file));
    std::fputs("edits recorded\n", stdout);
    std::fflush(stdout);
    QTest::qWait(60'000); // killed long before
    FAIL() << "not killed";
}

} // namespace

TEST_F(RecoveryTest, CrashedEditsComeBackByteForByte)
{
    // What the user would have saved had the editor not crashed.
    const QString reference = writeJpeg(QStringLiteral("reference.jpg"), 400, 300);
    open(reference);
    makeEdits();
    apply();
    window.reset();
    const QByteArray expected = bytesOf(reference);

    const QString file = writeJpeg(QStringLiteral("photo.jpg"), 400, 300);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMACET_RECOVERY_CHILD"), file);
    env.insert(QStringLiteral("LUMACET_RECOVERY_STATE"), qEnvironmentVariable("XDG_STATE_HOME"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecoveryTest.ChildEditsAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted(10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.readAllStandardOutput().contains("edits recorded") || child.state() == QProcess::NotRunning; }, 60'000) && child.state() == QProcess::Running)
        << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10'000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(recordExists(file));

    answers = {msg::Yes};
    open(file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Confirmation);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\"photo.jpg\""))) << qPrintable(boxes[0].text);
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(window->objects().imageObjects().Count(), 7);
    apply();
    EXPECT_EQ(bytesOf(file), expected);
    EXPECT_FALSE(recordExists(file));
}

TEST_F(RecoveryTest, NoRecordIsLeftAfterASaveADropOrANormalClose)
{
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 320, 240);
    open(file);
    EXPECT_FALSE(recordExists(file));
    click("SpBtn_OpenBox");
    ASSERT_TRUE(waitForRecord(file));
    apply();
    EXPECT_FALSE(recordExists(file));

    click("SpBtn_Grid");
    ASSERT_TRUE(waitForRecord(file));
    answers = {msg::No}; // do not save
    window->close();
    EXPECT_FALSE(recordExists(file));
    window.reset();

    // All undone: nothing unsaved, nothing kept.
    open(file);
    click("SpBtn_ClosedCircle");
    ASSERT_TRUE(waitForRecord(file));
    menuAction("mnuUndo")->trigger();
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recordExists(file); }, 10'000));
}

TEST_F(RecoveryTest, ANoAnswerRemovesTheRecordAndTheFileIsUntouched)
{
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 320, 240);
    const QByteArray original = bytesOf(file);
    open(file);
    click("SpBtn_OpenBox");
    ASSERT_TRUE(waitForRecord(file));
    const QByteArray record = bytesOf(recovery::RecordPathFor(file));
    answers = {msg::No};
    window->close(); // the record goes with the dropped changes: put it back as a crash leaves it
    window.reset();
    QFile put(recovery::RecordPathFor(file));
    ASSERT_TRUE(put.open(QIODevice::WriteOnly));
    put.write(record);
    put.close();

    boxes.clear();
    answers = {msg::No};
    open(file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Confirmation);
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_FALSE(applyEnabled());
    EXPECT_FALSE(recordExists(file));
    EXPECT_EQ(bytesOf(file), original);
}

TEST_F(RecoveryTest, ARecordThatDoesNotFitOrCannotBeReadIsSetAside)
{
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 320, 240);
    open(file);
    click("SpBtn_OpenBox");
    ASSERT_TRUE(waitForRecord(file));
    const QByteArray good = bytesOf(recovery::RecordPathFor(file));
    window.reset(); // gone without a close, as a crash goes
    const QByteArray original = bytesOf(file);
    QJsonObject future = QJsonDocument::fromJson(good).object();
    future.insert("version", 99);
    QJsonObject elsewhere = QJsonDocument::fromJson(good).object();
    QJsonObject named = elsewhere.value("file").toObject();
    named.insert("path", "/etc/passwd");
    elsewhere.insert("file", named);

    const struct {
        const char* what;
        std::function<void()> prepare;
        const char* says;
    } cases[] = {
        {"another version of the file", [&] { PictureIO::saveJpeg(file, testpics::gradient(320, 240)); }, "changed since"},
        {"cut short", [&] { QFile f(recovery::RecordPathFor(file)); f.open(QIODevice::WriteOnly); f.write(good.left(good.size() / 3)); },
         "damaged"},
        {"of a future format", [&] {
             QFile f(recovery::RecordPathFor(file));
             f.open(QIODevice::WriteOnly);
             f.write(QJsonDocument(future).toJson());
         }, "newer version"},
        {"naming another file", [&] {
             QFile f(recovery::RecordPathFor(file));
             f.open(QIODevice::WriteOnly);
             f.write(QJsonDocument(elsewhere).toJson());
         }, "names another file"},
        {"a folder in its place", [&] {
             QFile::remove(recovery::RecordPathFor(file));
             QDir().mkpath(recovery::RecordPathFor(file));
         }, "cannot be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile(recovery::RecordPathFor(file)).remove();
        QDir(recovery::RecordPathFor(file)).removeRecursively();
        {
            QFile f(recovery::RecordPathFor(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(good);
        }
        c.prepare();
        const QByteArray before = bytesOf(file);
        boxes.clear();
        open(file);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type, msg::Type::Warning);
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(c.says))) << qPrintable(boxes[0].text);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("set aside"))) << qPrintable(boxes[0].text);
        EXPECT_EQ(window->objects().imageObjects().Count(), 0);
        EXPECT_FALSE(window->document().workBitmap().isNull()); // the photo still opens
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_FALSE(QFileInfo::exists(recovery::RecordPathFor(file)) && QFileInfo(recovery::RecordPathFor(file)).isFile());
        window.reset();
        PictureIO::saveJpeg(file, testpics::gradient(320, 240)); // as it was
        QFile restore(file);
        restore.open(QIODevice::WriteOnly);
        restore.write(original);
    }
}

TEST_F(RecoveryTest, ALargePhotoIsOfferedItsEditsOnceItsWholePictureIsThere)
{
    // Above the size that loads on a worker after a quick look.
    const QString file = writeJpeg(QStringLiteral("large.jpg"), 3600, 2400);
    open(file);
    window->document().WaitUntilLoaded();
    click("SpBtn_ClosedBox");
    ASSERT_TRUE(waitForRecord(file));
    window.reset(); // gone without a close, as a crash goes

    answers = {msg::Yes};
    open(file);
    EXPECT_TRUE(boxes.empty()); // not while the picture still loads
    window->document().WaitUntilLoaded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
    EXPECT_EQ(boxes[0].type, msg::Type::Confirmation);
    ASSERT_EQ(window->objects().imageObjects().Count(), 1);
    EXPECT_EQ(window->objects().imageObjects().Items(0)->FKind, okBox);
    EXPECT_TRUE(applyEnabled());
}
