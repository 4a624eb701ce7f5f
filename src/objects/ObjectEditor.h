#pragma once
// The object editor: the creation buttons, the annotation objects on their layers
// of the view (object i always on layer i, the selection frame above them all), the
// selection, stacking, deletion, and the painters that draw each kind.
#include "objects/ImageClasses.h"
#include "platform/LayeredView.h"

#include <QImage>
#include <QObject>

#include <memory>
#include <vector>

class Document;
class EditHistory;
class ObjectDefaults;
class PropertiesPanel;
class QAction;
class QGridLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
struct AnnotationDefaultValues;
struct EditState;

class ObjectEditor : public QObject {
    Q_OBJECT
public:
    // The editor's buttons are made on panel; its objects live on view's layers.
    ObjectEditor(QWidget* panel, LayeredView* view, Document& document, ObjectDefaults& defaults,
                 PropertiesPanel& properties, EditHistory& history, QObject* parent);

    // The creation buttons, four to a row, then Front and Back.
    void AddCreationButtons(QGridLayout* grid);
    void AddDeleteButton(QVBoxLayout* column);
    QAction* deleteAction() const { return aDeleteObject; }
    void EnableToolButtons(bool enabled);
    bool editingEnabled() const; // a picture is open to annotate
    // An open rectangle's or circle's button repeats the last open width chosen.
    int OpenWidth(TImageObjectKind kind) const;
    void SetOpenWidth(TImageObjectKind kind, int width);
    void SetControlsFromDefaults();
    // Puts the open widths over the stored values of the annotation defaults.
    void ShownValues(AnnotationDefaultValues& values) const;
    // Picture objects are painted by the gallery's side.
    void SetPicturePainter(Layer::PaintHandler painter) { m_picturePainter = std::move(painter); }

    PositionedLayer* NewObjectLayer(int w, int h);
    BitmapLayer* NewPictureLayer(int w, int h);
    void AddNewObject(std::unique_ptr<TImageObject> object, Layer* layer);
    void SelectObjectLayer(Layer* layer);
    void AttachRubberBand(Layer* layer);
    void ShowNothingSelected(); // commands and panel as they are with no selection
    void BindPainter(Layer* layer, const TImageObject& object);
    TImageObject* ObjectOfLayer(const Layer* layer) const;
    TImageObject* SelectedObject() const;
    void SelectedDirectionChanged(); // its painter follows the selected object's new direction

    // A hidden region is among the objects.
    bool HidesRegions() const;
    // Paints the objects into the shown picture and drops them; returns the picture.
    QImage MergeObjectsIntoImage();
    // The shown picture with the objects painted in as a merge paints them, without
    // the selection frame; the objects and the shown picture stay as they are.
    QImage ComposedPicture();
    // Pixels merged at a time; a larger picture lets the window repaint between them.
    static constexpr qint64 MergeBandPixels = 1'000'000;
    void RemoveAllLayers();
    void DropAllObjects(); // unsaved objects dropped

    // Undo and redo: the objects with their rectangles and the selection, taken and put back.
    void CaptureObjects(EditState& state, const EditState& earlier) const;
    std::vector<Layer*> RestoreObjects(const EditState& state); // the new layers, bottom first; nothing selected

    TImageObjectList& imageObjects() { return FImageObjects; }
    Layer* selectedLayer() const { return FSelectedLayer; }
    RubberBandLayer* rubberBand() const { return FRubberBand; }

    void Btn_NewArrowClick(QToolButton* sender);
    void Btn_NewLineClick(QToolButton* sender);
    void Btn_NewBoxClick(QToolButton* sender);
    void Btn_NewCircleClick(QToolButton* sender);
    void Btn_NewTextClick();
    void SpBtn_GridClick();
    void SpBtn_HiddenRegionClick(QToolButton* sender);
    void Btn_DeleteObjectClick();
    void Btn_MoveToFrontClick();
    void Btn_MoveToBackClick();
    void LayerMouseDown(Layer& layer, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position);
    void Image321MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position, Layer* layer);
    void Image321MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position, Layer* layer);
    void RubberBandResizing(const QRectF& start, QRectF& proposed, RubberBandLayer::DragState state,
                            Qt::KeyboardModifiers shift);
    void RubberBandHitTest();

    // Painters (render/Painters.cpp)
    void PaintArrowUpRight(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintArrowUpLeft(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintArrowDownLeft(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintArrowDownRight(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintLineHorizontal(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintLineVertical(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintLineDiagonalUp(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintLineDiagonalDown(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintBox(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintCircle(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintText(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintGrid(Layer& layer, QImage& buffer, const QRectF& location);
    void PaintHiddenRegion(Layer& layer, QImage& buffer, const QRectF& location);

private:
    void NewShape(QToolButton* sender, TImageObjectKind kind);
    void ClearSelectionCommands();
    void PaintArrow(Layer& layer, QImage& buffer, const QRectF& location, int direction);
    void PaintLine(Layer& layer, QImage& buffer, const QRectF& location, int direction);
    void PaintShape(Layer& layer, QImage& buffer, const QRectF& location, TImageObjectKind kind, TImageShape& defaults);

    QWidget* m_panel;
    LayeredView* Image321;
    Document& m_document;
    ObjectDefaults& m_defaults;
    PropertiesPanel& m_properties;
    EditHistory& m_history;
    Layer::PaintHandler m_picturePainter;

    TImageObjectList FImageObjects;
    Layer* FSelectedLayer = nullptr;
    RubberBandLayer* FRubberBand = nullptr;

    QToolButton* SpBtn_ArrowUR = nullptr;
    QToolButton* SpBtn_ArrowUL = nullptr;
    QToolButton* SpBtn_ArrowDL = nullptr;
    QToolButton* SpBtn_ArrowDR = nullptr;
    QToolButton* SpBtn_LineHorz = nullptr;
    QToolButton* SpBtn_LineVert = nullptr;
    QToolButton* SpBtn_LineUp = nullptr;
    QToolButton* SpBtn_LineDown = nullptr;
    QToolButton* SpBtn_OpenBox = nullptr;
    QToolButton* SpBtn_ClosedBox = nullptr;
    QToolButton* SpBtn_OpenCircle = nullptr;
    QToolButton* SpBtn_ClosedCircle = nullptr;
    QToolButton* SpBtn_Text = nullptr;
    QToolButton* SpBtn_Grid = nullptr;
    QToolButton* SpBtn_PixelateRegion = nullptr;
    QToolButton* SpBtn_BlurRegion = nullptr;
    QToolButton* Btn_MoveToFront = nullptr;
    QToolButton* Btn_MoveToBack = nullptr;
    QPushButton* Btn_DeleteObject = nullptr;
    QAction* aDeleteObject = nullptr;
};
