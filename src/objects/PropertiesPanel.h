#pragma once
// The properties panel: one tab per kind of object, and the picture's own. While an
// object of the tab's kind is selected its controls edit that object; at all times
// they hold the properties of the next new object of the kind.
#include "objects/ImageClasses.h"
#include "platform/VclColor.h"

#include <QSize>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ColorBox;
class EditHistory;
class FontComboBox;
class ObjectDefaults;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QToolButton;
struct AnnotationDefaultValues;

class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    struct Needs {
        std::function<TImageObject*()> selectedObject; // the object the controls edit, if any
        std::function<void()> directionChanged;        // the selected object's painter follows its new direction
        std::function<void()> repaint;                 // the view shows the change
    };
    PropertiesPanel(ObjectDefaults& defaults, EditHistory& history, Needs needs, QWidget* parent);

    QWidget* TabOfKind(TImageObjectKind kind) const;
    QWidget* imageTab() const { return TabSheet_Image; }
    void ShowPropertiesTab(QWidget* tab); // nullptr: no tab shows
    void Panel_PropertiesResize();
    void ShowLoadedPicture(const QString& name, QSize size);
    void ShowImageSize(QSize size); // once a picture is loaded

    void LoadPanelFromObject(const TImageObject& object);
    void SetControlsFromDefaults();
    void ShowText(const QString& text);
    void ScaleColorBoxes(); // rows of the colour lists as high as the screen's text

    // The next new object of a kind, with the panel's properties.
    std::unique_ptr<TImageArrow> NewArrow(int direction) const;
    std::unique_ptr<TImageLine> NewLine(int direction) const;
    // Chooses width in the kind's list first.
    std::unique_ptr<TImageObject> NewShape(TImageObjectKind kind, int width);
    std::unique_ptr<TImageText> NewText(const QString& text) const;
    // Chooses style in the style list first.
    std::unique_ptr<TImageHiddenRegion> NewHiddenRegion(THiddenRegionStyle style);

    // Puts what the panel shows over the stored values of the annotation defaults.
    void ShownValues(AnnotationDefaultValues& values) const;

    // The picture object's size fields; text that is no whole number counts as 0.
    QSize ImageObjectSizeFields() const;
    void ShowImageObjectSize(int width, int height);

    // The values of every control, for undo and redo.
    QVariantList CapturePanelValues() const;
    void RestorePanelValues(const QVariantList& values);

    void ColorBox_ArrowFillSelect();
    void ColorBox_ArrowEdgeSelect();
    void Combo_ArrowWidthSelect();
    void cmbArrowHeadSizeSelect();
    void Combo_ArrowDirectionSelect();
    void Edit_TextChange();
    void JvFontComboChange();
    void Combo_FontSizeChange();
    void clrTextColorSelect();
    void clrTextBkColorSelect();
    void clrTextOutlineColorSelect();
    void CheckList_StyleClickCheck();
    void ColorBox_BoxFillSelect();
    void ColorBox_BoxEdgeSelect();
    void Combo_BoxLineWidthSelect();
    void ColorBox_CircleFillSelect();
    void ColorBox_CircleEdgeSelect();
    void Combo_CircleLineWidthSelect();
    void ColorBox_LineFillSelect();
    void ColorBox_LineEdgeSelect();
    void Combo_LineWidthSelect();
    void Combo_LineDirectionSelect();
    void cmbGridDimensionsSelect();
    void clrGridLineColorSelect();
    void cmbGridLineWidthSelect();
    void cmbRowHeadingsSelect();
    void cmbColumnHeadingsSelect();
    void clrGridHeadingColorSelect();
    void cmbHiddenRegionStyleSelect();
    void cmbHiddenRegionBlockSizeSelect();
    void cmbHiddenRegionBlurRadiusSelect();

Q_SIGNALS:
    void openWidthChosen(TImageObjectKind kind, int width); // an open shape's width, for its creation button
    void imageObjectSizeEdited();                            // either size field's text changed

private:
    QWidget* BuildTabs();
    void ConnectPropertyHandlers();
    template <class T>
    T* SelectedOfKind(TImageObjectKind kind) const;
    void ShapeColorSelect(TImageObjectKind kind, ColorBox* box, bool fill);
    void ShapeWidthSelect(TImageObjectKind kind, QComboBox* widths);
    void ShowHiddenRegionStrength(); // only the strength of the chosen style can be changed
    const std::vector<QWidget*>& PanelValueControls() const;

    ObjectDefaults& m_defaults;
    EditHistory& m_history;
    Needs m_needs;
    mutable std::vector<QWidget*> FPanelValues; // the controls whose values a step restores, once gathered

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Image = nullptr;
    QWidget* TabSheet_Arrow = nullptr;
    QWidget* TabSheet_Text = nullptr;
    QWidget* TabSheet_Box = nullptr;
    QWidget* TabSheet_Line = nullptr;
    QWidget* TabSheet_Circle = nullptr;
    QWidget* TabSheet_Grid = nullptr;
    QWidget* TabSheet_ImageObject = nullptr;
    QWidget* TabSheet_HiddenRegion = nullptr;
    QLineEdit* Edit_FileName = nullptr;
    QLineEdit* Edit_ImageWidth = nullptr;
    QLineEdit* Edit_ImageHeight = nullptr;
    ColorBox* ColorBox_ArrowFill = nullptr;
    ColorBox* ColorBox_ArrowEdge = nullptr;
    QComboBox* Combo_ArrowWidth = nullptr;
    QComboBox* cmbArrowHeadSize = nullptr;
    QComboBox* Combo_ArrowDirection = nullptr;
    QLineEdit* Edit_Text = nullptr;
    FontComboBox* JvFontCombo = nullptr;
    QComboBox* Combo_FontSize = nullptr;
    QListWidget* CheckList_Style = nullptr;
    ColorBox* clrTextColor = nullptr;
    ColorBox* clrTextBkColor = nullptr;
    ColorBox* clrTextOutlineColor = nullptr;
    ColorBox* ColorBox_BoxFill = nullptr;
    ColorBox* ColorBox_BoxEdge = nullptr;
    QComboBox* Combo_BoxLineWidth = nullptr;
    ColorBox* ColorBox_CircleFill = nullptr;
    ColorBox* ColorBox_CircleEdge = nullptr;
    QComboBox* Combo_CircleLineWidth = nullptr;
    ColorBox* ColorBox_LineFill = nullptr;
    ColorBox* ColorBox_LineEdge = nullptr;
    QComboBox* Combo_LineWidth = nullptr;
    QComboBox* Combo_LineDirection = nullptr;
    QComboBox* cmbGridDimensions = nullptr;
    ColorBox* clrGridLineColor = nullptr;
    QComboBox* cmbGridLineWidth = nullptr;
    QComboBox* cmbRowHeadings = nullptr;
    QComboBox* cmbColumnHeadings = nullptr;
    ColorBox* clrGridHeadingColor = nullptr;
    QComboBox* cmbHiddenRegionStyle = nullptr;
    QComboBox* cmbHiddenRegionBlockSize = nullptr;
    QComboBox* cmbHiddenRegionBlurRadius = nullptr;
    QSpinBox* spinImageObjectWidth = nullptr;
    QSpinBox* spinImageObjectHeight = nullptr;
};
