// Object layers and the selection: new objects on new layers, the selection
// frame, mouse presses, stacking and deletion. Object i of FImageObjects always
// belongs to layer i; the frame, when it exists, stays above all object layers.
#include "app/Lumacet_Main.h"

#include "app/Common.h"
#include "app/Document.h"
#include "history/EditHistory.h"
#include "objects/LayerGeometry.h"
#include "platform/ColorBox.h"
#include "platform/MessageBox.h"
#include "platform/PictureMemory.h"
#include "render/PaintExtents.h"
#include "text/NewTextObject.h"

#include <QApplication>
#include <QComboBox>
#include "platform/FontComboBox.h"
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// The frame's handles for each object kind come from these four sets through HandleSet, which
// SelectObjectLayer passes to the selection frame's setHandles.
constexpr unsigned HandlesAll = 15;       // move, sides, corners, frame
constexpr unsigned HandlesMoveOnly = 9;   // move, frame
constexpr unsigned HandlesHorizontal = 203; // move, sides, frame; no top or bottom handle
constexpr unsigned HandlesVertical = 59;  // move, sides, frame; no left or right handle

// Picks the frame handles for an object by its kind. Text can only be moved, a line gets a set
// that depends on its direction, and every other kind gets all handles.
unsigned HandleSet(const TImageObject& object)
{
    switch (object.FKind) {
    case okText: return HandlesMoveOnly;
    case okLine: {
        // As the painters see it: an unknown direction is painted as a horizontal line.
        const int direction = static_cast<const TImageLine&>(object).FDirection;
        // For example, direction 1 gives HandlesVertical, and 2 or 3 give HandlesAll. Direction 0,
        // or any value outside 0 to 3, gives HandlesHorizontal, the same fallback BindPainter uses
        // when it picks a horizontal painter.
        return direction == 1 ? HandlesVertical : direction == 2 || direction == 3 ? HandlesAll : HandlesHorizontal;
    }
    default: return HandlesAll;
    }
}

// The creation buttons carry their variant in a dynamic "Tag" property. A button without one reads
// as 0, because an invalid QVariant converts to 0.
int Tag(const QObject* o) { return o->property("Tag").toInt(); }

} // namespace

// Finds a layer's object by the layer's stack index, relying on object i living on layer i. Any
// index outside the list gives null. The selection frame sits above every object layer, so its
// index is at or past the count and it maps to null.
TImageObject* TfrmLumacet_Main::ObjectOfLayer(const Layer* layer) const
{
    if (!layer)
        return nullptr;
    const int index = layer->index();
    return index >= 0 && index < FImageObjects.Count() ? FImageObjects.Items(index) : nullptr;
}

TImageObject* TfrmLumacet_Main::SelectedObject() const { return ObjectOfLayer(FSelectedLayer); }

// The new layer goes on top of the stack, even above an existing frame. Its rectangle is worked
// out from the client size and from the bitmap point under the view's top-left corner. Index
// pairing holds again only after AttachRubberBand brings the frame back to the top. A press on the
// layer selects it through LayerMouseDown.
PositionedLayer* TfrmLumacet_Main::NewObjectLayer(int w, int h)
{
    const QRect client = Image321->clientRect();
    auto* layer = Image321->layers().add<PositionedLayer>();
    layer->setLocation(NewObjectLayerRect(w, h, client.width(), client.height(), Image321->controlToBitmap(QPointF(0, 0))));
    layer->setScaled(true);
    layer->setMouseEvents(true);
    layer->setOnMouseDown([this](Layer& l, Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p) { LayerMouseDown(l, b, s, p); });
    return layer;
}

// Like NewObjectLayer, but the rectangle is placed around the bitmap point under the centre of the
// view.
BitmapLayer* TfrmLumacet_Main::NewPictureLayer(int w, int h)
{
    const QRect client = Image321->clientRect();
    const QPointF centre = Image321->controlToBitmap(QPointF(client.width() / 2, client.height() / 2));
    auto* layer = Image321->layers().add<BitmapLayer>();
    layer->setLocation(NewPictureLayerRect(w, h, client.width(), client.height(), centre));
    layer->setScaled(true);
    layer->setMouseEvents(true);
    layer->setOnMouseDown([this](Layer& l, Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p) { LayerMouseDown(l, b, s, p); });
    return layer;
}

// Stores the painter for the object's kind in the layer's paint callback. The painter is captured
// by value, so a later change of direction needs a fresh call to take effect.
void TfrmLumacet_Main::BindPainter(Layer* layer, const TImageObject& object)
{
    using Painter = void (TfrmLumacet_Main::*)(Layer&, QImage&, const QRectF&);
    Painter painter = nullptr;
    switch (object.FKind) {
    case okArrow: {
        static constexpr Painter arrows[] = {&TfrmLumacet_Main::PaintArrowUpRight, &TfrmLumacet_Main::PaintArrowUpLeft,
                                             &TfrmLumacet_Main::PaintArrowDownLeft, &TfrmLumacet_Main::PaintArrowDownRight};
        const int d = static_cast<const TImageArrow&>(object).FDirection;
        // Directions outside 0 to 3 fall back to entry 0, so a bad value still paints an arrow
        // instead of reading past the table.
        painter = arrows[d >= 0 && d < 4 ? d : 0];
        break;
    }
    case okLine: {
        static constexpr Painter lines[] = {&TfrmLumacet_Main::PaintLineHorizontal, &TfrmLumacet_Main::PaintLineVertical,
                                            &TfrmLumacet_Main::PaintLineDiagonalUp, &TfrmLumacet_Main::PaintLineDiagonalDown};
        const int d = static_cast<const TImageLine&>(object).FDirection;
        painter = lines[d >= 0 && d < 4 ? d : 0];
        break;
    }
    case okBox: painter = &TfrmLumacet_Main::PaintBox; break;
    case okCircle: painter = &TfrmLumacet_Main::PaintCircle; break;
    case okText: painter = &TfrmLumacet_Main::PaintText; break;
    case okGrid: painter = &TfrmLumacet_Main::PaintGrid; break;
    case okBitmap: painter = &TfrmLumacet_Main::PaintPictureLayer; break;
    }
    layer->setOnPaint([this, painter](Layer& l, QImage& buffer, const QRectF& location) { (this->*painter)(l, buffer, location); });
    // Lets a repaint leave the object out where it cannot show.
    layer->setOnPaintExtent([this](const Layer& l) {
        const TImageObject* o = ObjectOfLayer(&l);
        return o ? ObjectPaintExtent(*o, l.location()) : l.location();
    });
}

// The reference is taken before the move, because the list owns the object once the unique_ptr is
// moved into it. The object is added before selection so that ObjectOfLayer finds it when the
// panel is loaded. The history step is recorded last, so it includes the new object and its
// selection.
void TfrmLumacet_Main::AddNewObject(std::unique_ptr<TImageObject> object, Layer* layer)
{
    const TImageObject& ref = *object;
    FImageObjects.Add(std::move(object));
    BindPainter(layer, ref);
    SelectObjectLayer(layer);
    if (ref.FKind == okText)
        Edit_Text->setText(static_cast<const TImageText&>(ref).FText);
    FDocument->ObjectAdded();
    FHistory->Record(QStringLiteral("New %1"));
}

void TfrmLumacet_Main::Btn_NewArrowClick(QToolButton* sender)
{
    // The sender's Tag picks the arrow's variant. Width is the combo index plus one (index 0 gives
    // width 1), while the head size is the index as it stands.
    auto arrow = std::make_unique<TImageArrow>(Tag(sender), ColorBox_ArrowFill->selected(), ColorBox_ArrowEdge->selected(),
                                               Combo_ArrowWidth->currentIndex() + 1, cmbArrowHeadSize->currentIndex(),
                                               FDefaults->arrow().FDimW, FDefaults->arrow().FDimH);
    Layer* layer = NewObjectLayer(arrow->FDimW, arrow->FDimH);
    AddNewObject(std::move(arrow), layer);
}

void TfrmLumacet_Main::Btn_NewLineClick(QToolButton* sender)
{
    auto line = std::make_unique<TImageLine>(Tag(sender), ColorBox_LineFill->selected(), ColorBox_LineEdge->selected(),
                                             Combo_LineWidth->currentIndex() + 1, FDefaults->line().FDimW, FDefaults->line().FDimH);
    Layer* layer = NewObjectLayer(line->FDimW, line->FDimH);
    AddNewObject(std::move(line), layer);
}

void TfrmLumacet_Main::NewShape(QToolButton* sender, QComboBox* widths, ColorBox* fill, ColorBox* edge,
                                QToolButton* openButton, const TImageShape& defaults)
{
    // The sender's Tag becomes the width combo's index and is read back from there. For example,
    // the open button with tag 3 yields width 3.
    widths->setCurrentIndex(Tag(sender));
    const int width = widths->currentIndex();
    std::unique_ptr<TImageObject> shape;
    if (defaults.FKind == okBox)
        shape = std::make_unique<TImageBox>(fill->selected(), edge->selected(), width, defaults.FDimW, defaults.FDimH);
    else
        shape = std::make_unique<TImageCircle>(fill->selected(), edge->selected(), width, defaults.FDimW, defaults.FDimH);
    // A width of 0 (the closed button) leaves the open button's tag alone, so that button keeps
    // repeating the last width above 0.
    if (width > 0)
        openButton->setProperty("Tag", width); // the open button repeats the last open width
    Layer* layer = NewObjectLayer(defaults.FDimW, defaults.FDimH);
    AddNewObject(std::move(shape), layer);
}

void TfrmLumacet_Main::Btn_NewBoxClick(QToolButton* sender)
{
    NewShape(sender, Combo_BoxLineWidth, ColorBox_BoxFill, ColorBox_BoxEdge, SpBtn_OpenBox, FDefaults->box());
}

void TfrmLumacet_Main::Btn_NewCircleClick(QToolButton* sender)
{
    NewShape(sender, Combo_CircleLineWidth, ColorBox_CircleFill, ColorBox_CircleEdge, SpBtn_OpenCircle, FDefaults->circle());
}

// Asks for the text through a dialog. A cancelled dialog changes nothing.
void TfrmLumacet_Main::Btn_NewTextClick()
{
    QString text;
    bool saveText = FDefaults->saveText();
    if (ShowNewTextDialog(this, text, saveText) != QDialog::Accepted)
        return;
    // The save-text choice is kept even when the text turns out empty. Empty text makes no object.
    FDefaults->saveText() = saveText;
    if (text.isEmpty())
        return;
    bool ok = false;
    // A font size that does not parse as a number falls back to 10. A font combo with no selection
    // gives an empty font name.
    int size = Combo_FontSize->currentText().toInt(&ok);
    if (!ok)
        size = 10;
    auto object = std::make_unique<TImageText>(TrimBlanks(text), JvFontCombo->currentIndex() >= 0 ? JvFontCombo->currentText() : QString(),
                                               size, clrTextColor->selected(), clrTextBkColor->selected(),
                                               clrTextOutlineColor->selected(), FDefaults->text().FStyle, 0, 0);
    // The text layer starts at 0 by 0. SelectObjectLayer sizes the frame to the measured text once
    // both measures are positive.
    Layer* layer = NewObjectLayer(0, 0);
    AddNewObject(std::move(object), layer);
}

void TfrmLumacet_Main::SpBtn_GridClick()
{
    const TImageGrid& d = FDefaults->grid();
    auto grid = std::make_unique<TImageGrid>(d.FDimensions, d.FLineColor, d.FLineWidth, std::uint8_t(d.FHeadingStyleRows),
                                             std::uint8_t(d.FHeadingStyleColumns), d.FHeadingColor);
    const QImage& picture = Image321->bitmap();
    // The grid layer spans the whole shown picture.
    Layer* layer = NewObjectLayer(picture.width(), picture.height());
    AddNewObject(std::move(grid), layer);
}

void TfrmLumacet_Main::SelectObjectLayer(Layer* layer)
{
    // Re-selecting the same layer returns early, so the panel is not reloaded and no frame flicker
    // happens.
    if (layer == FSelectedLayer)
        return;
    // The frame is detached and hidden before the pointer changes, so a null selection leaves no
    // frame showing. Callers that clear the selection reset the commands themselves, through
    // ShowNothingSelected or ClearSelectionCommands.
    if (FRubberBand) {
        FRubberBand->setChildLayer(nullptr);
        FRubberBand->setVisible(false);
        FRubberBand->setMouseEvents(false);
        Image321->invalidate();
    }
    FSelectedLayer = layer;
    if (!layer)
        return;
    AttachRubberBand(layer);
    if (TImageObject* object = ObjectOfLayer(layer)) {
        ShowPropertiesTab(TabOfKind(object->FKind));
        Btn_DeleteObject->setEnabled(true);
        Btn_DeleteObject->setText(QStringLiteral("Delete %1...").arg(object->FKindName));
        LoadPanelFromObject(*object);
        FRubberBand->setHandles(HandleSet(*object));
        if (object->FKind == okText) {
            const auto& text = static_cast<const TImageText&>(*object);
            if (text.FTextWidth > 0 && text.FTextHeight > 0) {
                const QRectF r = FRubberBand->location();
                FRubberBand->setLocation(QRectF(r.left(), r.top(), text.FTextWidth, text.FTextHeight));
            }
        }
    }
    // Front and Back follow Delete's state. A layer without an object therefore keeps whatever
    // state Delete already had.
    Btn_MoveToFront->setEnabled(Btn_DeleteObject->isEnabled());
    Btn_MoveToBack->setEnabled(Btn_DeleteObject->isEnabled());
}

void TfrmLumacet_Main::AttachRubberBand(Layer* layer)
{
    // An existing frame is raised above the layer just added, which restores the rule that object
    // i sits on layer i. A first frame is made on top.
    if (FRubberBand) {
        Image321->layers().bringToFront(FRubberBand);
    } else {
        FRubberBand = Image321->layers().add<RubberBandLayer>();
        FRubberBand->setMinWidth(2);
        FRubberBand->setMinHeight(2);
    }
    FRubberBand->setChildLayer(layer);
    FRubberBand->setVisible(true);
    FRubberBand->setMouseEvents(true);
    // The callbacks are set again on every attach; a second set replaces the first.
    FRubberBand->setOnResizing([this](const QRectF& s, QRectF& n, RubberBandLayer::DragState d, Qt::KeyboardModifiers k) {
        RubberBandResizing(s, n, d, k);
    });
    FRubberBand->setOnHitTest([this] { RubberBandHitTest(); });
}

void TfrmLumacet_Main::RubberBandResizing(const QRectF& start, QRectF& proposed, RubberBandLayer::DragState state,
                                          Qt::KeyboardModifiers shift)
{
    // Plain drags and moves pass through unchanged. Only a resize with Ctrl held is recomputed
    // about the starting rectangle's centre.
    if (state == RubberBandLayer::DragState::Move || !(shift & Qt::ControlModifier))
        return;
    proposed = ResizeAboutCentre(start, proposed, state);
}

void TfrmLumacet_Main::RubberBandHitTest()
{
    // Show the drag cursor while the frame is moved by its inside.
    if (!QApplication::overrideCursor() && Image321->cursor().shape() == Qt::ArrowCursor)
        Image321->setCursor(Qt::SizeAllCursor);
}

void TfrmLumacet_Main::LayerMouseDown(Layer& layer, Qt::MouseButton, Qt::KeyboardModifiers, QPointF)
{
    SelectObjectLayer(&layer);
    // The selection is noted after it changes, so the history sees the new one.
    FHistory->NoteSelection();
}

void TfrmLumacet_Main::ClearSelectionCommands()
{
    Btn_DeleteObject->setEnabled(false);
    Btn_DeleteObject->setText(QStringLiteral("Delete Object..."));
    Btn_MoveToFront->setEnabled(false);
    Btn_MoveToBack->setEnabled(false);
}

void TfrmLumacet_Main::ShowNothingSelected()
{
    ClearSelectionCommands();
    // The Image tab is shown only while the creation buttons are enabled; otherwise no tab is
    // shown.
    ShowPropertiesTab(SpBtn_ArrowUR->isEnabled() ? TabSheet_Image : nullptr);
}

void TfrmLumacet_Main::Image321MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPointF, Layer* layer)
{
    // A press on empty picture clears the selection.
    if (!layer) {
        SelectObjectLayer(nullptr);
        ShowNothingSelected();
        FHistory->NoteSelection();
    } else if (FSelectedLayer && FRubberBand) {
        // The frame stays hidden while the button is held; a drag still moves the object.
        FRubberBand->setVisible(false);
        Image321->invalidate();
    }
}

void TfrmLumacet_Main::Image321MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPointF, Layer* layer)
{
    if (layer && FSelectedLayer && FRubberBand) {
        FRubberBand->setVisible(true);
        Image321->invalidate();
    }
    // This runs on every release, even one over empty picture.
    FHistory->RecordFrame(); // one step per press and release
}

void TfrmLumacet_Main::Btn_DeleteObjectClick()
{
    TImageObject* object = SelectedObject();
    if (!object)
        return;
    if (msg::show(msg::Type::Confirmation,
                  QStringLiteral("Are you sure you want to delete the selected %1?").arg(object->FKindName),
                  msg::Yes | msg::No) != msg::Yes)
        return;
    // The index is read before anything is deleted. Removing the object and the layer at the same
    // index keeps the pairing, and the frame drops by one place but stays above every object
    // layer.
    const int i = FSelectedLayer->index();
    FImageObjects.Delete(i);
    Image321->layers().deleteAt(i); // the frame forgets its child
    SelectObjectLayer(nullptr);      // compares the old pointer only; the layer is gone
    ShowPropertiesTab(TabSheet_Image);
    ClearSelectionCommands();
    FDocument->ObjectDeleted();
    FHistory->Record(QStringLiteral("Delete %1"));
}

void TfrmLumacet_Main::RemoveAllLayers()
{
    Image321->layers().clear();
    // The frame is one of the cleared layers, so the pointer is reset and AttachRubberBand makes a
    // new frame.
    FRubberBand = nullptr;
}

QImage TfrmLumacet_Main::MergeObjectsIntoImage()
{
    // The shown picture is derived whole already: the document finishes the derive first.
    SelectObjectLayer(nullptr);
    ShowNothingSelected();
    if (Image321->layers().count() == 0) {
        FImageObjects.Clear(); // nothing to paint: the picture stays as it is
        return Image321->bitmap();
    }
    const QImage& shown = Image321->bitmap();
    QImage merged;
    if (!shown.isNull()) {
        // The merged picture has no alpha channel, so the objects are flattened onto an opaque
        // picture.
        merged = NewPicture(shown.width(), shown.height(), QImage::Format_RGB32);
        Image321->paintInto(merged, QRect(QPoint(0, 0), shown.size()));
    }
    RemoveAllLayers();
    Image321->setBitmap(std::move(merged));
    FImageObjects.Clear();
    return Image321->bitmap();
}

void TfrmLumacet_Main::DropAllObjects()
{
    // Does the same as a merge but paints nothing, so the shown picture stays as it is.
    SelectObjectLayer(nullptr);
    ShowNothingSelected();
    RemoveAllLayers();
    FImageObjects.Clear();
}

void TfrmLumacet_Main::Btn_MoveToFrontClick()
{
    if (!FSelectedLayer)
        return;
    // For example, with objects 0 to 3 and the frame at 4, selecting 1 first makes the layers
    // 0,2,3,frame,1. Raising the frame then gives 0,2,3,1,frame, so the object moves from 1 to 3.
    const int i = FSelectedLayer->index();
    Image321->layers().bringToFront(FSelectedLayer);
    Image321->layers().bringToFront(FRubberBand);
    FImageObjects.Move(i, FSelectedLayer->index());
    FHistory->Record(QStringLiteral("Bring %1 to Front"));
}

void TfrmLumacet_Main::Btn_MoveToBackClick()
{
    if (!FSelectedLayer)
        return;
    const int i = FSelectedLayer->index();
    // The frame stays on top, and the object goes to slot 0 to match its layer.
    Image321->layers().sendToBack(FSelectedLayer);
    FImageObjects.Move(i, 0);
    FHistory->Record(QStringLiteral("Send %1 to Back"));
}
