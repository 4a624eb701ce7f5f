// Copy Picture and Paste as Picture Object on the real main window.
#include "app/MainWindowFixture.h"
#include "gallery/PictureObjects.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

// Empties the clipboard after every test before the base fixture tears down, so a picture left by
// one test cannot enable Paste as Picture Object in the next.
class PictureClipboardTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_F(PictureClipboardTest, TheCopyIsWhatTheNextSaveWritesAndChangesNothing)
{
    // The brightness change and two placed objects leave an edit pending; the copy is later
    // compared with the file Apply writes, while the document's change counter and work bitmap
    // must not move.
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 320, 240);
    open(file);
    control<QAbstractSlider>("tbBrightness")->setValue(20);
    click("SpBtn_ClosedBox");
    // This object stays selected, so the copy is made while a selection frame is shown on the
    // view.
    click("SpBtn_ArrowUR"); // selected: its frame must not be copied
    QApplication::processEvents();
    const int counter = window->document().changeCounter();
    const QImage workBefore = window->document().workBitmap();

    menuAction("mnuCopyPicture")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(320, 240));
    // Copying keeps both objects and the selection, and Apply stays enabled because nothing was
    // applied.
    EXPECT_EQ(window->objects().imageObjects().Count(), 2);
    EXPECT_NE(window->objects().selectedLayer(), nullptr);
    EXPECT_EQ(window->document().changeCounter(), counter);
    EXPECT_TRUE(applyEnabled());
    // An equal cache key means the work bitmap is the very same image data, not even a detached
    // copy.
    EXPECT_EQ(window->document().workBitmap().cacheKey(), workBefore.cacheKey());

    click("btnApply");
    ASSERT_FALSE(applyEnabled());
    const QImage saved = PictureIO::loadJpeg(file).picture;
    // The clipboard image is converted to RGB32 before it is compared with what the saved JPEG
    // reads back as.
    EXPECT_TRUE(testpics::samePixels(copied.convertToFormat(QImage::Format_RGB32), saved));
}

TEST_F(PictureClipboardTest, APastedPictureIsPlacedAsTheGalleryPlacesOneAndUndoes)
{
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 640, 480);
    open(file);
    // The default object size is set to 100 x 80, so the placed layer's size comes from these
    // defaults, not from the 1280 x 720 picture.
    window->defaults().bitmap().FDimW = 100;
    window->defaults().bitmap().FDimH = 80;
    QApplication::clipboard()->setImage(testpics::filled(1280, 720, 0xFFC01010));
    ASSERT_TRUE(menuAction("mnuPastePicture")->isEnabled());
    menuAction("mnuPastePicture")->trigger();

    ASSERT_EQ(window->objects().imageObjects().Count(), 1);
    const auto* object = static_cast<const TImageBitmap*>(window->objects().imageObjects().Items(0));
    // 1280 x 720 fitted within 640 x 480 keeping its aspect is limited by width: 640 x 360.
    EXPECT_EQ(object->FPicture.size(), QSize(640, 360)); // reduced to the edited picture
    EXPECT_EQ(object->FTransparentColor, clWhite);
    // Centred on the 640 x 480 picture: (640 - 100) / 2 = 270 and (480 - 80) / 2 = 200.
    EXPECT_EQ(window->view()->layers().at(0)->location(), QRectF(270, 200, 100, 80)); // centred
    EXPECT_EQ(window->objects().selectedLayer(), window->view()->layers().at(0));
    EXPECT_TRUE(applyEnabled());

    // Undo removes the object and Redo brings it back, so the paste is a single undoable step.
    menuAction("mnuUndo")->trigger();
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    menuAction("mnuRedo")->trigger();
    ASSERT_EQ(window->objects().imageObjects().Count(), 1);

    click("btnApply");
    const QImage saved = PictureIO::loadJpeg(file).picture;
    // The layer spans x 270 to 370 and y 200 to 280, so the 40 x 40 patch at 300, 220 lies inside
    // and must be the pasted red within 6 levels, and the patch at 10, 10 lies outside it.
    EXPECT_TRUE(testpics::samePixels(saved.copy(300, 220, 40, 40), testpics::filled(40, 40, 0xFFC01010), 6));
    EXPECT_FALSE(testpics::samePixels(saved.copy(10, 10, 40, 40), testpics::filled(40, 40, 0xFFC01010), 6));
}

TEST_F(PictureClipboardTest, TheCommandsAreDisabledWhenTheyCannotAct)
{
    // A picture is already on the clipboard, so Paste being disabled below can only come from
    // having no open picture.
    QApplication::clipboard()->setImage(testpics::filled(20, 20, 0xFF00FF00));
    open(); // no picture
    QApplication::processEvents();
    EXPECT_FALSE(menuAction("mnuCopyPicture")->isEnabled());
    EXPECT_FALSE(menuAction("mnuPastePicture")->isEnabled());
    // The window is dropped so the next open builds a fresh one holding a picture.
    window.reset();

    open(writeJpeg(QStringLiteral("p.jpg"), 64, 48));
    EXPECT_TRUE(menuAction("mnuCopyPicture")->isEnabled());
    EXPECT_TRUE(menuAction("mnuPastePicture")->isEnabled());
    // Text replacing the picture must disable Paste once events are processed, and a picture put
    // back enables it again: the state follows clipboard changes.
    QApplication::clipboard()->setText(QStringLiteral("only words"));
    QApplication::processEvents();
    EXPECT_FALSE(menuAction("mnuPastePicture")->isEnabled());
    QApplication::clipboard()->setImage(testpics::filled(20, 20, 0xFF00FF00));
    QApplication::processEvents();
    EXPECT_TRUE(menuAction("mnuPastePicture")->isEnabled());
}

TEST_F(PictureClipboardTest, AnUnreadablePictureIsSaidAndPlacesNothing)
{
    open(writeJpeg(QStringLiteral("p.jpg"), 64, 48));
    // setMimeData takes ownership of the QMimeData, so it is created with new and never deleted
    // here.
    auto* data = new QMimeData; // the clipboard takes it
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1A\nbroken", 14));
    QApplication::clipboard()->setMimeData(data);
    menuAction("mnuPastePicture")->trigger();
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_FALSE(applyEnabled());
    // Exactly one error box, naming the clipboard, and no override cursor left set after the
    // failure.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Error);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("clipboard"))) << qPrintable(boxes[0].text);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PictureClipboardTest, KeysInATextFieldStayTheFieldsAndElsewhereReachThePicture)
{
    // The text dialog is scripted to accept "Label", so the Text button places a text object
    // without waiting on a modal dialog and shows the Edit_Text field.
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Label");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("p.jpg"), 320, 240));
    click("SpBtn_Text");
    auto* field = control<QLineEdit>("Edit_Text");
    ASSERT_TRUE(field->isVisible());
    window->activateWindow();
    field->setFocus();
    field->selectAll();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("Pasted words"));
    // The clipboard holds both text and a picture, so what Ctrl+V produces shows who handled the
    // key.
    data->setImageData(testpics::filled(20, 20, 0xFF00FF00));
    QApplication::clipboard()->setMimeData(data);
    QApplication::processEvents();

    // Inside the field, Ctrl+V pastes the text and places no picture, and Ctrl+Shift+C leaves the
    // clipboard text untouched.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Pasted words"));
    EXPECT_EQ(window->objects().imageObjects().Count(), 1); // the text object only
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pasted words")); // no picture copied over it

    // Away from text fields the same keys reach the picture.
    control<QWidget>("Image321")->setFocus();
    // With focus on Image321, Ctrl+V places the clipboard picture as a second object and
    // Ctrl+Shift+C copies the 320 x 240 picture.
    QTest::keyClick(control<QWidget>("Image321"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->objects().imageObjects().Count(), 2);
    QTest::keyClick(control<QWidget>("Image321"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(320, 240));
}
