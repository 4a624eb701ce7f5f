// New objects on layers, selection, the frame, stacking and deletion, driven
// through the real main window.
#include "app/MainWindowFixture.h"

#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// One row per creation button: its object name, the object kind it must make, the tab that must
// show, the delete button's caption, and the value the frame's handles() must report for that
// kind.
struct ButtonCase {
    const char* button;
    TImageObjectKind kind;
    const char* tab;
    const char* deleteCaption;
    unsigned handles;
};

} // namespace

// Each click must add exactly one object, select it, and raise the change counter by one; the rows
// run in table order, so an object's place in the list is its row number.
TEST_F(MainWindowTest, EveryCreationButtonMakesASelectedObject)
{
    // The scripted dialog answers OK with padded text, so the check on the text object below shows
    // that the command trims the text before storing it.
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("  Label  ");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    // Order matters: row 7 is the text object and row 8 the grid, and both are looked up by those
    // indexes after the loop.
    const ButtonCase cases[] = {
        {"SpBtn_ArrowUR", okArrow, "TabSheet_Arrow", "Delete Arrow...", 15},
        {"SpBtn_ArrowDL", okArrow, "TabSheet_Arrow", "Delete Arrow...", 15},
        {"SpBtn_LineHorz", okLine, "TabSheet_Line", "Delete Line...", 203},
        {"SpBtn_LineVert", okLine, "TabSheet_Line", "Delete Line...", 59},
        {"SpBtn_LineUp", okLine, "TabSheet_Line", "Delete Line...", 15},
        {"SpBtn_OpenBox", okBox, "TabSheet_Box", "Delete Rectangle...", 15},
        {"SpBtn_ClosedCircle", okCircle, "TabSheet_Circle", "Delete Circle...", 15},
        {"SpBtn_Text", okText, "TabSheet_Text", "Delete Text...", 9},
        {"SpBtn_Grid", okGrid, "TabSheet_Grid", "Delete Grid...", 15},
        {"SpBtn_PixelateRegion", okHiddenRegion, "TabSheet_HiddenRegion", "Delete Hidden Region...", 15},
        {"SpBtn_BlurRegion", okHiddenRegion, "TabSheet_HiddenRegion", "Delete Hidden Region...", 15},
    };
    int count = 0;
    for (const ButtonCase& c : cases) {
        click(c.button);
        ++count;
        ASSERT_EQ(window->objects().imageObjects().Count(), count) << c.button;
        // The newest object is the last item, at count - 1, since nothing is deleted or reordered
        // in this loop.
        TImageObject* object = window->objects().imageObjects().Items(count - 1);
        EXPECT_EQ(object->FKind, c.kind) << c.button;
        ASSERT_NE(window->objects().selectedLayer(), nullptr);
        EXPECT_EQ(window->objects().selectedLayer()->index(), count - 1) << "object and layer share their index";
        // The frame's layer sits one above the newest object's, so with count objects it has index
        // count and stays above every object layer.
        EXPECT_EQ(window->objects().rubberBand()->index(), count) << "the frame stays on top";
        EXPECT_EQ(window->objects().rubberBand()->childLayer(), window->objects().selectedLayer());
        EXPECT_TRUE(window->objects().rubberBand()->visible());
        EXPECT_EQ(window->objects().rubberBand()->handles(), c.handles) << c.button;
        EXPECT_EQ(visibleTab(), QString::fromLatin1(c.tab)) << c.button;
        EXPECT_EQ(control<QPushButton>("Btn_DeleteObject")->text(), QString::fromLatin1(c.deleteCaption));
        EXPECT_TRUE(control("Btn_MoveToFront")->isEnabled());
        EXPECT_EQ(window->document().changeCounter(), count);
        EXPECT_TRUE(applyEnabled());
    }
    // "  Label  " from the script arrives as "Label" both in the object and in the text field of
    // its tab.
    auto* text = static_cast<TImageText*>(window->objects().imageObjects().Items(7));
    EXPECT_EQ(text->FText, QStringLiteral("Label"));
    EXPECT_EQ(control<QLineEdit>("Edit_Text")->text(), QStringLiteral("Label"));
    // The object's own FDimW stays 0 while its layer gets the default place of 200 by 160 at the
    // picture's origin.
    EXPECT_EQ(window->objects().imageObjects().Items(0)->FDimW, 0);
    EXPECT_EQ(window->view()->layers().at(0)->location(), QRectF(0, 0, 200, 160));
    EXPECT_EQ(window->view()->layers().at(8)->location(), QRectF(0, 0, 1000, 800)) << "a grid covers the picture";
}

// Rejected adds nothing, OK with empty text adds nothing, and OK with spaces only still makes one
// object, whose stored text trims to empty.
TEST_F(MainWindowTest, TextCommandNeedsOkAndAText)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 300, 200));
    struct Case {
        int result;
        const char* text;
        bool save;
        int objects;
    };
    const Case cases[] = {{QDialog::Rejected, "ignored", true, 0}, {QDialog::Accepted, "", true, 0},
                          {QDialog::Accepted, "   ", false, 1}};
    // Set on every dialog call to the save flag handed in, so after the loop it holds what the
    // third call received, which is the choice given at the second call's OK.
    bool passedSave = false;
    for (const Case& c : cases) {
        SetNewTextDialogScript([&](QString& text, bool& save) {
            // Each dialog call starts from an empty text, whatever the previous call typed.
            EXPECT_TRUE(text.isEmpty());
            passedSave = save;
            if (c.result == QDialog::Accepted) {
                text = QString::fromLatin1(c.text);
                save = c.save;
            }
            return c.result;
        });
        click("SpBtn_Text");
        EXPECT_EQ(window->objects().imageObjects().Count(), c.objects) << c.text;
    }
    EXPECT_TRUE(passedSave) << "the save choice of the previous OK comes back";
    EXPECT_EQ(static_cast<TImageText*>(window->objects().imageObjects().Items(0))->FText, QString());
}

// The arrow takes the default place (0, 0, 200, 160), so a press at (600, 600) lands on bare
// picture and clears the selection, the tab and the object buttons.
TEST_F(MainWindowTest, PressOnBarePictureDeselects)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    click("SpBtn_ArrowUR");
    mouse(window->view(), QEvent::MouseButtonPress, QPoint(600, 600));
    mouse(window->view(), QEvent::MouseButtonRelease, QPoint(600, 600));
    EXPECT_EQ(window->objects().selectedLayer(), nullptr);
    EXPECT_FALSE(window->objects().rubberBand()->visible());
    EXPECT_EQ(visibleTab(), QStringLiteral("TabSheet_Image"));
    EXPECT_FALSE(control("Btn_DeleteObject")->isEnabled());
    EXPECT_EQ(control<QPushButton>("Btn_DeleteObject")->text(), QStringLiteral("Delete Object..."));
    EXPECT_FALSE(control("Btn_MoveToBack")->isEnabled());

    // A press on the object selects it again.
    mouse(window->view(), QEvent::MouseButtonPress, QPoint(100, 80));
    // The frame stays hidden between press and release and only shows again once the press has
    // selected the object.
    EXPECT_FALSE(window->objects().rubberBand()->visible()) << "the frame hides while the button is held";
    mouse(window->view(), QEvent::MouseButtonRelease, QPoint(100, 80));
    EXPECT_EQ(window->objects().selectedLayer(), window->view()->layers().at(0));
    EXPECT_TRUE(window->objects().rubberBand()->visible());
}

// Moving, then resizing by a handle, then resizing about the centre, all through drags on the
// view.
TEST_F(MainWindowTest, DragsMoveAndResizeThroughTheFrame)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    click("SpBtn_ClosedBox"); // (0, 0, 200, 160)
    Layer* box = window->objects().selectedLayer();
    // A drag from the box's centre (100, 80) to (150, 110) moves it by (50, 30) without resizing
    // it.
    drag(window->view(), QPoint(100, 80), QPoint(150, 110));
    EXPECT_EQ(box->location(), QRectF(50, 30, 200, 160));
    EXPECT_EQ(window->objects().rubberBand()->location(), box->location());

    // The bottom-right corner is at (250, 190) after the move; dragging it to (270, 200) leaves
    // the top-left corner at (50, 30).
    drag(window->view(), QPoint(250, 190), QPoint(270, 200)); // bottom-right handle
    EXPECT_EQ(box->location(), QRectF(QPointF(50, 30), QPointF(270, 200)));

    // With Ctrl the far corner moves the other way and the centre stays.
    const QPointF centre = box->location().center();
    // The centre is (160, 115); moving the bottom-right corner by (10, 10) with Ctrl moves the
    // top-left corner by (-10, -10), from (50, 30) to (40, 20).
    drag(window->view(), QPoint(270, 200), QPoint(280, 210), Qt::ControlModifier);
    EXPECT_EQ(box->location().center(), centre);
    EXPECT_EQ(box->location(), QRectF(QPointF(40, 20), QPointF(280, 210)));
    EXPECT_EQ(window->document().changeCounter(), 1) << "moving and resizing change nothing to save";
}

// Creation order 0, 1, 2 is arrow, box, circle; the circle, still selected, is the one that moves.
TEST_F(MainWindowTest, FrontAndBackKeepObjectsInLayerOrder)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    click("SpBtn_ArrowUR");
    click("SpBtn_ClosedBox");
    click("SpBtn_OpenCircle");
    std::vector<TImageObject*> old;
    for (int i = 0; i < 3; ++i)
        old.push_back(window->objects().imageObjects().Items(i));
    std::vector<Layer*> layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back(window->view()->layers().at(i));

    click("Btn_MoveToBack"); // the selected top object goes to the bottom
    // To the back, the circle (old index 2) becomes index 0 and the others shift up one, in the
    // object list and the layer list alike.
    const std::vector<int> expected{2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->objects().imageObjects().Items(i), old[size_t(expected[size_t(i)])]) << i;
        EXPECT_EQ(window->view()->layers().at(i), layers[size_t(expected[size_t(i)])]) << i;
    }
    // Reordering never lets an object layer above the frame, which keeps index 3 over the three
    // objects.
    EXPECT_EQ(window->objects().rubberBand()->index(), 3);

    click("Btn_MoveToFront"); // and back on top
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->objects().imageObjects().Items(i), old[size_t(i)]);
        EXPECT_EQ(window->view()->layers().at(i), layers[size_t(i)]);
    }
    EXPECT_EQ(window->objects().rubberBand()->index(), 3);
    // The counter still reads 3, one per created object; moving to back and front adds nothing.
    EXPECT_EQ(window->document().changeCounter(), 3);
}

// Answering No to the confirmation keeps the object; answering Yes removes it and undoes its step
// on the change counter.
TEST_F(MainWindowTest, DeleteAsksAndFollowsTheCounter)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    click("SpBtn_LineDown");
    answers = {msg::No};
    click("Btn_DeleteObject");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure you want to delete the selected Line?"));
    EXPECT_EQ(boxes[0].buttons, unsigned(msg::Yes | msg::No));
    EXPECT_EQ(window->objects().imageObjects().Count(), 1);

    answers = {msg::Yes};
    click("Btn_DeleteObject");
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    // The frame's layer survives the deletion but holds no child, so it alone is left in the view.
    EXPECT_EQ(window->view()->layers().count(), 1) << "only the frame is left";
    EXPECT_EQ(window->objects().rubberBand()->childLayer(), nullptr);
    EXPECT_EQ(window->document().changeCounter(), 0);
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(visibleTab(), QStringLiteral("TabSheet_Image"));
    EXPECT_FALSE(control("Btn_DeleteObject")->isEnabled());

    boxes.clear();
    // With no selection the button does nothing and asks no question.
    click("Btn_DeleteObject"); // nothing selected: nothing happens
    EXPECT_TRUE(boxes.empty());
}

// Delete pressed while a line edit has focus still reaches the delete command instead of editing
// the field's text.
TEST_F(MainWindowTest, DelKeyDeletesEvenFromATextField)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    window->activateWindow();
    click("SpBtn_ArrowUR");
    auto* field = control<QLineEdit>("Edit_Text");
    field->setFocus();
    answers = {msg::Yes};
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure you want to delete the selected Arrow?"));
}

// Apply merges the objects into the picture and removes every layer, the frame's too, and resets
// the counter.
TEST_F(MainWindowTest, ApplyMergesEveryObjectAndClearsTheLayers)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"), 500, 400);
    open(file);
    click("SpBtn_ClosedBox");
    click("SpBtn_ArrowUR");
    click("btnApply");
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_EQ(window->view()->layers().count(), 0);
    EXPECT_EQ(window->objects().rubberBand(), nullptr);
    EXPECT_EQ(window->document().changeCounter(), 0);
    EXPECT_FALSE(applyEnabled());
    // A new object after the merge gets a fresh frame.
    click("SpBtn_ClosedCircle");
    ASSERT_NE(window->objects().rubberBand(), nullptr);
    EXPECT_EQ(window->view()->layers().count(), 2);
}

// The frame's size is stored as whole pixels: 300.4 by 199.6 becomes 300 by 200 for the arrow, and
// 140 by 11 becomes 140 by 0 for a horizontal line.
TEST_F(MainWindowTest, PaintedSizeIsRememberedForTheNextObjectOfTheKind)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 1000, 800));
    click("SpBtn_ArrowUR");
    window->objects().rubberBand()->setLocation(QRectF(QPointF(10, 10), QPointF(310.4, 209.6)));
    click("SpBtn_LineHorz");
    window->objects().rubberBand()->setLocation(QRectF(QPointF(10, 400), QPointF(150, 411)));
    // The repaint lets the painter note the frame's size before the defaults are read.
    window->view()->repaint();
    EXPECT_EQ(window->defaults().arrow().FDimW, 300);
    EXPECT_EQ(window->defaults().arrow().FDimH, 200);
    EXPECT_EQ(window->defaults().line().FDimW, 140);
    EXPECT_EQ(window->defaults().line().FDimH, 0) << "a horizontal line remembers only its width";
    // ArrowDL shares the arrow defaults with ArrowUR, so it opens at the origin with the 300 by
    // 200 just remembered.
    click("SpBtn_ArrowDL");
    EXPECT_EQ(window->objects().selectedLayer()->location(), QRectF(0, 0, 300, 200));
}

// The dialog runs modally, so each single-shot timer fires inside its event loop and works on
// whichever modal widget is active.
TEST_F(MainWindowTest, NewTextDialogGivesTheTextAsTypedAndTheSaveChoice)
{
    open();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFNewTextObject*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Text Object"));
        EXPECT_EQ(dialog->cbSaveText->text(), QStringLiteral("Save text to use again later"));
        EXPECT_TRUE(dialog->cbSaveText->isChecked());
        dialog->cmbText->setEditText(QStringLiteral(" typed  "));
        dialog->cbSaveText->setChecked(false);
        dialog->btnOK->click();
    });
    QString text;
    bool save = true;
    EXPECT_EQ(ShowNewTextDialog(window.get(), text, save), int(QDialog::Accepted));
    // The dialog hands back the text untrimmed; trimming belongs to the text command.
    EXPECT_EQ(text, QStringLiteral(" typed  "));
    EXPECT_FALSE(save);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFNewTextObject*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cmbText->setEditText(QStringLiteral("ignored"));
        dialog->btnCancel->click();
    });
    // Cancel must leave the caller's text as it was, even after the field was edited.
    QString kept = QStringLiteral("before");
    EXPECT_EQ(ShowNewTextDialog(window.get(), kept, save), int(QDialog::Rejected));
    EXPECT_EQ(kept, QStringLiteral("before"));
}

// After a merge no object is selected, so the image tab shows, the stacking buttons are off and
// the delete caption is the generic one.
TEST_F(MainWindowTest, AfterApplyNothingLooksSelected)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 300, 200));
    click("SpBtn_ArrowUR");
    click("btnApply");
    EXPECT_EQ(visibleTab(), QStringLiteral("TabSheet_Image"));
    EXPECT_FALSE(control("Btn_MoveToFront")->isEnabled());
    EXPECT_EQ(control<QPushButton>("Btn_DeleteObject")->text(), QStringLiteral("Delete Object..."));
}
