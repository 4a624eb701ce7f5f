// Opening, saving and the unsaved-changes question, through the real main window.
#include "app/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QTest>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace {

// Whole contents of the file, or empty when it cannot be opened, as with a folder or a missing
// file.
QByteArray bytesOf(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Header facts of a written JPEG, read with libjpeg.
struct JpegFacts {
    // Set only once the header was read without error.
    bool ok = false;
    int components = 0;
    bool progressive = false;
    int width = 0, height = 0;
    int quant0 = 0; // first luminance quantiser: 3 at quality 90
};

// mgr comes first, so the error manager pointer libjpeg holds, which points at mgr, can be cast
// back to the whole ErrorJump to reach jump.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back into factsOf.
void onError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }

// Reads only the header of data: image size, component count, progressive mode and the first entry
// of quantisation table 0. Any libjpeg error jumps back to the setjmp, frees the decompressor and
// returns facts with ok false.
JpegFacts factsOf(const QByteArray& data)
{
    JpegFacts facts;
    jpeg_decompress_struct cinfo;
    ErrorJump err;
    // The error manager is set before jpeg_create_decompress, as libjpeg requires.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return facts;
    }
    jpeg_create_decompress(&cinfo);
    // Reads straight from data's buffer, so data must outlive cinfo.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    facts.ok = true;
    facts.components = cinfo.num_components;
    facts.progressive = cinfo.progressive_mode;
    facts.width = int(cinfo.image_width);
    facts.height = int(cinfo.image_height);
    // The table pointer may be null, and quant0 is then 0.
    facts.quant0 = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

} // namespace

// The name box shows only the file name, not its folder; an upper-case .JPEG extension and a space
// in the name are accepted, and Apply starts disabled.
TEST_F(MainWindowTest, LoadsTheCommandLinePictureAndShowsItsNameAndSize)
{
    const QString file = writeJpeg(QStringLiteral("photo one.JPEG"), 120, 80);
    open(file);
    EXPECT_EQ(window->document().fileName(), file);
    EXPECT_EQ(control<QLineEdit>("Edit_FileName")->text(), QStringLiteral("photo one.JPEG"));
    EXPECT_EQ(control<QLineEdit>("Edit_ImageWidth")->text(), QStringLiteral("120"));
    EXPECT_EQ(control<QLineEdit>("Edit_ImageHeight")->text(), QStringLiteral("80"));
    EXPECT_EQ(visibleTab(), QStringLiteral("TabSheet_Image"));
    EXPECT_EQ(window->view()->size(), QSize(120, 80));
    EXPECT_EQ(window->document().workBitmap().size(), QSize(120, 80));
    EXPECT_TRUE(control("SpBtn_Grid")->isEnabled());
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(boxes.empty());
}

// Each file holds a real JPEG, so the refusal rests on the extension alone, including a name that
// only contains .jpg and one with no extension.
TEST_F(MainWindowTest, RefusesOtherExtensionsAndCloses)
{
    for (const char* name : {"photo.png", "photo.jpg.txt", "photo"}) {
        boxes.clear();
        const QString file = path(QString::fromLatin1(name));
        QFile::copy(writeJpeg(QStringLiteral("real.jpg")), file);
        open(file);
        // Lets queued events, such as the close, run before checking.
        QApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].type, msg::Type::Error);
        EXPECT_EQ(boxes[0].text, QStringLiteral("The internal image editor only supports JPG file types."));
        EXPECT_FALSE(window->isVisible()) << name << " should close the editor";
        window.reset();
    }
}

// Files that pass the extension check but cannot be read: each gives one error naming the file and
// leaves the window open, with no picture loaded and the object buttons disabled.
TEST_F(MainWindowTest, BadFilesGiveAMessageAndTheEditorGoesOn)
{
    QFile(path(QStringLiteral("empty.jpg"))).open(QIODevice::WriteOnly);
    QFile garbage(path(QStringLiteral("garbage.jpg")));
    garbage.open(QIODevice::WriteOnly);
    garbage.write(QByteArray(5000, 'x'));
    garbage.close();
    QImage(10, 10, QImage::Format_RGB32).save(path(QStringLiteral("png.jpg")), "PNG");
    QDir().mkdir(path(QStringLiteral("folder.jpg")));
    // A small JPEG whose frame header claims 65000 x 65000 pixels.
    QByteArray huge = bytesOf(writeJpeg(QStringLiteral("small.jpg")));
    // Finds the baseline frame marker; offset 0 holds the start-of-image marker, so a real match
    // is above 0. After the marker come a 2-byte length and a 1-byte precision, so the height sits
    // at +5 and the width at +7.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) { // height, then width, big-endian
        // 65000 is split big-endian: 65000 >> 8 = 253 is the high byte and 65000 & 0xFF = 232 the
        // low one.
        huge[sof + i] = char(65000 >> 8);
        huge[sof + i + 1] = char(65000 & 0xFF);
    }
    QFile forged(path(QStringLiteral("huge.jpg")));
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
    forged.write(huge);
    forged.close();

    for (const char* name : {"missing.jpg", "empty.jpg", "garbage.jpg", "png.jpg", "folder.jpg", "huge.jpg"}) {
        boxes.clear();
        open(path(QString::fromLatin1(name)));
        EXPECT_TRUE(window->isVisible()) << name;
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].type, msg::Type::Error) << name;
        EXPECT_TRUE(boxes[0].text.contains(QString::fromLatin1(name))) << qPrintable(boxes[0].text);
        EXPECT_FALSE(control("SpBtn_ArrowUR")->isEnabled()) << name;
        EXPECT_TRUE(window->view()->bitmap().isNull()) << name;
        window.reset();
    }
}

TEST_F(MainWindowTest, TruncatedPictureLoadsWithADamageWarning)
{
    const QString full = writeJpeg(QStringLiteral("full.jpg"), 200, 150);
    QByteArray data = bytesOf(full);
    QFile cut(path(QStringLiteral("cut.jpg")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps the first half, so the header is whole but the scan data stops early.
    cut.write(data.left(data.size() / 2));
    cut.close();
    open(cut.fileName());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("damaged")));
    // The picture still takes its full size from the header, and editing is enabled.
    EXPECT_EQ(window->view()->bitmap().size(), QSize(200, 150));
    EXPECT_TRUE(control("SpBtn_ArrowUR")->isEnabled());
}

TEST_F(MainWindowTest, ApplyWritesABaselineQuality90ColourJpeg)
{
    // A non-ASCII character in the name checks that such a file can be written back to.
    const QString file = writeJpeg(QStringLiteral("Bild mit Ümlaut.jpg"), 96, 64);
    open(file);
    // One brightness step makes a change, which enables Apply.
    click("btnBrightnessUp");
    ASSERT_TRUE(applyEnabled());
    click("btnApply");
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(window->document().changeCounter(), 0);
    // The written file is checked from its header: three colour components, baseline, the original
    // size and the quality-90 luminance table.
    const JpegFacts facts = factsOf(bytesOf(file));
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.components, 3);
    EXPECT_FALSE(facts.progressive);
    EXPECT_EQ(QSize(facts.width, facts.height), QSize(96, 64));
    EXPECT_EQ(facts.quant0, 3);
    // The saved picture became the working one and the sliders went back to 0.
    EXPECT_EQ(control<QSlider>("tbBrightness")->value(), 0);
    EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), window->view()->bitmap()));
}

TEST_F(MainWindowTest, SaveAsUsesTheNameAsTypedAndMakesItTheDocument)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"));
    open(file);
    const QByteArray before = bytesOf(file);
    QString preset;
    // The dialog script sees whether a save dialog was asked for and its preset path, and returns
    // the name picked. That name has no extension and is used as typed.
    SetFileDialogScript([&](bool save, const QString& p) {
        EXPECT_TRUE(save);
        preset = p;
        return path(QStringLiteral("copy"));
    });
    window->findChild<QAction*>(QStringLiteral("mnuSaveAs"))->trigger();
    EXPECT_EQ(preset, file);
    EXPECT_EQ(window->document().fileName(), path(QStringLiteral("copy")));
    EXPECT_TRUE(factsOf(bytesOf(path(QStringLiteral("copy")))).ok);
    // The old file is untouched and the name box still shows its name.
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(control<QLineEdit>("Edit_FileName")->text(), QStringLiteral("a.jpg"));
}

TEST_F(MainWindowTest, FailedWriteKeepsTheOldFileAndTheChanges)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"));
    open(file);
    const QByteArray before = bytesOf(file);
    click("btnRotateLeft");
    QDir().mkdir(path(QStringLiteral("taken")));
    // Two failing targets: an existing folder of that name, and a path whose folders do not exist.
    // Each gives one error and leaves the document and its changes as they were.
    for (const QString& target : {path(QStringLiteral("taken")), path(QStringLiteral("no/such/folder/x.jpg"))}) {
        boxes.clear();
        SetFileDialogScript([&](bool, const QString&) { return target; });
        window->findChild<QAction*>(QStringLiteral("mnuSaveAs"))->trigger();
        ASSERT_EQ(boxes.size(), 1u) << qPrintable(target);
        EXPECT_EQ(boxes[0].type, msg::Type::Error);
        EXPECT_EQ(window->document().fileName(), file);
        EXPECT_TRUE(applyEnabled());
    }
    EXPECT_EQ(bytesOf(file), before);
}

TEST_F(MainWindowTest, CloseAsksAboutPendingChanges)
{
    // Without a picture a rotation still counts as a change; Yes cannot save it.
    open();
    click("btnRotateRight");
    ASSERT_TRUE(applyEnabled());
    answers = {msg::Yes};
    // Yes tries to save, the save fails for want of a file name with a second box, and the close
    // is refused.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Do you want to save the changes you have made to the image?"));
    EXPECT_EQ(boxes[0].buttons, unsigned(msg::Yes | msg::No | msg::Cancel));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Error saving changes to: \n"));
    EXPECT_TRUE(window->isVisible());

    // Cancel keeps the window open; No closes it and drops the change.
    answers = {msg::Cancel};
    EXPECT_FALSE(window->close());
    answers = {msg::No};
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, CancelDropsChangesAndOkWithoutChangesWritesNothing)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"));
    const QByteArray before = bytesOf(file);
    open(file);
    click("btnSaturationDown");
    // Cancel closes at once without asking, although a change was made, and writes nothing.
    click("btnCancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bytesOf(file), before);
    window.reset();

    open(file);
    // OK with nothing changed closes without writing, so the bytes stay identical.
    click("btnOK");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(bytesOf(file), before);
}

TEST_F(MainWindowTest, OkSavesPendingChangesThenCloses)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"), 40, 20);
    open(file);
    // A left rotation of 40 x 20 is saved by OK as 20 x 40, with no box shown.
    click("btnRotateLeft");
    click("btnOK");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.empty());
    const JpegFacts facts = factsOf(bytesOf(file));
    EXPECT_EQ(QSize(facts.width, facts.height), QSize(20, 40));
}

TEST_F(MainWindowTest, OpenWithPendingChangesAnsweredNoDropsObjectsAndLoads)
{
    const QString first = writeJpeg(QStringLiteral("first.jpg"), 300, 200);
    const QString second = writeJpeg(QStringLiteral("second.jpg"), 100, 90);
    open(first);
    // Adds one image object, which counts as a pending change.
    click("SpBtn_ArrowUR");
    ASSERT_EQ(window->objects().imageObjects().Count(), 1);
    answers = {msg::No};
    SetFileDialogScript([&](bool save, const QString&) {
        EXPECT_FALSE(save);
        return second;
    });
    // Open asks the question first; No drops the objects and their layers, then the second file
    // loads in place of the first.
    window->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_EQ(window->view()->layers().count(), 0);
    EXPECT_EQ(window->document().fileName(), second);
    EXPECT_EQ(window->view()->bitmap().size(), QSize(100, 90));
    EXPECT_TRUE(applyEnabled()) << "No leaves the unsaved state as it was";
}

TEST_F(MainWindowTest, EscCancelsAndExitAsksWhenThereAreChanges)
{
    open(writeJpeg(QStringLiteral("a.jpg")));
    click("btnRotateLeft");
    answers = {msg::Cancel};
    // Exit with a change asks the question, and Cancel keeps the window open.
    window->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Do you want to save the changes you have made to the image?"));
    EXPECT_TRUE(window->isVisible());

    window->activateWindow();
    // Escape presses the Cancel button, which closes without a second question.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "Esc presses Cancel, which closes without asking";
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MainWindowTest, SaveWithoutADocumentIsSilentAndCancelledDialogsDoNothing)
{
    open();
    // Save with no file name does nothing and shows no box, and an empty dialog result cancels
    // Open and Save As.
    window->findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();
    SetFileDialogScript([](bool, const QString&) { return QString(); });
    window->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
    window->findChild<QAction*>(QStringLiteral("mnuSaveAs"))->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(window->document().fileName().isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, OkWhoseWriteFailsKeepsTheWindowOpen)
{
    const struct {
        const char* name;
        bool folder;          // the document's file becomes a folder; else it is made read-only
        const char* reason;
    } cases[] = {
        {"a folder in its place", true, "a folder of that name exists"},
        // Renaming over a file needs only the folder's permission: the file's own must be asked.
        {"read-only", false, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeJpeg(QString::fromLatin1(c.name) + QStringLiteral(".jpg"));
        open(file);
        click("btnRotateLeft");
        // The file is changed after opening, so the failure comes at the write made by OK, not at
        // load.
        if (c.folder) {
            QFile::remove(file);
            QDir().mkdir(file);
        } else {
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QByteArray before = bytesOf(file);
        boxes.clear();
        click("btnOK");
        ASSERT_EQ(boxes.size(), 1u) << qPrintable(boxTexts().join(u'|'));
        EXPECT_EQ(boxes[0].type, msg::Type::Error);
        // The error gives the full path and the system's reason for the failed write.
        EXPECT_EQ(boxes[0].text,
                  QStringLiteral("Cannot write the file \"%1\": %2").arg(file, QString::fromLatin1(c.reason)));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(applyEnabled());
        EXPECT_EQ(bytesOf(file), before);
        // The failed write must not have added write permission to the read-only file.
        if (!c.folder) {
            EXPECT_FALSE(QFileInfo(file).permissions().testAnyFlags(QFile::WriteOwner | QFile::WriteGroup
                                                                    | QFile::WriteOther));
        }
        window.reset();
    }
}

// A file that fails to load must not replace the document: Apply afterwards writes the rotated
// picture, 300 x 200 turned to width 200, into the old file and leaves the broken file as it was.
TEST_F(MainWindowTest, AFileThatCannotBeOpenedNeverBecomesTheDocument)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"), 300, 200);
    QFile garbage(path(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    open(file);
    click("btnRotateLeft");
    answers = {msg::No};
    SetFileDialogScript([&](bool, const QString&) { return garbage.fileName(); });
    window->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
    EXPECT_EQ(window->document().fileName(), file) << "the picture still shown belongs to the old file";
    click("btnApply");
    EXPECT_EQ(bytesOf(garbage.fileName()), QByteArray("not a picture"));
    EXPECT_EQ(factsOf(bytesOf(file)).width, 200);
}

// A Save As that fails still merges the closed box into the picture, so no objects remain and
// Apply stays enabled. Pixel (140, 130) lies inside the box from (100, 100) to (180, 160); moving
// the contrast away and back must leave it as merged, so adjustments start from the merged
// picture.
TEST_F(MainWindowTest, AnnotationsMergedByAFailedSaveSurviveLaterAdjustments)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 400, 300));
    click("SpBtn_ClosedBox");
    window->objects().rubberBand()->setLocation(QRectF(100, 100, 80, 60));
    SetFileDialogScript([&](bool, const QString&) { return path(QStringLiteral("no/such/folder/x.jpg")); });
    window->findChild<QAction*>(QStringLiteral("mnuSaveAs"))->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_TRUE(applyEnabled());
    const QRgb merged = window->view()->bitmap().pixel(140, 130);
    control<QSlider>("tbContrast")->setValue(1);
    control<QSlider>("tbContrast")->setValue(0);
    EXPECT_EQ(window->view()->bitmap().pixel(140, 130), merged);
}
