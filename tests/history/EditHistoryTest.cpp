// Undo and redo through the real main window: every kind of step puts back exactly
// what the user saw before it, merging, the view's scale, and saves.
#include "app/MainWindowFixture.h"
#include "gallery/GalleryFiles.h"
#include "gallery/GalleryView.h"
#include "history/EditHistory.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace {

// Everything a step may change, as the user sees it.
struct Shot {
    // Sized from the view's bitmap and painted only when that size is not empty, so with no
    // picture open it stays a null image.
    QImage screen; // the shown picture with the objects and the frame, at actual size
    // The document's working picture, which the sliders and rotations change.
    QImage work;
    // One rectangle per image object, read from the layer at the same index.
    QList<QRectF> layers;
    QStringList kinds;
    // Index of the selected layer, or -1 when nothing is selected.
    int selected = -1;
    QList<int> sliders;
    QStringList labels;
    int counter = 0;
    bool apply = false;
    QString tab;
    // One "name=value" entry for each colour box, combo box and line edit in the properties panel,
    // plus list check states; sorted so that order does not matter.
    QStringList panel;
};

// The names of the parts in which two shots differ; empty when they are equal.
std::string differences(const Shot& a, const Shot& b)
{
    // Names are joined with ", ", so an empty result means every part is equal.
    std::string out;
    auto part = [&](bool same, const char* name) {
        if (!same)
            out += std::string(out.empty() ? "" : ", ") + name;
    };
    part(a.screen == b.screen, "screen");
    part(a.work == b.work, "working picture");
    part(a.layers == b.layers, "layer rectangles");
    part(a.kinds == b.kinds, "objects");
    part(a.selected == b.selected, "selection");
    part(a.sliders == b.sliders && a.labels == b.labels, "sliders");
    part(a.counter == b.counter, "counter");
    part(a.apply == b.apply, "Apply");
    part(a.tab == b.tab, "tab");
    // Panel entries are compared position by position after sorting; value() gives an empty string
    // past the end of the shorter list, so an extra entry still shows up as a difference.
    for (qsizetype i = 0; i < qMax(a.panel.size(), b.panel.size()); ++i)
        part(a.panel.value(i) == b.panel.value(i), qPrintable(a.panel.value(i) + u'/' + b.panel.value(i)));
    return out;
}

// Members are made public so the free-standing step lambdas in the table can drive the window
// through a reference to the fixture.
class EditHistoryTest : public MainWindowTest {
public:
    // The table's steps drive the window through these.
    using MainWindowTest::answers;
    using MainWindowTest::click;
    using MainWindowTest::control;
    using MainWindowTest::window;
    QTemporaryDir gallery;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetGalleryFolderOverride(gallery.path());
        // Each test gets a 60x40 stamp, so the gallery always has a first cell to double-click.
        ASSERT_TRUE(testpics::filled(60, 40, 0xFF2080C0).save(gallery.filePath(QStringLiteral("stamp.png")), "PNG"));
        // The new-text dialog is answered at once with the text "Label", so new-text steps run
        // without a user.
        SetNewTextDialogScript([](QString& text, bool&) {
            text = QStringLiteral("Label");
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetGalleryFolderOverride(QString());
    }

    EditHistory& history() const { return window->history(); }
    QAction* undoItem() const { return control<QAction>("mnuUndo"); }
    QAction* redoItem() const { return control<QAction>("mnuRedo"); }

    Shot shot() const
    {
        Shot s;
        LayeredView* view = window->view();
        s.screen = QImage(view->bitmap().size(), QImage::Format_RGB32);
        if (!s.screen.isNull())
            view->paintInto(s.screen, s.screen.rect());
        s.work = window->document().workBitmap();
        // Layers are read by the same index as the image objects, so layer i is recorded with
        // object i's kind.
        for (int i = 0; i < window->objects().imageObjects().Count(); ++i) {
            s.layers << view->layers().at(i)->location();
            s.kinds << window->objects().imageObjects().Items(i)->FKindName;
        }
        // Stores the layer's index, not a pointer, so shots taken before and after an undo can be
        // compared.
        s.selected = window->objects().selectedLayer() ? window->objects().selectedLayer()->index() : -1;
        for (const char* name : {"tbBrightness", "tbContrast", "tbSaturation"})
            s.sliders << control<QSlider>(name)->value();
        for (const char* name : {"lblBrightness", "lblContrast", "lblSaturation"})
            s.labels << control<QLabel>(name)->text();
        s.counter = window->document().changeCounter();
        s.apply = applyEnabled();
        s.tab = visibleTab();
        QWidget* panel = control("Panel_Properties");
        for (auto* c : panel->findChildren<ColorBox*>())
            s.panel << c->objectName() + u'=' + QString::number(c->selected());
        for (auto* c : panel->findChildren<QComboBox*>())
            s.panel << c->objectName() + u'=' + c->currentText();
        for (auto* c : panel->findChildren<QLineEdit*>())
            s.panel << c->objectName() + u'=' + c->text();
        for (auto* c : panel->findChildren<QListWidget*>())
            for (int i = 0; i < c->count(); ++i)
                s.panel << c->objectName() + QString::number(c->item(i)->checkState());
        s.panel.sort(); // the tabs' children change order as tabs are shown
        return s;
    }

    void selectInGallery()
    {
        GalleryView* g = control<GalleryView>("ImageEnMView1");
        const QModelIndex first = g->model()->index(0, 0);
        // Requires at least one cell; SetUp's stamp provides it.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(first).center());
    }

    void pick(const char* combo, int index)
    {
        auto* box = control<QComboBox>(combo);
        // setCurrentIndex alone does not emit activated, which is only sent for user choices, so
        // the signal is emitted by hand as a user pick would.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // Types a new width and waits up to 5000 ms for the sizing timer to stop, so the resize has
    // been applied before the next shot.
    void typeSize(const QString& width)
    {
        auto* field = control<QSpinBox>("spinImageObjectWidth");
        field->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(field, width);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !control<QTimer>("tmrImageObjectSizing")->isActive(); }, 5000));
    }
};

struct StepCase {
    const char* name;
    // May be empty, in which case the step runs on the freshly opened picture.
    std::function<void(EditHistoryTest&)> setup;
    std::function<void(EditHistoryTest&)> step;
    // The name expected after "Undo " and "Redo " in the menu items.
    QString menuText; // the step's name in the Edit menu
};

} // namespace

TEST_F(EditHistoryTest, EveryStepUndoesToTheStateBeforeAndRedoesToTheStateAfter)
{
    using T = EditHistoryTest;
    auto box = [](T& t) { t.click("SpBtn_ClosedBox"); }; // (0, 0, 200, 160)
    auto boxAndCircle = [](T& t) {
        t.click("SpBtn_ClosedBox");
        t.click("SpBtn_ClosedCircle");
    };
    // The picture kind's display name, used in the "New …" and "Resize …" menu texts.
    const QString picture = KindName(okBitmap);
    const StepCase cases[] = {
        {"new arrow", {}, [](T& t) { t.click("SpBtn_ArrowDL"); }, "New Arrow"},
        {"new line", {}, [](T& t) { t.click("SpBtn_LineVert"); }, "New Line"},
        {"new open box over a box", box, [](T& t) { t.click("SpBtn_OpenBox"); }, "New Rectangle"},
        {"new circle", {}, [](T& t) { t.click("SpBtn_OpenCircle"); }, "New Circle"},
        {"new text", {}, [](T& t) { t.click("SpBtn_Text"); }, "New Text"},
        {"new grid", {}, [](T& t) { t.click("SpBtn_Grid"); }, "New Grid"},
        {"new picture", {}, [](T& t) { t.selectInGallery(); }, "New " + picture},
        {"delete", boxAndCircle,
         [](T& t) {
             t.answers.push_back(msg::Yes);
             t.click("Btn_DeleteObject");
         },
         "Delete Circle"},
        {"move", box, [](T& t) { drag(t.window->view(), QPoint(100, 80), QPoint(150, 110)); }, "Move Rectangle"},
        {"resize", box, [](T& t) { drag(t.window->view(), QPoint(200, 160), QPoint(240, 190)); }, "Resize Rectangle"},
        {"select then move", boxAndCircle,
         [](T& t) {
             // Clicking at (600, 600), off both objects, clears the selection first, so the drag
             // must pick the circle itself.
             mouse(t.window->view(), QEvent::MouseButtonPress, QPoint(600, 600)); // nothing selected
             mouse(t.window->view(), QEvent::MouseButtonRelease, QPoint(600, 600));
             drag(t.window->view(), QPoint(100, 80), QPoint(130, 90));
         },
         "Move Circle"},
        {"panel colour", [](T& t) { t.click("SpBtn_ArrowUR"); }, [](T& t) { pickColor(t.control<ColorBox>("ColorBox_ArrowFill"), clRed); },
         "Change Arrow"},
        {"line direction", [](T& t) { t.click("SpBtn_LineHorz"); }, [](T& t) { t.pick("Combo_LineDirection", 2); },
         "Change Line"},
        {"text typed", [](T& t) { t.click("SpBtn_Text"); },
         [](T& t) { t.control<QLineEdit>("Edit_Text")->setText(QStringLiteral("Other words")); }, "Change Text"},
        {"grid headings", [](T& t) { t.click("SpBtn_Grid"); }, [](T& t) { t.pick("cmbRowHeadings", 2); },
         "Change Grid"},
        {"to back", boxAndCircle, [](T& t) { t.click("Btn_MoveToBack"); }, "Send Circle to Back"},
        {"to front",
         [](T& t) {
             t.click("SpBtn_ClosedBox");
             t.click("SpBtn_ClosedCircle");
             t.click("Btn_MoveToBack");
         },
         [](T& t) { t.click("Btn_MoveToFront"); }, "Bring Circle to Front"},
        {"picture size fields", [](T& t) { t.selectInGallery(); }, [](T& t) { t.typeSize(QStringLiteral("90")); },
         "Resize " + picture},
        {"slider", box, [](T& t) { t.control<QSlider>("tbContrast")->setValue(40); }, "Contrast Change"},
        {"step button", {}, [](T& t) { t.click("btnSaturationDown"); }, "Saturation Change"},
        {"rotate left", box, [](T& t) { t.click("btnRotateLeft"); }, "Rotate Left"},
        {"rotate right", {}, [](T& t) { t.click("btnRotateRight"); }, "Rotate Right"},
        {"crop with a slider moved",
         [](T& t) {
             t.control<QSlider>("tbBrightness")->setValue(20);
             t.click("SpBtn_ArrowUR");
         },
         [](T& t) { t.click("btnCrop"); }, "Crop"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh 1000x800 picture, so cases do not see each other's objects or
        // steps.
        open(writeJpeg(QStringLiteral("steps.jpg"), 1000, 800));
        if (c.setup)
            c.setup(*this);
        const int steps = history().stack().count();
        const Shot before = shot();
        c.step(*this);
        const Shot after = shot();
        // ASSERT stops this case when the step changed nothing, since undo and redo checks would
        // then pass trivially.
        ASSERT_NE(differences(after, before), "") << "the step changed nothing";
        EXPECT_EQ(history().stack().count(), steps + 1) << "one step";
        EXPECT_EQ(undoItem()->text(), "Undo " + c.menuText);
        EXPECT_TRUE(undoItem()->isEnabled());
        EXPECT_FALSE(redoItem()->isEnabled());

        // Undo, redo and undo again must each give exactly the recorded shot, in every part that
        // differences() compares.
        undoItem()->trigger();
        EXPECT_EQ(differences(shot(), before), "");
        EXPECT_EQ(redoItem()->text(), "Redo " + c.menuText);
        EXPECT_TRUE(redoItem()->isEnabled());
        redoItem()->trigger();
        EXPECT_EQ(differences(shot(), after), "");
        // Steps go back and forth any number of times.
        undoItem()->trigger();
        EXPECT_EQ(differences(shot(), before), "");
        // The window is dropped before the next case opens its own picture.
        window.reset();
    }
}

TEST_F(EditHistoryTest, ChangesOfOneControlOnOneObjectAndOneSliderDragAreOneStep)
{
    open(writeJpeg(QStringLiteral("merge.jpg"), 1000, 800));
    click("SpBtn_ArrowUR");
    const Shot created = shot();
    auto* fill = control<ColorBox>("ColorBox_ArrowFill");
    pickColor(fill, clRed);
    pickColor(fill, clBlue);
    pickColor(fill, clLime);
    // Index 1 is the arrow's creation; the three colours picked on the same control merge into one
    // step, index 2.
    EXPECT_EQ(history().stack().index(), 2) << "three colours of one control: one step";
    pick("Combo_ArrowWidth", 0);
    EXPECT_EQ(history().stack().index(), 3) << "another control: another step";
    undoItem()->trigger();
    // Undoing the width step leaves the merged colour at its last value, lime.
    EXPECT_EQ(fill->selected(), clLime);
    undoItem()->trigger();
    EXPECT_EQ(differences(shot(), created), "") << "the merged step goes back to before the first colour";

    // One drag of the thumb, however many positions it passes, then a second drag.
    auto* contrast = control<QSlider>("tbContrast");
    const int before = history().stack().index();
    for (int drags = 0; drags < 2; ++drags) {
        contrast->setSliderDown(true);
        for (int v = 1; v <= 5; ++v)
            contrast->setValue(contrast->value() + 7);
        contrast->setSliderDown(false);
        QApplication::processEvents(); // the last position's derive
    }
    // Each press-and-release of the thumb is one step, however many values it passed.
    EXPECT_EQ(history().stack().index(), before + 2);
    EXPECT_EQ(contrast->value(), 70);
    undoItem()->trigger();
    EXPECT_EQ(contrast->value(), 35);
    undoItem()->trigger();
    EXPECT_EQ(differences(shot(), created), "");

    // Key presses in a burst are one step; the same control after an undo starts a new one.
    for (int i = 0; i < 3; ++i)
        click("btnBrightnessUp");
    EXPECT_EQ(history().stack().index(), before + 1);
    EXPECT_FALSE(redoItem()->isEnabled()) << "a new edit drops what could be redone";
    undoItem()->trigger();
    click("btnBrightnessUp");
    // A value of 5 shows that only the one press after the undo is applied, as a new step at the
    // same index.
    EXPECT_EQ(control<QSlider>("tbBrightness")->value(), 5);
    EXPECT_EQ(history().stack().index(), before + 1);
}

TEST_F(EditHistoryTest, StepsUndoInPictureCoordinatesAtAnyScale)
{
    open(writeJpeg(QStringLiteral("zoom.jpg"), 1000, 800));
    click("SpBtn_ClosedBox"); // (0, 0, 200, 160)
    drag(window->view(), QPoint(100, 80), QPoint(150, 110));
    const Shot moved = shot();
    control<QAction>("mnuZoomIn")->trigger();
    const double scale = window->view()->scale();
    ASSERT_GT(scale, 1.0);
    // The box's centre (150, 110) on the screen, dragged 40 picture pixels to the right.
    const QPoint centre = (QPointF(150, 110) * scale).toPoint();
    // The drag covers 40 picture pixels at the zoomed scale, so the box's left edge moves from 50
    // to about 90.
    drag(window->view(), centre, centre + (QPointF(40, 0) * scale).toPoint());
    EXPECT_NEAR(window->view()->layers().at(0)->location().left(), 90, 1);
    control<QAction>("mnuActualSize")->trigger();
    // Undo at actual size gives back the shot taken before zooming.
    undoItem()->trigger();
    EXPECT_EQ(differences(shot(), moved), "");
    control<QAction>("mnuZoomOut")->trigger();
    // Undoing again while zoomed out gives back the box's first place, (0, 0, 200, 160), in
    // picture coordinates.
    undoItem()->trigger();
    EXPECT_EQ(window->view()->layers().at(0)->location(), QRectF(0, 0, 200, 160));
    redoItem()->trigger();
    control<QAction>("mnuActualSize")->trigger();
    EXPECT_EQ(differences(shot(), moved), "");
}

TEST_F(EditHistoryTest, SavingStartsAgainAndWritesOnlyWhatIsShown)
{
    struct SaveCase {
        const char* name;
        const char* command;
    };
    const SaveCase cases[] = {{"Apply", "btnApply"}, {"Save", "mnuSave"}, {"Save As", "mnuSaveAs"}};
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same picture edited without undo, for comparison.
        const QString plainFile = writeJpeg(QStringLiteral("plain.jpg"), 400, 300);
        open(plainFile);
        click("SpBtn_ArrowUR");
        click("btnApply");
        const QImage plain = PictureIO::loadJpeg(plainFile).picture;

        const QString file = writeJpeg(QStringLiteral("undone.jpg"), 400, 300);
        const QString copy = path(QStringLiteral("copy.jpg"));
        // Save As writes to copy.jpg through this scripted file dialog; the other commands keep
        // the opened file.
        SetFileDialogScript([&](bool, const QString&) { return copy; });
        open(file);
        click("SpBtn_ArrowUR");
        click("SpBtn_ClosedBox");
        control<QSlider>("tbBrightness")->setValue(30);
        click("btnRotateLeft");
        for (int i = 0; i < 3; ++i)
            undoItem()->trigger(); // the box, the slider and the turn wait to be redone
        ASSERT_TRUE(redoItem()->isEnabled());
        // Commands whose names start with "mnu" are actions; the others are buttons.
        if (QString::fromLatin1(c.command).startsWith(u"mnu"))
            control<QAction>(c.command)->trigger();
        else
            click(c.command);
        // A save clears the history, so nothing is left to undo or redo and the Undo item has no
        // step name.
        EXPECT_FALSE(undoItem()->isEnabled());
        EXPECT_FALSE(redoItem()->isEnabled());
        EXPECT_EQ(undoItem()->text(), QStringLiteral("Undo"));
        EXPECT_EQ(history().stack().count(), 0);
        // The file name is read back from the document, so after Save As it is the copy that gets
        // checked.
        const QImage saved = PictureIO::loadJpeg(window->document().fileName()).picture;
        // The undone box, brightness and rotation waiting to be redone must not be written; only
        // the arrow is.
        EXPECT_EQ(saved, plain) << "only the arrow reaches the file";
        // Saving flattens the objects into the picture, so none are left.
        EXPECT_EQ(window->objects().imageObjects().Count(), 0);
        // Clears the dialog script so the next case starts without it.
        SetFileDialogScript({});
    }
}

TEST_F(EditHistoryTest, KeepsTheLastHundredSteps)
{
    open(writeJpeg(QStringLiteral("many.jpg"), 400, 300));
    // Five more arrows than the history holds, each one a step.
    for (int i = 0; i < EditHistory::StepLimit + 5; ++i)
        click("SpBtn_ArrowUR");
    EXPECT_EQ(history().stack().count(), EditHistory::StepLimit);
    while (undoItem()->isEnabled())
        undoItem()->trigger();
    // Undoing every kept step removes only the newest arrows; the five whose steps were dropped
    // remain.
    EXPECT_EQ(window->objects().imageObjects().Count(), 5) << "the oldest steps are dropped, not the newest";
    EXPECT_EQ(window->document().changeCounter(), 5);
}

TEST_F(EditHistoryTest, StandardKeysUndoAndRedo)
{
    open(writeJpeg(QStringLiteral("keys.jpg"), 400, 300));
    // The window must be active for the shortcut keys to reach it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    click("SpBtn_ArrowUR");
    struct KeyCase {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int objects; // after the key
    };
    // The cases run in order on one window, so each expected count follows the previous key: undo
    // gives 0, redo gives 1, and so on.
    const KeyCase cases[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, 0},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, 1},
        {"Ctrl+Z again", Qt::ControlModifier, Qt::Key_Z, 0},
        {"Ctrl+Y", Qt::ControlModifier, Qt::Key_Y, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(window->view(), c.key, c.modifiers);
        EXPECT_EQ(window->objects().imageObjects().Count(), c.objects);
    }
}
