// The properties panel: controls, loading from the selected object, change handlers.
#include "app/MainWindowFixture.h"

#include "platform/ColorBox.h"

#include <QComboBox>
#include "platform/FontComboBox.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

namespace {
// A QComboBox emits activated only when the user picks an entry, not when setCurrentIndex is
// called, so this helper emits it itself. Handlers connected to activated then run as they would
// after a real choice.
void pick(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}


// Gathers every entry's text in list order, so a whole list of choices can be compared with one
// expectation.
QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
} // namespace

// Checks the panel's nine tab captions, each list's entries and the value each control shows right
// after the window opens with no picture.
TEST_F(MainWindowTest, PanelHasEveryTabAndListWithItsInitialChoice)
{
    open();
    auto* pages = control<QTabWidget>("PageControl1");
    const QStringList captions{"Image Properties", "Arrow Properties", "Text Properties", "Rectangle Properties",
                               "Line Properties", "Circle Properties", "Grid Properties", "Image Object Properties",
                               "Hidden Region Properties"};
    // Asserting the count first stops the loop below from indexing past the nine captions.
    ASSERT_EQ(pages->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]);

    EXPECT_EQ(items(control<QComboBox>("cmbArrowHeadSize")), (QStringList{"Small", "Medium", "Large"}));
    EXPECT_EQ(items(control<QComboBox>("Combo_ArrowDirection")),
              (QStringList{"Up Right", "Up Left", "Down Left", "Down Right"}));
    EXPECT_EQ(items(control<QComboBox>("Combo_LineDirection")),
              (QStringList{"Horizontal", "Vertical", "Diagonal Up", "Diagonal Down"}));
    // The box line widths have 21 entries, and entry 0 is the solid choice rather than a number.
    EXPECT_EQ(control<QComboBox>("Combo_BoxLineWidth")->count(), 21);
    EXPECT_EQ(control<QComboBox>("Combo_BoxLineWidth")->itemText(0), QStringLiteral("0 (solid)"));
    EXPECT_EQ(control<QComboBox>("Combo_ArrowWidth")->count(), 20);
    EXPECT_EQ(control<QComboBox>("cmbGridLineWidth")->count(), 10);
    EXPECT_EQ(control<QComboBox>("cmbGridDimensions")->itemText(7), QStringLiteral("9 x 9"));
    // Shown values come from the defaults objects at start.
    EXPECT_EQ(control<QComboBox>("Combo_ArrowWidth")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(control<QComboBox>("cmbGridDimensions")->currentText(), QStringLiteral("6 x 6"));
    EXPECT_EQ(control<QComboBox>("cmbRowHeadings")->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(control<QComboBox>("cmbColumnHeadings")->currentText(), QStringLiteral("Numeric"));
    EXPECT_EQ(control<QComboBox>("Combo_FontSize")->currentText(), QStringLiteral("14"));
    EXPECT_EQ(items(control<QComboBox>("cmbHiddenRegionStyle")), (QStringList{"Pixelate", "Blur"}));
    EXPECT_EQ(items(control<QComboBox>("cmbHiddenRegionBlockSize")).first(), QStringLiteral("8"));
    EXPECT_EQ(items(control<QComboBox>("cmbHiddenRegionBlockSize")).last(), QStringLiteral("64"));
    EXPECT_EQ(items(control<QComboBox>("cmbHiddenRegionBlurRadius")).first(), QStringLiteral("4"));
    EXPECT_EQ(items(control<QComboBox>("cmbHiddenRegionBlurRadius")).last(), QStringLiteral("64"));
    EXPECT_EQ(control<QComboBox>("cmbHiddenRegionBlockSize")->currentText(), QStringLiteral("16"));
    EXPECT_EQ(control<QComboBox>("cmbHiddenRegionBlurRadius")->currentText(), QStringLiteral("16"));
    {
        // The user types at most two characters into the size field.
        QLineEdit* sizeField = control<QComboBox>("Combo_FontSize")->lineEdit();
        // Selecting all first makes the typed keys replace the shown "14" instead of adding to it.
        sizeField->selectAll();
        // keyClicks sends real key presses, so the field's limit on input length is applied to
        // each character.
        QTest::keyClicks(sizeField, QStringLiteral("345"));
        // Only two of the three typed characters are kept: "345" becomes "34".
        EXPECT_EQ(sizeField->text(), QStringLiteral("34"));
        // Puts the start value back in the field.
        sizeField->setText(QStringLiteral("14"));
    }
    EXPECT_EQ(control<ColorBox>("ColorBox_ArrowFill")->selected(), clYellow);
    // The text background starts at clNone, and that choice is listed as the entry "None".
    EXPECT_EQ(control<ColorBox>("clrTextBkColor")->selected(), clNone);
    EXPECT_EQ(control<ColorBox>("clrTextBkColor")->currentText(), QStringLiteral("None"));
    EXPECT_EQ(control<ColorBox>("clrGridLineColor")->selected(), clWhite);
    auto* styles = control<QListWidget>("CheckList_Style");
    ASSERT_EQ(styles->count(), 4);
    EXPECT_EQ(styles->item(3)->text(), QStringLiteral("StrikeThrough"));
    // Row 0 of the style list is bold, and it starts checked.
    EXPECT_EQ(styles->item(0)->checkState(), Qt::Checked) << "bold by default";
    // The loop scans every label in the window for the note's exact text; if none matches,
    // noteFound stays false and the expectation fails.
    bool noteFound = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Cannot chose both a Background and an Outline color, one or the other or neither only"))
            noteFound = l->font().italic();
    EXPECT_TRUE(noteFound);
}

// Shows that edits made while an arrow is selected are written to it and then used as the starting
// values for the next arrow, and that with nothing selected the panel edits no object.
TEST_F(MainWindowTest, SelectedObjectIsEditedAndSeedsTheNextOne)
{
    // A real 800 by 600 JPEG is opened so that objects can be placed on it.
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    // The new arrow becomes the selected object, so the picks below edit it.
    click("SpBtn_ArrowUR");
    auto* arrow = static_cast<TImageArrow*>(window->objects().imageObjects().Items(0));
    // Index 9 of the width list holds width 10, as the assertion below shows.
    pick(control<QComboBox>("Combo_ArrowWidth"), 9);
    // The head size is stored as the list index: index 2, "Large", gives FHeadSize 2.
    pick(control<QComboBox>("cmbArrowHeadSize"), 2);
    pickColor(control<ColorBox>("ColorBox_ArrowFill"), clRed);
    // This colour is in no list entry, so the box shows it as its custom entry at index 0.
    pickColor(control<ColorBox>("ColorBox_ArrowEdge"), 0x00123456);
    EXPECT_EQ(arrow->FWidth, 10);
    EXPECT_EQ(arrow->FHeadSize, 2);
    EXPECT_EQ(arrow->FFillColor, clRed);
    EXPECT_EQ(arrow->FEdgeColor, 0x00123456u);
    EXPECT_EQ(control<ColorBox>("ColorBox_ArrowEdge")->currentIndex(), 0) << "shown as the custom entry";

    // The direction changes the painter, not the layer.
    const QRectF where = window->objects().selectedLayer()->location();
    // Index 3 is "Down Right", and it is stored as FDirection 3.
    pick(control<QComboBox>("Combo_ArrowDirection"), 3);
    EXPECT_EQ(arrow->FDirection, 3);
    EXPECT_EQ(window->objects().selectedLayer()->location(), where);

    // The second arrow takes its width and colours from the panel, but its direction comes from
    // the button it was made with.
    click("SpBtn_ArrowUL");
    auto* next = static_cast<TImageArrow*>(window->objects().imageObjects().Items(1));
    EXPECT_EQ(next->FWidth, 10);
    EXPECT_EQ(next->FFillColor, clRed);
    EXPECT_EQ(next->FDirection, 1) << "the button's tag gives the direction";
    // Two objects were created; none of the property edits above added to the count.
    EXPECT_EQ(window->document().changeCounter(), 2) << "property changes count nothing";

    // Nothing selected: choices change no object.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(700, 500), QPointF(700, 500), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->view(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(700, 500), QPointF(700, 500), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->view(), &release);
    // Asserted so that the checks below run only with nothing selected.
    ASSERT_EQ(window->objects().selectedLayer(), nullptr);
    // With no selection this pick changes neither arrow; both keep width 10.
    pick(control<QComboBox>("Combo_ArrowWidth"), 0);
    EXPECT_EQ(next->FWidth, 10);
    EXPECT_EQ(arrow->FWidth, 10);
}

// Shows that selecting an object loads its own values into the panel without writing the panel's
// earlier values back into any object.
TEST_F(MainWindowTest, SelectingLoadsThePanelWithoutChangingTheObject)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    click("SpBtn_ClosedBox");
    // Blue is written to the selected closed box and is also used for the next box.
    pickColor(control<ColorBox>("ColorBox_BoxFill"), clBlue);
    click("SpBtn_OpenBox");
    auto* open = static_cast<TImageShape*>(window->objects().imageObjects().Items(1));
    // Width 5 comes from the open box button's tag.
    EXPECT_EQ(open->FWidth, 5);
    EXPECT_EQ(open->FFillColor, clBlue) << "after a blue rectangle the next one is blue";
    // Because entry 0 is "0 (solid)", index 7 means width 7. The pick also sets the open box
    // button's tag to 7.
    pick(control<QComboBox>("Combo_BoxLineWidth"), 7);
    EXPECT_EQ(open->FWidth, 7);
    EXPECT_EQ(control<QToolButton>("SpBtn_OpenBox")->property("Tag").toInt(), 7);
    // Choosing solid (width 0) changes the selected box but leaves the button's tag at 7.
    pick(control<QComboBox>("Combo_BoxLineWidth"), 0);
    EXPECT_EQ(open->FWidth, 0);
    EXPECT_EQ(control<QToolButton>("SpBtn_OpenBox")->property("Tag").toInt(), 7) << "solid does not change the open width";

    // The third box is made with the button's tag width, 7.
    click("SpBtn_OpenBox");
    EXPECT_EQ(static_cast<TImageShape*>(window->objects().imageObjects().Items(2))->FWidth, 7);

    // Selecting the solid one again shows its own values and changes neither object.
    window->objects().rubberBand()->setLocation(QRectF(400, 300, 100, 100));
    // Before the click the list still shows 7 from the third box, so the 0 shown after the click
    // must have been loaded from the object.
    ASSERT_EQ(control<QComboBox>("Combo_BoxLineWidth")->currentIndex(), 7);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->view(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->view(), &release);
    ASSERT_EQ(window->objects().selectedLayer(), window->view()->layers().at(1));
    EXPECT_EQ(control<QComboBox>("Combo_BoxLineWidth")->currentIndex(), 0);
    EXPECT_EQ(control<ColorBox>("ColorBox_BoxFill")->selected(), clBlue);
    // Loading the panel wrote nothing back: the second box still has width 0 and the third still
    // has 7.
    EXPECT_EQ(open->FWidth, 0);
    EXPECT_EQ(static_cast<TImageShape*>(window->objects().imageObjects().Items(2))->FWidth, 7);
}

// Shows that the font list edits the selected text, only seeds new text when nothing is selected,
// and shows the font of any text that is selected again.
TEST_F(MainWindowTest, FontListFollowsTheSelectedTextAndSeedsTheNextOne)
{
    // Sends a press and a release at the same point in view coordinates, which makes a plain click
    // on the picture.
    auto press = [this](QPoint at) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->view(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window->view(), &up);
    };
    // The scripted dialog answers with the text "Note" and Accepted, so SpBtn_Text creates a text
    // without waiting on a dialog.
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Note");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    auto* fonts = control<FontComboBox>("JvFontCombo");
    // Two fonts that the setup installs.
    const QString first = QStringLiteral("DejaVu Sans"), second = QStringLiteral("Liberation Serif");
    // The test is skipped rather than failed when either font is not installed.
    if (fonts->findText(first) < 0 || fonts->findText(second) < 0)
        GTEST_SKIP() << "needs the DejaVu and Liberation fonts";
    // The list cannot be typed into, so only installed font names can be chosen.
    EXPECT_FALSE(fonts->isEditable());
    // The font is chosen before the text exists, so it is used for the new text.
    fonts->setCurrentIndex(fonts->findText(first));
    click("SpBtn_Text");
    auto* a = static_cast<TImageText*>(window->objects().imageObjects().Items(0));
    EXPECT_EQ(a->FFontName, first);
    // Only setCurrentIndex is called and activated is not emitted, yet the text still changes, so
    // this list reacts to index changes.
    fonts->setCurrentIndex(fonts->findText(second));
    EXPECT_EQ(a->FFontName, second) << "picking a font changes the selected text";
    // Places text a at (300, 300, 80, 40): the later click at (310, 310) hits it, and (700, 500)
    // lies outside it.
    window->objects().rubberBand()->setLocation(QRectF(300, 300, 80, 40));
    press(QPoint(700, 500)); // deselect: the list now only seeds new objects

    // With nothing selected this choice leaves text a as it is and only seeds the next text.
    fonts->setCurrentIndex(fonts->findText(first));
    EXPECT_EQ(a->FFontName, second);
    click("SpBtn_Text");
    auto* b = static_cast<TImageText*>(window->objects().imageObjects().Items(1));
    EXPECT_EQ(b->FFontName, first);
    // Selecting the older text shows its font, and the next text takes it.
    press(QPoint(310, 310));
    ASSERT_EQ(window->objects().selectedLayer(), window->view()->layers().at(0));
    // Selecting text a switches the list back to its font without changing text b.
    EXPECT_EQ(fonts->currentText(), second);
    EXPECT_EQ(a->FFontName, second);
    EXPECT_EQ(b->FFontName, first);
    click("SpBtn_Text");
    EXPECT_EQ(static_cast<TImageText*>(window->objects().imageObjects().Items(2))->FFontName, second);
}

// Each creation button carries a tooltip and a "Tag" property. For arrows and lines the tag gives
// the direction, for open shapes the line width, and for hidden regions the style.
TEST_F(MainWindowTest, CreationButtonsCarryTheirHintsAndTags)
{
    open();
    const struct {
        const char* name;
        const char* hint;
        int tag;
    } buttons[] = {
        {"SpBtn_ArrowUR", "Arrow Up Right", 0}, {"SpBtn_ArrowUL", "Arrow Up Left", 1},
        {"SpBtn_ArrowDL", "Arrow Down Left", 2}, {"SpBtn_ArrowDR", "Arrow Down Right", 3},
        {"SpBtn_LineHorz", "Horizontal Line", 0}, {"SpBtn_LineVert", "Vertical Line", 1},
        {"SpBtn_LineUp", "Line Up", 2}, {"SpBtn_LineDown", "Line Down", 3},
        {"SpBtn_OpenBox", "Open Rectangle", 5}, {"SpBtn_ClosedBox", "Closed Rectangle", 0},
        {"SpBtn_OpenCircle", "Open Circle", 5}, {"SpBtn_ClosedCircle", "Closed Circle", 0},
        {"SpBtn_Text", "Text", 0}, {"SpBtn_Grid", "Grid", 0},
        {"SpBtn_PixelateRegion", "Pixelated Region", 0}, {"SpBtn_BlurRegion", "Blurred Region", 1},
        {"btnRotateLeft", "Rotate Image Left", 0}, {"btnRotateRight", "Rotate Image Right", 0},
        {"Btn_MoveToFront", "Move the selected object on top of all other objects", 0},
        {"Btn_MoveToBack", "Move the selected object behind all other objects", 0},
    };
    // Each failure message names its button. A button with no "Tag" property reads as an invalid
    // QVariant, whose toInt is 0.
    for (const auto& b : buttons) {
        auto* button = control<QToolButton>(b.name);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.hint)) << b.name;
        EXPECT_EQ(button->property("Tag").toInt(), b.tag) << b.name;
    }
}

// Shows that a text's background and outline colours exclude each other only while a text is
// selected, and covers how the size and text fields are read.
TEST_F(MainWindowTest, TextBackgroundAndOutlineExcludeEachOther)
{
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Note");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    pickColor(control<ColorBox>("clrTextBkColor"), clGreen); // nothing selected: boxes independent
    pickColor(control<ColorBox>("clrTextOutlineColor"), clBlue);
    // The new text takes both colours, since they were chosen while nothing was selected.
    click("SpBtn_Text");
    auto* text = static_cast<TImageText*>(window->objects().imageObjects().Items(0));
    EXPECT_EQ(text->FBkColor, clGreen);
    EXPECT_EQ(text->FOutlineColor, clBlue);

    // Choosing an outline for the selected text clears its background, and the background box
    // switches to "None".
    pickColor(control<ColorBox>("clrTextOutlineColor"), clRed);
    EXPECT_EQ(text->FOutlineColor, clRed);
    EXPECT_EQ(text->FBkColor, clNone);
    EXPECT_EQ(control<ColorBox>("clrTextBkColor")->currentText(), QStringLiteral("None"));
    // The reverse also holds: a background clears the outline.
    pickColor(control<ColorBox>("clrTextBkColor"), clAqua);
    EXPECT_EQ(text->FBkColor, clAqua);
    EXPECT_EQ(text->FOutlineColor, clNone);
    // "None" in either box clears both.
    auto* bk = control<ColorBox>("clrTextBkColor");
    const int none = bk->findText(QStringLiteral("None"));
    // Choosing "None" is done the same way as in pick, with activated emitted by hand.
    bk->setCurrentIndex(none);
    Q_EMIT bk->activated(none);
    EXPECT_EQ(text->FBkColor, clNone);
    EXPECT_EQ(text->FOutlineColor, clNone);
    // A custom colour stays in the text boxes' lists.
    pickColor(control<ColorBox>("clrTextOutlineColor"), 0x00123456);
    pickColor(control<ColorBox>("clrTextOutlineColor"), 0x00654321);
    EXPECT_GE(control<ColorBox>("clrTextOutlineColor")->findText(QStringLiteral("#563412")), 0);
    EXPECT_EQ(text->FOutlineColor, 0x00654321u);

    auto* size = control<QComboBox>("Combo_FontSize");
    // The size box can be typed into; any text it holds is read at once as the size.
    size->setEditText(QStringLiteral("7"));
    EXPECT_EQ(text->FSize, 7);
    // Text that is not a number gives size 10.
    size->setEditText(QStringLiteral("x"));
    EXPECT_EQ(text->FSize, 10);
    // The text is stored with its leading and trailing spaces removed.
    control<QLineEdit>("Edit_Text")->setText(QStringLiteral("  changed "));
    EXPECT_EQ(text->FText, QStringLiteral("changed"));
}

// Shows that the style checkboxes edit only a selected text and that new texts copy the style of
// the text that was selected before them.
TEST_F(MainWindowTest, StyleBoxesChangeNewTextOnlyThroughASelectedText)
{
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Note");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    auto* styles = control<QListWidget>("CheckList_Style");
    // Nothing is selected, so this check changes no object, and the next text still gets bold
    // only.
    styles->item(1)->setCheckState(Qt::Checked); // italic with nothing selected: ignored
    click("SpBtn_Text");
    auto* first = static_cast<TImageText*>(window->objects().imageObjects().Items(0));
    // Each style row is one bit, 1 shifted left by the row number: bold is 1, italic 2, underline
    // 4.
    EXPECT_EQ(first->FStyle, 1);
    // Creating the text selects it and loads its style, which unchecks the ignored italic.
    EXPECT_EQ(styles->item(1)->checkState(), Qt::Unchecked) << "selecting shows the object's own style";
    styles->item(2)->setCheckState(Qt::Checked); // underline while the text is selected
    // Bold plus underline gives 1 | 4 = 5.
    EXPECT_EQ(first->FStyle, 1 | 4);
    click("SpBtn_Text");
    // The next text copies the style of the text that was selected.
    EXPECT_EQ(static_cast<TImageText*>(window->objects().imageObjects().Items(1))->FStyle, 1 | 4);
}

// Shows that changing a line's direction changes which frame handles are offered and fits the
// line's layer to its width.
TEST_F(MainWindowTest, LineDirectionChangesTheFrameHandles)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    click("SpBtn_LineUp");
    ASSERT_EQ(window->objects().rubberBand()->handles(), 15u);
    pick(control<QComboBox>("Combo_LineDirection"), 0);
    // The repaint comes before the checks because the frame's handles and the line's size are only
    // updated when the view is painted.
    window->view()->repaint();
    EXPECT_EQ(window->objects().rubberBand()->handles(), 203u);
    EXPECT_EQ(window->objects().selectedLayer()->location().height(), 11.0) << "2w + 1 for the default width 5";
    const QRectF fitted = window->objects().selectedLayer()->location();
    window->view()->repaint();
    // A second repaint leaves a line that is already fitted at the same location.
    EXPECT_EQ(window->objects().selectedLayer()->location(), fitted) << "a fitted line is left alone";
    pick(control<QComboBox>("Combo_LineDirection"), 1);
    window->view()->repaint();
    EXPECT_EQ(window->objects().rubberBand()->handles(), 59u);
    // For a vertical line the fitted side is the width, again 2 × 5 + 1 = 11.
    EXPECT_EQ(window->objects().selectedLayer()->location().width(), 11.0);
}

namespace {
// Writes a colour as eight zero-padded hex digits, so colours compare as text in the field maps:
// 0xFF gives "colour 000000ff".
QString colour(TColor c) { return QStringLiteral("colour %1").arg(c, 8, 16, QChar(u'0')); }

// Every field the panel edits, by name, so a test sees whichever field a control changes.
QMap<QString, QString> panelFields(const TImageObject& o)
{
    QMap<QString, QString> f;
    // Writes integer fields as decimal text.
    auto n = [](qint64 v) { return QString::number(v); };
    // Each kind lists only the fields its panel tab can change. Bitmaps have none and give an
    // empty map.
    switch (o.FKind) {
    case okArrow: {
        const auto& a = static_cast<const TImageArrow&>(o);
        f = {{"FFillColor", colour(a.FFillColor)}, {"FEdgeColor", colour(a.FEdgeColor)}, {"FWidth", n(a.FWidth)},
             {"FHeadSize", n(a.FHeadSize)}, {"FDirection", n(a.FDirection)}};
        break;
    }
    case okText: {
        const auto& t = static_cast<const TImageText&>(o);
        f = {{"FText", t.FText}, {"FFontName", t.FFontName}, {"FSize", n(t.FSize)}, {"FStyle", n(t.FStyle)},
             {"FColor", colour(t.FColor)}, {"FBkColor", colour(t.FBkColor)},
             {"FOutlineColor", colour(t.FOutlineColor)}};
        break;
    }
    // Boxes and circles share one shape class and the same three fields.
    case okBox:
    case okCircle: {
        const auto& s = static_cast<const TImageShape&>(o);
        f = {{"FFillColor", colour(s.FFillColor)}, {"FEdgeColor", colour(s.FEdgeColor)}, {"FWidth", n(s.FWidth)}};
        break;
    }
    case okLine: {
        const auto& l = static_cast<const TImageLine&>(o);
        f = {{"FFillColor", colour(l.FFillColor)}, {"FEdgeColor", colour(l.FEdgeColor)}, {"FWidth", n(l.FWidth)},
             {"FDirection", n(l.FDirection)}};
        break;
    }
    case okGrid: {
        const auto& g = static_cast<const TImageGrid&>(o);
        f = {{"FDimensions", n(g.FDimensions)}, {"FLineColor", colour(g.FLineColor)}, {"FLineWidth", n(g.FLineWidth)},
             {"FHeadingStyleRows", n(g.FHeadingStyleRows)}, {"FHeadingStyleColumns", n(g.FHeadingStyleColumns)},
             {"FHeadingColor", colour(g.FHeadingColor)}};
        break;
    }
    case okHiddenRegion: {
        const auto& h = static_cast<const TImageHiddenRegion&>(o);
        f = {{"FStyle", n(h.FStyle)}, {"FBlockSize", n(h.FBlockSize)}, {"FBlurRadius", n(h.FBlurRadius)}};
        break;
    }
    case okBitmap: break;
    }
    return f;
}

// Sets a panel control as the user would: picks the entry with that text, types the
// text, or toggles the style box with that caption. False when there is no such entry.
bool setControl(QWidget* control, const QString& choice)
{
    // A list is a style checklist: the row with that caption is toggled, so "Italics" on a bold
    // text gives 1 | 2 = 3.
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        // value(0) gives nullptr when no row has that caption.
        QListWidgetItem* item = list->findItems(choice, Qt::MatchExactly).value(0);
        if (item)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return item != nullptr;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(choice);
        return true;
    }
    // An editable combo such as the font size takes the text as typed, so it never reports a
    // missing entry.
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo && combo->isEditable()) {
        combo->setEditText(choice);
        return true;
    }
    // A control that is not a combo gets -1 here, so the function returns false.
    const int index = combo ? combo->findText(choice) : -1;
    if (index >= 0) {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    return index >= 0;
}

// Counts the paint events that reach the watched object. Returning false lets every event go on to
// its normal handler.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint event and 0 for anything else.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

// Each row creates an object, makes one panel choice and checks that exactly the named field
// changed (plus alsoField when set), that the view repainted and, for line widths, that the
// open-shape button's tag followed.
TEST_F(MainWindowTest, EveryPanelControlWritesItsFieldOfTheSelectedObjectAndRepaints)
{
    // Rows that leave out the trailing members get the default values given here, so a five-value
    // row has no second field and no tag check.
    const struct {
        const char* create;   // the button that makes the object to edit
        const char* control;
        const char* choice;
        const char* field;
        QString value;
        const char* alsoField = nullptr; // a second field the rule changes
        QString alsoValue = {};
        const char* tagButton = nullptr; // a button whose tag the choice sets
        int tag = 0;
    } cases[] = {
        {"SpBtn_ArrowUR", "ColorBox_ArrowFill", "Red", "FFillColor", colour(clRed)},
        {"SpBtn_ArrowUR", "ColorBox_ArrowEdge", "Blue", "FEdgeColor", colour(clBlue)},
        {"SpBtn_ArrowUR", "Combo_ArrowWidth", "12", "FWidth", "12"},
        {"SpBtn_ArrowUR", "cmbArrowHeadSize", "Large", "FHeadSize", "2"},
        {"SpBtn_ArrowUR", "Combo_ArrowDirection", "Down Left", "FDirection", "2"},
        {"SpBtn_Text", "Edit_Text", "  Hello ", "FText", "Hello"},
        {"SpBtn_Text", "JvFontCombo", "DejaVu Serif", "FFontName", "DejaVu Serif"},
        {"SpBtn_Text", "Combo_FontSize", "33", "FSize", "33"},
        {"SpBtn_Text", "CheckList_Style", "Italics", "FStyle", "3"},
        {"SpBtn_Text", "clrTextColor", "Green", "FColor", colour(clGreen)},
        {"SpBtn_Text", "clrTextBkColor", "Navy", "FBkColor", colour(clNavy)},
        // The new text takes the background chosen just before; an outline clears it.
        {"SpBtn_Text", "clrTextOutlineColor", "Maroon", "FOutlineColor", colour(clMaroon), "FBkColor", colour(clNone)},
        {"SpBtn_ClosedBox", "ColorBox_BoxFill", "Lime", "FFillColor", colour(clLime)},
        {"SpBtn_ClosedBox", "ColorBox_BoxEdge", "Purple", "FEdgeColor", colour(clPurple)},
        {"SpBtn_ClosedBox", "Combo_BoxLineWidth", "9", "FWidth", "9", nullptr, {}, "SpBtn_OpenBox", 9},
        {"SpBtn_ClosedCircle", "ColorBox_CircleFill", "Teal", "FFillColor", colour(clTeal)},
        {"SpBtn_ClosedCircle", "ColorBox_CircleEdge", "Olive", "FEdgeColor", colour(clOlive)},
        {"SpBtn_ClosedCircle", "Combo_CircleLineWidth", "11", "FWidth", "11", nullptr, {}, "SpBtn_OpenCircle", 11},
        {"SpBtn_LineHorz", "ColorBox_LineFill", "Fuchsia", "FFillColor", colour(clFuchsia)},
        {"SpBtn_LineHorz", "ColorBox_LineEdge", "Aqua", "FEdgeColor", colour(clAqua)},
        {"SpBtn_LineHorz", "Combo_LineWidth", "8", "FWidth", "8"},
        {"SpBtn_LineHorz", "Combo_LineDirection", "Diagonal Down", "FDirection", "3"},
        {"SpBtn_Grid", "cmbGridDimensions", "3 x 3", "FDimensions", "3"},
        {"SpBtn_Grid", "clrGridLineColor", "Red", "FLineColor", colour(clRed)},
        {"SpBtn_Grid", "cmbGridLineWidth", "7", "FLineWidth", "7"},
        {"SpBtn_Grid", "cmbRowHeadings", "Numeric", "FHeadingStyleRows", "2"},
        {"SpBtn_Grid", "cmbColumnHeadings", "None", "FHeadingStyleColumns", "0"},
        {"SpBtn_Grid", "clrGridHeadingColor", "Black", "FHeadingColor", colour(clBlack)},
        {"SpBtn_PixelateRegion", "cmbHiddenRegionStyle", "Blur", "FStyle", "1"},
        {"SpBtn_PixelateRegion", "cmbHiddenRegionBlockSize", "40", "FBlockSize", "40"},
        {"SpBtn_BlurRegion", "cmbHiddenRegionBlurRadius", "5", "FBlurRadius", "5"},
    };
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Note");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 800, 600));
    PaintCounter counter;
    window->view()->installEventFilter(&counter);
    // Each row makes a new object, and that object is the last item in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        click(c.create);
        TImageObject* object = window->objects().imageObjects().Items(window->objects().imageObjects().Count() - 1);
        // A snapshot of every field; after the change only the named fields may differ from it.
        QMap<QString, QString> expected = panelFields(*object);
        ASSERT_TRUE(expected.contains(QString::fromLatin1(c.field)));
        // If the choice equalled the current value, the comparison below would pass without the
        // control doing anything.
        ASSERT_NE(expected[QString::fromLatin1(c.field)], c.value) << "the choice must change the field";
        expected[QString::fromLatin1(c.field)] = c.value;
        if (c.alsoField)
            expected[QString::fromLatin1(c.alsoField)] = c.alsoValue;
        // Paints left over from creating the object are handled first, so the counter sees only
        // paints caused by the change.
        QApplication::processEvents();
        counter.paints = 0;

        ASSERT_TRUE(setControl(control(c.control), QString::fromLatin1(c.choice))) << "no entry " << c.choice;
        // Comparing the whole map also proves that no other field of the object changed.
        EXPECT_EQ(panelFields(*object), expected);
        QApplication::processEvents();
        EXPECT_GT(counter.paints, 0) << "the view was not repainted";
        if (c.tagButton) {
            EXPECT_EQ(control(c.tagButton)->property("Tag").toInt(), c.tag);
        }
    }
}

// Draws an arrow turned to "Down Left" next to one created as "Down Left" and expects both to
// produce the same pixels.
TEST_F(MainWindowTest, ArrowWithAChangedDirectionIsDrawnAsOneMadeThatWay)
{
    const QString file = path(QStringLiteral("grey.jpg"));
    // A flat grey picture makes any drawn pixel show up against the background.
    PictureIO::saveJpeg(file, testpics::filled(400, 200, qRgb(150, 160, 170)));
    open(file);
    click("SpBtn_ArrowUR");
    window->objects().rubberBand()->setLocation(QRectF(20, 20, 120, 120));
    pick(control<QComboBox>("Combo_ArrowDirection"), 2); // "Down Left"
    // The second arrow is seeded from the panel, so it matches the first arrow in everything but
    // how it was given its direction.
    click("SpBtn_ArrowDL");
    window->objects().rubberBand()->setLocation(QRectF(220, 20, 120, 120));
    // Hiding the frame keeps its handles out of the drawn pixels.
    window->objects().rubberBand()->setVisible(false);
    QImage drawn(window->view()->bitmap().size(), QImage::Format_RGB32);
    window->view()->paintInto(drawn, drawn.rect());
    // Both crops start 10 pixels before their arrow's frame, so the same offsets cover each arrow.
    const QImage changed = drawn.copy(10, 10, 140, 140), made = drawn.copy(210, 10, 140, 140);
    // A crop that equals its own corner colour everywhere would mean the first arrow was not drawn
    // at all.
    EXPECT_FALSE(testpics::samePixels(changed, testpics::filled(140, 140, changed.pixel(0, 0)))) << "nothing drawn";
    EXPECT_TRUE(testpics::samePixels(changed, made));
}
