// What the properties panel's values mean elsewhere: the next new object of each
// kind, the stored annotation defaults, the picture object's size fields, and the
// values an undo step puts back.
#include "objects/PropertiesPanel.h"

#include "app/AnnotationDefaults.h"
#include "app/Common.h"
#include "app/ObjectDefaults.h"
#include "platform/ColorBox.h"
#include "platform/FontComboBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>

namespace {
// A size field's value; text that is not a whole number counts as 0.
int FieldValue(const QSpinBox* field)
{
    bool ok = false;
    // cleanText() drops the spin box's prefix and suffix, so only the typed number is parsed;
    // empty text, a lone sign or a number beyond int makes toInt fail, and that gives 0.
    const int value = field->cleanText().trimmed().toInt(&ok);
    return ok ? value : 0;
}
} // namespace

// The width list's index 0 shows "1", so index + 1 is the stroke width: index 4 gives width 5. The
// head size index goes in as it is (0 Small, 1 Medium, 2 Large). The dimensions come from the
// stored arrow defaults, not from any panel control.
std::unique_ptr<TImageArrow> PropertiesPanel::NewArrow(int direction) const
{
    return std::make_unique<TImageArrow>(direction, ColorBox_ArrowFill->selected(), ColorBox_ArrowEdge->selected(),
                                         Combo_ArrowWidth->currentIndex() + 1, cmbArrowHeadSize->currentIndex(),
                                         m_defaults.arrow().FDimW, m_defaults.arrow().FDimH);
}

// Built like NewArrow without a head size: the index + 1 gives the width, and the dimensions come
// from the stored line defaults.
std::unique_ptr<TImageLine> PropertiesPanel::NewLine(int direction) const
{
    return std::make_unique<TImageLine>(direction, ColorBox_LineFill->selected(), ColorBox_LineEdge->selected(),
                                        Combo_LineWidth->currentIndex() + 1, m_defaults.line().FDimW,
                                        m_defaults.line().FDimH);
}

// Box and circle width lists begin with "0 (solid)", so an index is the width itself, with no + 1:
// index 3 shows "3". The requested width is first put into the tab's list, and the list's own
// current index is read back. The new object therefore carries what the list holds, and the panel
// shows the width the object was made with.
std::unique_ptr<TImageObject> PropertiesPanel::NewShape(TImageObjectKind kind, int width)
{
    const bool box = kind == okBox;
    QComboBox* widths = box ? Combo_BoxLineWidth : Combo_CircleLineWidth;
    widths->setCurrentIndex(width);
    const int chosen = widths->currentIndex();
    const TImageShape& defaults = box ? m_defaults.box() : m_defaults.circle();
    if (box)
        return std::make_unique<TImageBox>(ColorBox_BoxFill->selected(), ColorBox_BoxEdge->selected(), chosen,
                                           defaults.FDimW, defaults.FDimH);
    return std::make_unique<TImageCircle>(ColorBox_CircleFill->selected(), ColorBox_CircleEdge->selected(), chosen,
                                          defaults.FDimW, defaults.FDimH);
}

// A font size that is not a number, such as empty edit text, becomes 10, which matches the size
// the panel starts with. With no font chosen in the font list the name is empty. The style bits
// come from the stored text defaults, not from the Style check list.
std::unique_ptr<TImageText> PropertiesPanel::NewText(const QString& text) const
{
    bool ok = false;
    int size = Combo_FontSize->currentText().toInt(&ok);
    if (!ok)
        size = 10;
    return std::make_unique<TImageText>(TrimBlanks(text), JvFontCombo->currentIndex() >= 0 ? JvFontCombo->currentText() : QString(),
                                        size, clrTextColor->selected(), clrTextBkColor->selected(),
                                        clrTextOutlineColor->selected(), m_defaults.text().FStyle, 0, 0);
}

// The panel is switched to the given style first, so the strength lists are enabled to match it.
// Each strength is its list index plus the list's minimum: index 0 gives MinBlockSize or
// MinBlurRadius.
std::unique_ptr<TImageHiddenRegion> PropertiesPanel::NewHiddenRegion(THiddenRegionStyle style)
{
    cmbHiddenRegionStyle->setCurrentIndex(style);
    ShowHiddenRegionStrength();
    const TImageHiddenRegion& defaults = m_defaults.hiddenRegion();
    return std::make_unique<TImageHiddenRegion>(style, cmbHiddenRegionBlockSize->currentIndex() + TImageHiddenRegion::MinBlockSize,
                                                cmbHiddenRegionBlurRadius->currentIndex() + TImageHiddenRegion::MinBlurRadius,
                                                defaults.FDimW, defaults.FDimH);
}

void PropertiesPanel::ShowText(const QString& text) { Edit_Text->setText(text); }

// Copies what the panel shows into v, one tab after another. Colours are stored as qint32. Numeric
// lists map back through their own offsets: a width index adds 1, and a grid size index adds 2.
// Fields whose control holds nothing usable keep whatever v had before.
void PropertiesPanel::ShownValues(AnnotationDefaultValues& v) const
{
    v.arrowFillColor = qint32(ColorBox_ArrowFill->selected());
    v.arrowEdgeColor = qint32(ColorBox_ArrowEdge->selected());
    v.arrowWidth = Combo_ArrowWidth->currentIndex() + 1;
    v.arrowDirection = Combo_ArrowDirection->currentIndex();
    v.arrowHeadSize = cmbArrowHeadSize->currentIndex();

    v.boxFillColor = qint32(ColorBox_BoxFill->selected());
    v.boxEdgeColor = qint32(ColorBox_BoxEdge->selected());
    v.circleFillColor = qint32(ColorBox_CircleFill->selected());
    v.circleEdgeColor = qint32(ColorBox_CircleEdge->selected());

    v.textColor = qint32(clrTextColor->selected());
    v.textBkColor = qint32(clrTextBkColor->selected());
    v.textOutlineColor = qint32(clrTextOutlineColor->selected());
    // A font that is not installed here keeps its stored name for a machine that has it.
    if (JvFontCombo->currentIndex() >= 0)
        v.textFont = JvFontCombo->currentText();
    // A font size that is not a number leaves v.textSize as it was. NewText instead falls back to
    // 10.
    bool ok = false;
    const int size = Combo_FontSize->currentText().toInt(&ok);
    if (ok)
        v.textSize = size;

    v.lineFillColor = qint32(ColorBox_LineFill->selected());
    v.lineEdgeColor = qint32(ColorBox_LineEdge->selected());
    v.lineWidth = Combo_LineWidth->currentIndex() + 1;
    v.lineDirection = Combo_LineDirection->currentIndex();

    // The dimensions list starts at "2 x 2", so index 3 ("5 x 5") stores 5.
    v.gridDimensions = cmbGridDimensions->currentIndex() + 2;
    v.gridLineColor = qint32(clrGridLineColor->selected());
    v.gridLineWidth = cmbGridLineWidth->currentIndex() + 1;
    v.gridHeadingStyleRows = cmbRowHeadings->currentIndex();
    v.gridHeadingStyleColumns = cmbColumnHeadings->currentIndex();
    v.gridHeadingColor = qint32(clrGridHeadingColor->selected());

    v.hiddenRegionStyle = cmbHiddenRegionStyle->currentIndex();
    // Same offsets as NewHiddenRegion: the stored value is what the list shows, not its index.
    v.hiddenRegionBlockSize = cmbHiddenRegionBlockSize->currentIndex() + TImageHiddenRegion::MinBlockSize;
    v.hiddenRegionBlurRadius = cmbHiddenRegionBlurRadius->currentIndex() + TImageHiddenRegion::MinBlurRadius;
}

QSize PropertiesPanel::ImageObjectSizeFields() const
{
    // Reads the typed text, not value(), so a number typed but not yet committed counts. A field
    // that does not hold a whole number gives 0.
    return QSize(FieldValue(spinImageObjectWidth), FieldValue(spinImageObjectHeight));
}

void PropertiesPanel::ShowImageObjectSize(int width, int height)
{
    // setValue accepts any int, because both spin boxes are given the full int range when they are
    // built.
    spinImageObjectWidth->setValue(width);
    spinImageObjectHeight->setValue(height);
}

const std::vector<QWidget*>& PropertiesPanel::PanelValueControls() const
{
    // The panel's controls that hold values, in a fixed order.
    if (FPanelValues.empty()) {
        // findChildren searches every tab, not only the visible one. Unnamed widgets are skipped,
        // and so is any line edit other than Edit_Text. The list is built on the first call and
        // kept, so a control added afterwards is never part of it.
        for (QWidget* w : findChildren<QWidget*>())
            if ((qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || w == Edit_Text || w == CheckList_Style)
                && !w->objectName().isEmpty())
                FPanelValues.push_back(w);
        // Sorting by object name gives capture and restore the same walk, whatever order
        // findChildren returns.
        std::sort(FPanelValues.begin(), FPanelValues.end(),
                  [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
    }
    return FPanelValues;
}

// Flattens the panel into one list, control by control in PanelValueControls order. A colour box
// adds its colour, a combo adds its text and then its index, a spin box adds its shown text and a
// line edit its text. A list adds one check state per item. The ColorBox test comes first, so a
// colour box is recorded only as its colour, even where it would also pass a later test.
QVariantList PropertiesPanel::CapturePanelValues() const
{
    QVariantList values;
    for (QWidget* w : PanelValueControls()) {
        if (auto* colors = qobject_cast<ColorBox*>(w)) {
            values << QVariant::fromValue(qint64(colors->selected()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            values << QVariant(combo->currentText()) << QVariant(combo->currentIndex());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // text() keeps any prefix or suffix, unlike cleanText().
            values << QVariant(spin->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            values << QVariant(edit->text());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                values << QVariant(int(list->item(i)->checkState()));
        }
    }
    return values;
}

// Walks the same controls in the same order as CapturePanelValues and takes the same number of
// entries for each one, so positions stay aligned. A list shorter than the panel's values gives
// invalid entries for the remaining controls.
void PropertiesPanel::RestorePanelValues(const QVariantList& values)
{
    qsizetype next = 0;
    // Past the end this returns an invalid QVariant and does not advance.
    auto value = [&] { return next < values.size() ? values[next++] : QVariant(); };
    for (QWidget* w : PanelValueControls()) {
        // Blocks only the control's own signals, not those of widgets inside it.
        const QSignalBlocker block(w);
        if (auto* colors = qobject_cast<ColorBox*>(w)) {
            // An invalid entry leaves the colour as it was.
            if (const QVariant v = value(); v.isValid())
                colors->setSelected(TColor(v.toLongLong()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Both entries are consumed even when only one is used; otherwise every later control
            // would read the wrong entry. An editable combo takes back its text, which may be a
            // value that is not among its items. Any other combo takes back its index.
            const QVariant text = value(), index = value();
            if (combo->isEditable())
                combo->setCurrentText(text.toString());
            else if (index.isValid())
                combo->setCurrentIndex(index.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // Through the edit field, which reports it: the caller decides whether it counts as typed.
            spin->findChild<QLineEdit*>()->setText(value().toString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // An invalid entry turns into empty text.
            edit->setText(value().toString());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // Takes one entry per item, in item order, matching how they were captured.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::CheckState(value().toInt()));
        }
    }
}
