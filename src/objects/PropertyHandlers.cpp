// Change handlers of the properties panel: each writes one field of the selected
// object, when it is of the tab's kind, and repaints the view.
#include "objects/PropertiesPanel.h"

#include "app/Common.h"
#include "app/ObjectDefaults.h"
#include "history/EditHistory.h"
#include "platform/ColorBox.h"

#include <QComboBox>
#include "platform/FontComboBox.h"
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

// Compares the selected object's FKind with the asked kind before the static_cast, so the cast
// holds only if each kind's objects are of the matching class. It asks m_needs.selectedObject on
// every call and gives nullptr when nothing is selected or the kind differs, which turns every
// handler below into a no-op.
template <class T>
T* PropertiesPanel::SelectedOfKind(TImageObjectKind kind) const
{
    TImageObject* object = m_needs.selectedObject();
    return object && object->FKind == kind ? static_cast<T*>(object) : nullptr;
}

// Needs the controls built first, since every control pointer starts as nullptr. Each handler runs
// before m_history.RecordProperty on its control. The control is recorded even when no object of
// the tab's kind is selected and the handler changed nothing.
void PropertiesPanel::ConnectPropertyHandlers()
{
    // ColorBox::colorSelected drives the colour handlers. The handler is passed as a member
    // pointer so one lambda serves every colour box.
    auto onColor = [this](ColorBox* box, void (PropertiesPanel::*handler)()) {
        connect(box, &ColorBox::colorSelected, this, [this, box, handler] {
            (this->*handler)();
            m_history.RecordProperty(box);
        });
    };
    // QComboBox::activated fires only on a user's choice, not when code sets the index. Filling
    // the panel from an object therefore runs none of these handlers.
    auto onPick = [this](QComboBox* box, void (PropertiesPanel::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, box, handler] {
            (this->*handler)();
            m_history.RecordProperty(box);
        });
    };
    onColor(ColorBox_ArrowFill, &PropertiesPanel::ColorBox_ArrowFillSelect);
    onColor(ColorBox_ArrowEdge, &PropertiesPanel::ColorBox_ArrowEdgeSelect);
    onPick(Combo_ArrowWidth, &PropertiesPanel::Combo_ArrowWidthSelect);
    onPick(cmbArrowHeadSize, &PropertiesPanel::cmbArrowHeadSizeSelect);
    onPick(Combo_ArrowDirection, &PropertiesPanel::Combo_ArrowDirectionSelect);
    // Unlike activated, textChanged, currentIndexChanged and currentTextChanged also fire when
    // code sets the value. These handlers and their records also run while the panel is filled by
    // code.
    connect(Edit_Text, &QLineEdit::textChanged, this, [this] { Edit_TextChange(); m_history.RecordProperty(Edit_Text); });
    connect(JvFontCombo, &QComboBox::currentIndexChanged, this, [this] { JvFontComboChange(); m_history.RecordProperty(JvFontCombo); });
    connect(Combo_FontSize, &QComboBox::currentTextChanged, this, [this] { Combo_FontSizeChange(); m_history.RecordProperty(Combo_FontSize); });
    onColor(clrTextColor, &PropertiesPanel::clrTextColorSelect);
    onColor(clrTextBkColor, &PropertiesPanel::clrTextBkColorSelect);
    onColor(clrTextOutlineColor, &PropertiesPanel::clrTextOutlineColorSelect);
    connect(CheckList_Style, &QListWidget::itemChanged, this, [this] { CheckList_StyleClickCheck(); m_history.RecordProperty(CheckList_Style); });
    onColor(ColorBox_BoxFill, &PropertiesPanel::ColorBox_BoxFillSelect);
    onColor(ColorBox_BoxEdge, &PropertiesPanel::ColorBox_BoxEdgeSelect);
    onPick(Combo_BoxLineWidth, &PropertiesPanel::Combo_BoxLineWidthSelect);
    onColor(ColorBox_CircleFill, &PropertiesPanel::ColorBox_CircleFillSelect);
    onColor(ColorBox_CircleEdge, &PropertiesPanel::ColorBox_CircleEdgeSelect);
    onPick(Combo_CircleLineWidth, &PropertiesPanel::Combo_CircleLineWidthSelect);
    onColor(ColorBox_LineFill, &PropertiesPanel::ColorBox_LineFillSelect);
    onColor(ColorBox_LineEdge, &PropertiesPanel::ColorBox_LineEdgeSelect);
    onPick(Combo_LineWidth, &PropertiesPanel::Combo_LineWidthSelect);
    onPick(Combo_LineDirection, &PropertiesPanel::Combo_LineDirectionSelect);
    onPick(cmbGridDimensions, &PropertiesPanel::cmbGridDimensionsSelect);
    onColor(clrGridLineColor, &PropertiesPanel::clrGridLineColorSelect);
    onPick(cmbGridLineWidth, &PropertiesPanel::cmbGridLineWidthSelect);
    onPick(cmbRowHeadings, &PropertiesPanel::cmbRowHeadingsSelect);
    onPick(cmbColumnHeadings, &PropertiesPanel::cmbColumnHeadingsSelect);
    onColor(clrGridHeadingColor, &PropertiesPanel::clrGridHeadingColorSelect);
    onPick(cmbHiddenRegionStyle, &PropertiesPanel::cmbHiddenRegionStyleSelect);
    onPick(cmbHiddenRegionBlockSize, &PropertiesPanel::cmbHiddenRegionBlockSizeSelect);
    onPick(cmbHiddenRegionBlurRadius, &PropertiesPanel::cmbHiddenRegionBlurRadiusSelect);
    // Every change counts: of the text, also one that leaves no number in it, and of
    // the value, which the arrows, the Up and Down keys and the wheel make without the
    // text reporting it.
    for (QSpinBox* field : {spinImageObjectWidth, spinImageObjectHeight}) {
        // The spin box's own QLineEdit reports text that may not parse as a number at all, which
        // valueChanged would not.
        connect(field->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, &PropertiesPanel::imageObjectSizeEdited);
        connect(field, &QSpinBox::valueChanged, this, &PropertiesPanel::imageObjectSizeEdited);
    }
}

void PropertiesPanel::ColorBox_ArrowFillSelect()
{
    if (auto* a = SelectedOfKind<TImageArrow>(okArrow)) {
        a->FFillColor = ColorBox_ArrowFill->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::ColorBox_ArrowEdgeSelect()
{
    if (auto* a = SelectedOfKind<TImageArrow>(okArrow)) {
        a->FEdgeColor = ColorBox_ArrowEdge->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::Combo_ArrowWidthSelect()
{
    if (auto* a = SelectedOfKind<TImageArrow>(okArrow)) {
        // The list starts at width 1, so index 0 gives FWidth 1 and index 4 gives 5.
        a->FWidth = Combo_ArrowWidth->currentIndex() + 1;
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbArrowHeadSizeSelect()
{
    if (auto* a = SelectedOfKind<TImageArrow>(okArrow)) {
        // Unlike the width, the head size takes the index itself, starting at 0.
        a->FHeadSize = cmbArrowHeadSize->currentIndex();
        m_needs.repaint();
    }
}

void PropertiesPanel::Combo_ArrowDirectionSelect()
{
    if (auto* a = SelectedOfKind<TImageArrow>(okArrow)) {
        // The direction is stored before directionChanged, so the selected object's painter sees
        // the new value. The repaint comes after both.
        a->FDirection = Combo_ArrowDirection->currentIndex();
        m_needs.directionChanged();
        m_needs.repaint();
    }
}

void PropertiesPanel::Edit_TextChange()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        // Stores the trimmed text, while the edit keeps what was typed.
        t->FText = TrimBlanks(Edit_Text->text());
        m_needs.repaint();
    }
}

void PropertiesPanel::JvFontComboChange()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        // An index of -1 means no font is chosen. The old font name stays, but the view still
        // repaints.
        if (JvFontCombo->currentIndex() >= 0)
            t->FFontName = JvFontCombo->currentText();
        m_needs.repaint();
    }
}

void PropertiesPanel::Combo_FontSizeChange()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        bool ok = false;
        // Text that is not a whole number, such as an empty field or "12pt", gives FSize 10.
        const int size = Combo_FontSize->currentText().toInt(&ok);
        t->FSize = ok ? size : 10;
        m_needs.repaint();
    }
}

void PropertiesPanel::clrTextColorSelect()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        t->FColor = clrTextColor->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::clrTextBkColorSelect()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        // A background and an outline exclude each other.
        t->FBkColor = clrTextBkColor->selected();
        // The outline box is cleared first and its value is then read back into the object. Object
        // and box stay equal even if setSelected does not take clNone exactly.
        clrTextOutlineColor->setSelected(clNone);
        t->FOutlineColor = clrTextOutlineColor->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::clrTextOutlineColorSelect()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        // The mirror of the background handler: choosing an outline clears the background box and
        // copies its value into FBkColor.
        t->FOutlineColor = clrTextOutlineColor->selected();
        clrTextBkColor->setSelected(clNone);
        t->FBkColor = clrTextBkColor->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::CheckList_StyleClickCheck()
{
    if (auto* t = SelectedOfKind<TImageText>(okText)) {
        // The style of new text objects follows the boxes only while a text object is edited.
        std::uint8_t style = m_defaults.text().FStyle;
        // Example: a default of 0x10 with items 0 and 2 checked gives 0x10 | 0x01 | 0x04 = 0x15.
        // With item 0 then unchecked it gives 0x14.
        for (int k = 0; k < 4; ++k) {
            if (CheckList_Style->item(k)->checkState() == Qt::Checked)
                style |= std::uint8_t(1u << k);
            else
                style &= std::uint8_t(~(1u << k));
        }
        // The same style goes to the defaults and to the selected object.
        m_defaults.text().FStyle = style;
        t->FStyle = style;
        m_needs.repaint();
    }
}

void PropertiesPanel::ShapeColorSelect(TImageObjectKind kind, ColorBox* box, bool fill)
{
    // Boxes and circles share this path through TImageShape. The kind picks which tab's selection
    // is edited, and fill picks FFillColor or FEdgeColor.
    if (auto* s = SelectedOfKind<TImageShape>(kind)) {
        (fill ? s->FFillColor : s->FEdgeColor) = box->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::ShapeWidthSelect(TImageObjectKind kind, QComboBox* widths)
{
    if (auto* s = SelectedOfKind<TImageShape>(kind)) {
        // Unlike arrows, lines and grids, the width here is the index itself, so index 0 gives
        // FWidth 0.
        s->FWidth = widths->currentIndex();
        // Only a width above 0 is reported to the creation button. Example: index 3 stores 3 and
        // emits openWidthChosen(kind, 3), while index 0 stores 0 and emits nothing.
        if (widths->currentIndex() > 0)
            Q_EMIT openWidthChosen(kind, widths->currentIndex());
        m_needs.repaint();
    }
}

void PropertiesPanel::ColorBox_BoxFillSelect() { ShapeColorSelect(okBox, ColorBox_BoxFill, true); }
void PropertiesPanel::ColorBox_BoxEdgeSelect() { ShapeColorSelect(okBox, ColorBox_BoxEdge, false); }
void PropertiesPanel::Combo_BoxLineWidthSelect() { ShapeWidthSelect(okBox, Combo_BoxLineWidth); }
void PropertiesPanel::ColorBox_CircleFillSelect() { ShapeColorSelect(okCircle, ColorBox_CircleFill, true); }
void PropertiesPanel::ColorBox_CircleEdgeSelect() { ShapeColorSelect(okCircle, ColorBox_CircleEdge, false); }
void PropertiesPanel::Combo_CircleLineWidthSelect() { ShapeWidthSelect(okCircle, Combo_CircleLineWidth); }

void PropertiesPanel::ColorBox_LineFillSelect()
{
    if (auto* l = SelectedOfKind<TImageLine>(okLine)) {
        l->FFillColor = ColorBox_LineFill->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::ColorBox_LineEdgeSelect()
{
    if (auto* l = SelectedOfKind<TImageLine>(okLine)) {
        l->FEdgeColor = ColorBox_LineEdge->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::Combo_LineWidthSelect()
{
    if (auto* l = SelectedOfKind<TImageLine>(okLine)) {
        l->FWidth = Combo_LineWidth->currentIndex() + 1;
        m_needs.repaint();
    }
}

void PropertiesPanel::Combo_LineDirectionSelect()
{
    if (auto* l = SelectedOfKind<TImageLine>(okLine)) {
        l->FDirection = Combo_LineDirection->currentIndex();
        // directionChanged runs before the repaint, so the handles are in place when the view
        // draws.
        m_needs.directionChanged(); // the painter also sets the frame's handles for the direction
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbGridDimensionsSelect()
{
    if (auto* g = SelectedOfKind<TImageGrid>(okGrid)) {
        // The list starts at two, so index 0 gives FDimensions 2 and index 3 gives 5.
        g->FDimensions = cmbGridDimensions->currentIndex() + 2;
        m_needs.repaint();
    }
}

void PropertiesPanel::clrGridLineColorSelect()
{
    if (auto* g = SelectedOfKind<TImageGrid>(okGrid)) {
        g->FLineColor = clrGridLineColor->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbGridLineWidthSelect()
{
    if (auto* g = SelectedOfKind<TImageGrid>(okGrid)) {
        // Index 0 gives a line width of 1.
        g->FLineWidth = cmbGridLineWidth->currentIndex() + 1;
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbRowHeadingsSelect()
{
    if (auto* g = SelectedOfKind<TImageGrid>(okGrid)) {
        // The heading styles take the index itself. Rows and columns are set separately.
        g->FHeadingStyleRows = cmbRowHeadings->currentIndex();
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbColumnHeadingsSelect()
{
    if (auto* g = SelectedOfKind<TImageGrid>(okGrid)) {
        g->FHeadingStyleColumns = cmbColumnHeadings->currentIndex();
        m_needs.repaint();
    }
}

void PropertiesPanel::clrGridHeadingColorSelect()
{
    if (auto* g = SelectedOfKind<TImageGrid>(okGrid)) {
        g->FHeadingColor = clrGridHeadingColor->selected();
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbHiddenRegionStyleSelect()
{
    // Runs before the selection check, so the strength controls follow the chosen style even with
    // no hidden region selected.
    ShowHiddenRegionStrength();
    if (auto* h = SelectedOfKind<TImageHiddenRegion>(okHiddenRegion)) {
        // Any index other than hsBlur, -1 included, becomes hsPixelate.
        h->FStyle = cmbHiddenRegionStyle->currentIndex() == hsBlur ? hsBlur : hsPixelate;
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbHiddenRegionBlockSizeSelect()
{
    if (auto* h = SelectedOfKind<TImageHiddenRegion>(okHiddenRegion)) {
        // The list starts at MinBlockSize, so index 0 gives the smallest block size.
        h->FBlockSize = cmbHiddenRegionBlockSize->currentIndex() + TImageHiddenRegion::MinBlockSize;
        m_needs.repaint();
    }
}

void PropertiesPanel::cmbHiddenRegionBlurRadiusSelect()
{
    if (auto* h = SelectedOfKind<TImageHiddenRegion>(okHiddenRegion)) {
        // Index 0 gives MinBlurRadius. Each later item adds one.
        h->FBlurRadius = cmbHiddenRegionBlurRadius->currentIndex() + TImageHiddenRegion::MinBlurRadius;
        m_needs.repaint();
    }
}
