// Object layers and the selection: new objects on new layers, the selection
// frame, mouse presses, stacking and deletion. Object i of FImageObjects always
// belongs to layer i; the frame, when it exists, stays above all object layers.
#include "objects/ObjectEditor.h"

#include "app/Document.h"
#include "app/Guarded.h"
#include "app/NamedControls.h"
#include "app/ObjectDefaults.h"
#include "history/EditState.h"
#include "objects/PropertiesPanel.h"
#include "history/EditHistory.h"
#include "objects/LayerGeometry.h"
#include "platform/MessageBox.h"
#include "platform/PictureMemory.h"
#include "render/HiddenRegionPainting.h"
#include "render/PaintExtents.h"
#include "text/NewTextObject.h"

#include <QApplication>

#include <cstring>
#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr unsigned HandlesAll = 15;       // move, sides, corners, frame
constexpr unsigned HandlesMoveOnly = 9;   // move, frame
constexpr unsigned HandlesHorizontal = 203; // move, sides, frame; no top or bottom handle
constexpr unsigned HandlesVertical = 59;  // move, sides, frame; no left or right handle

// The frame's handles for each kind: text can only be moved, and every kind but text and line gets
// all handles. For a line, direction 1 gives the vertical set, 2 or 3 the full set, and anything
// else the horizontal one.
unsigned HandleSet(const TImageObject& object)
{
    switch (object.FKind) {
    case okText: return HandlesMoveOnly;
    case okLine: {
        // As the painters see it: an unknown direction is painted as a horizontal line.
        const int direction = static_cast<const TImageLine&>(object).FDirection;
        return direction == 1 ? HandlesVertical : direction == 2 || direction == 3 ? HandlesAll : HandlesHorizontal;
    }
    default: return HandlesAll;
    }
}

// A missing Tag property converts to 0.
int Tag(const QObject* o) { return o->property("Tag").toInt(); }

} // namespace

// Mouse presses and releases on the view are routed to this editor; the buttons come later from
// AddCreationButtons.
ObjectEditor::ObjectEditor(QWidget* panel, LayeredView* view, Document& document, ObjectDefaults& defaults,
                           PropertiesPanel& properties, EditHistory& history, QObject* parent)
    : QObject(parent), m_panel(panel), Image321(view), m_document(document), m_defaults(defaults),
      m_properties(properties), m_history(history)
{
    Image321->setOnMouseDown([this](Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p, Layer* l) {
        Image321MouseDown(b, s, p, l);
    });
    Image321->setOnMouseUp([this](Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p, Layer* l) {
        Image321MouseUp(b, s, p, l);
    });
}

// The Tag of each creation button carries what the new object takes: the direction for arrows and
// lines, a line width for the shapes (5 open, 0 closed) and the style for hidden regions. Sixteen
// buttons fill four rows of four, and Front and Back take row 4.
void ObjectEditor::AddCreationButtons(QGridLayout* grid)
{
    struct ButtonInfo {
        QToolButton** field;
        const char* name;
        const char* text;
        const char* hint;
        int tag;
    };
    const ButtonInfo buttons[] = {
        {&SpBtn_ArrowUR, "SpBtn_ArrowUR", "\u2197", "Arrow Up Right", 0},
        {&SpBtn_ArrowUL, "SpBtn_ArrowUL", "\u2196", "Arrow Up Left", 1},
        {&SpBtn_ArrowDL, "SpBtn_ArrowDL", "\u2199", "Arrow Down Left", 2},
        {&SpBtn_ArrowDR, "SpBtn_ArrowDR", "\u2198", "Arrow Down Right", 3},
        {&SpBtn_LineHorz, "SpBtn_LineHorz", "\u2500", "Horizontal Line", 0},
        {&SpBtn_LineVert, "SpBtn_LineVert", "\u2502", "Vertical Line", 1},
        {&SpBtn_LineUp, "SpBtn_LineUp", "\u2571", "Line Up", 2},
        {&SpBtn_LineDown, "SpBtn_LineDown", "\u2572", "Line Down", 3},
        {&SpBtn_OpenBox, "SpBtn_OpenBox", "\u25a1", "Open Rectangle", 5},
        {&SpBtn_ClosedBox, "SpBtn_ClosedBox", "\u25a0", "Closed Rectangle", 0},
        {&SpBtn_OpenCircle, "SpBtn_OpenCircle", "\u25cb", "Open Circle", 5},
        {&SpBtn_ClosedCircle, "SpBtn_ClosedCircle", "\u25cf", "Closed Circle", 0},
        {&SpBtn_Text, "SpBtn_Text", "T", "Text", 0},
        {&SpBtn_Grid, "SpBtn_Grid", "#", "Grid", 0},
        {&SpBtn_PixelateRegion, "SpBtn_PixelateRegion", "\u25a6", "Pixelated Region", hsPixelate},
        {&SpBtn_BlurRegion, "SpBtn_BlurRegion", "\u2591", "Blurred Region", hsBlur},
    };
    int i = 0;
    for (const ButtonInfo& s : buttons) {
        QToolButton* b = toolButton(m_panel, s.name, QString::fromUtf8(s.text), QString::fromLatin1(s.hint));
        b->setProperty("Tag", s.tag);
        // Every creation button starts disabled until EnableToolButtons turns them on.
        b->setEnabled(false);
        *s.field = b;
        grid->addWidget(b, i / 4, i % 4);
        ++i;
    }
    for (QToolButton* b : {SpBtn_ArrowUR, SpBtn_ArrowUL, SpBtn_ArrowDL, SpBtn_ArrowDR})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewArrowClick(b); }); });
    for (QToolButton* b : {SpBtn_LineHorz, SpBtn_LineVert, SpBtn_LineUp, SpBtn_LineDown})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewLineClick(b); }); });
    for (QToolButton* b : {SpBtn_OpenBox, SpBtn_ClosedBox})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewBoxClick(b); }); });
    for (QToolButton* b : {SpBtn_OpenCircle, SpBtn_ClosedCircle})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewCircleClick(b); }); });
    connect(SpBtn_Text, &QToolButton::clicked, this, [this] { guarded([&] { Btn_NewTextClick(); }); });
    connect(SpBtn_Grid, &QToolButton::clicked, this, [this] { guarded([&] { SpBtn_GridClick(); }); });
    for (QToolButton* b : {SpBtn_PixelateRegion, SpBtn_BlurRegion})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { SpBtn_HiddenRegionClick(b); }); });

    Btn_MoveToFront = toolButton(m_panel, "Btn_MoveToFront", QStringLiteral("Front"),
                                 QStringLiteral("Move the selected object on top of all other objects"));
    Btn_MoveToBack = toolButton(m_panel, "Btn_MoveToBack", QStringLiteral("Back"),
                                QStringLiteral("Move the selected object behind all other objects"));
    Btn_MoveToFront->setEnabled(false);
    Btn_MoveToBack->setEnabled(false);
    grid->addWidget(Btn_MoveToFront, 4, 0);
    grid->addWidget(Btn_MoveToBack, 4, 1);
    connect(Btn_MoveToFront, &QToolButton::clicked, this, [this] { guarded([&] { Btn_MoveToFrontClick(); }); });
    connect(Btn_MoveToBack, &QToolButton::clicked, this, [this] { guarded([&] { Btn_MoveToBackClick(); }); });
    // The open buttons' Tag of 5 is replaced by the saved open widths.
    SetControlsFromDefaults();
}

void ObjectEditor::AddDeleteButton(QVBoxLayout* column)
{
    aDeleteObject = named(new QAction(QStringLiteral("Delete Object..."), this), "aDeleteObject");
    Btn_DeleteObject = named(new QPushButton(QStringLiteral("Delete Object..."), m_panel), "Btn_DeleteObject");
    // The button triggers the action, so both routes run the same guarded handler.
    connect(Btn_DeleteObject, &QPushButton::clicked, aDeleteObject, &QAction::trigger);
    connect(aDeleteObject, &QAction::triggered, this, [this] { guarded([&] { Btn_DeleteObjectClick(); }); });
    column->addWidget(Btn_DeleteObject);
}

// The first arrow button stands for all of them, because EnableToolButtons copies its state to the
// rest.
bool ObjectEditor::editingEnabled() const { return SpBtn_ArrowUR->isEnabled(); }

void ObjectEditor::EnableToolButtons(bool enabled)
{
    SpBtn_ArrowUR->setEnabled(enabled);
    // isEnabled gives the effective state, which is false while an ancestor is disabled; the other
    // buttons copy that, so all of them agree with editingEnabled.
    const bool first = SpBtn_ArrowUR->isEnabled();
    for (QToolButton* b : {SpBtn_ArrowUL, SpBtn_ArrowDL, SpBtn_ArrowDR, SpBtn_LineHorz, SpBtn_LineVert, SpBtn_LineUp,
                           SpBtn_LineDown, SpBtn_OpenBox, SpBtn_ClosedBox, SpBtn_OpenCircle, SpBtn_ClosedCircle,
                           SpBtn_Text, SpBtn_Grid, SpBtn_PixelateRegion, SpBtn_BlurRegion})
        b->setEnabled(first);
}

// The open button's Tag is the width the next open shape gets; any kind other than okBox reads the
// circle button.
int ObjectEditor::OpenWidth(TImageObjectKind kind) const
{
    return (kind == okBox ? SpBtn_OpenBox : SpBtn_OpenCircle)->property("Tag").toInt();
}

void ObjectEditor::SetOpenWidth(TImageObjectKind kind, int width)
{
    (kind == okBox ? SpBtn_OpenBox : SpBtn_OpenCircle)->setProperty("Tag", width);
}

void ObjectEditor::SetControlsFromDefaults()
{
    SetOpenWidth(okBox, m_defaults.box().FWidth);
    SetOpenWidth(okCircle, m_defaults.circle().FWidth);
}

void ObjectEditor::ShownValues(AnnotationDefaultValues& values) const
{
    values.boxWidth = OpenWidth(okBox); // the last open width, not the list
    values.circleWidth = OpenWidth(okCircle);
}

// Objects are found by their layer's index, so a layer whose index lies outside the list, such as
// the frame above all object layers, gives nullptr.
TImageObject* ObjectEditor::ObjectOfLayer(const Layer* layer) const
{
    if (!layer)
        return nullptr;
    const int index = layer->index();
    return index >= 0 && index < FImageObjects.Count() ? FImageObjects.Items(index) : nullptr;
}

TImageObject* ObjectEditor::SelectedObject() const { return ObjectOfLayer(FSelectedLayer); }

PositionedLayer* ObjectEditor::NewObjectLayer(int w, int h)
{
    const QRect client = Image321->clientRect();
    auto* layer = Image321->layers().add<PositionedLayer>();
    // The client rectangle is the picture's, in picture pixels at every scale: its
    // top-left corner is the picture's.
    layer->setLocation(NewObjectLayerRect(w, h, client.width(), client.height(), QPointF(0, 0)));
    // Scaled, so the location stays in picture pixels at every zoom.
    layer->setScaled(true);
    layer->setMouseEvents(true);
    // A press on the layer selects it.
    layer->setOnMouseDown([this](Layer& l, Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p) { LayerMouseDown(l, b, s, p); });
    return layer;
}

BitmapLayer* ObjectEditor::NewPictureLayer(int w, int h)
{
    const QRect client = Image321->clientRect();
    // The picture's centre, in picture pixels at every scale.
    const QPointF centre(client.width() / 2, client.height() / 2);
    auto* layer = Image321->layers().add<BitmapLayer>();
    // A picture layer is placed about the picture's centre, while an object layer is placed from
    // the picture's top-left corner.
    layer->setLocation(NewPictureLayerRect(w, h, client.width(), client.height(), centre));
    layer->setScaled(true);
    layer->setMouseEvents(true);
    layer->setOnMouseDown([this](Layer& l, Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p) { LayerMouseDown(l, b, s, p); });
    return layer;
}

// Chooses a member painter by kind. For an arrow or a line the direction indexes a table of four,
// and a direction outside 0 to 3 uses entry 0; direction 7, for example, paints as an up-right
// arrow or a horizontal line. A picture object gets m_picturePainter instead.
void ObjectEditor::BindPainter(Layer* layer, const TImageObject& object)
{
    using Painter = void (ObjectEditor::*)(Layer&, QImage&, const QRectF&);
    Painter painter = nullptr;
    switch (object.FKind) {
    case okArrow: {
        static constexpr Painter arrows[] = {&ObjectEditor::PaintArrowUpRight, &ObjectEditor::PaintArrowUpLeft,
                                             &ObjectEditor::PaintArrowDownLeft, &ObjectEditor::PaintArrowDownRight};
        const int d = static_cast<const TImageArrow&>(object).FDirection;
        painter = arrows[d >= 0 && d < 4 ? d : 0];
        break;
    }
    case okLine: {
        static constexpr Painter lines[] = {&ObjectEditor::PaintLineHorizontal, &ObjectEditor::PaintLineVertical,
                                            &ObjectEditor::PaintLineDiagonalUp, &ObjectEditor::PaintLineDiagonalDown};
        const int d = static_cast<const TImageLine&>(object).FDirection;
        painter = lines[d >= 0 && d < 4 ? d : 0];
        break;
    }
    case okBox: painter = &ObjectEditor::PaintBox; break;
    case okCircle: painter = &ObjectEditor::PaintCircle; break;
    case okText: painter = &ObjectEditor::PaintText; break;
    case okGrid: painter = &ObjectEditor::PaintGrid; break;
    case okHiddenRegion: painter = &ObjectEditor::PaintHiddenRegion; break;
    case okBitmap: break;
    }
    // The chosen painter is fixed in the lambda, so a changed direction only shows after
    // BindPainter runs again.
    if (painter)
        layer->setOnPaint([this, painter](Layer& l, QImage& buffer, const QRectF& location) { (this->*painter)(l, buffer, location); });
    else
        layer->setOnPaint(m_picturePainter);
    // Lets a repaint leave the object out where it cannot show.
    layer->setOnPaintExtent([this](const Layer& l) {
        // The object is looked up by the layer's index at paint time, so the extent follows
        // reordering; a layer with no object uses its whole rectangle.
        const TImageObject* o = ObjectOfLayer(&l);
        return o ? ObjectPaintExtent(*o, l.location()) : l.location();
    });
    // A hidden region reads what lies beneath it: whole blocks, or the blur's reach.
    if (object.FKind == okHiddenRegion)
        layer->setOnPaintNeeds([this](const Layer& l, const QRectF& area) {
            // The kind is checked again because the lookup is by index at paint time.
            const TImageObject* o = ObjectOfLayer(&l);
            return o && o->FKind == okHiddenRegion
                ? HiddenRegionNeeds(static_cast<const TImageHiddenRegion&>(*o), l.location(), area, Image321->scale())
                : area;
        });
    else
        layer->setOnPaintNeeds(nullptr);
}

// Direction picks the painter, so changing it means binding again.
void ObjectEditor::SelectedDirectionChanged()
{
    if (TImageObject* object = SelectedObject())
        BindPainter(FSelectedLayer, *object);
}

// The reference stays valid after the move, since only the owning pointer moves. The object is
// added before binding and selecting because both look it up by the layer's index, and the step is
// recorded last so it holds the new object and the selection.
void ObjectEditor::AddNewObject(std::unique_ptr<TImageObject> object, Layer* layer)
{
    const TImageObject& ref = *object;
    FImageObjects.Add(std::move(object));
    BindPainter(layer, ref);
    SelectObjectLayer(layer);
    Image321->bringIntoSight(layer->location());
    // A new text object puts its text into the panel.
    if (ref.FKind == okText)
        m_properties.ShowText(static_cast<const TImageText&>(ref).FText);
    m_document.ObjectAdded();
    m_history.Record(QStringLiteral("New %1"));
}

void ObjectEditor::Btn_NewArrowClick(QToolButton* sender)
{
    // The button's Tag is the arrow direction, 0 to 3.
    auto arrow = m_properties.NewArrow(Tag(sender));
    Layer* layer = NewObjectLayer(arrow->FDimW, arrow->FDimH);
    AddNewObject(std::move(arrow), layer);
}

void ObjectEditor::Btn_NewLineClick(QToolButton* sender)
{
    auto line = m_properties.NewLine(Tag(sender));
    Layer* layer = NewObjectLayer(line->FDimW, line->FDimH);
    AddNewObject(std::move(line), layer);
}

void ObjectEditor::NewShape(QToolButton* sender, TImageObjectKind kind)
{
    // The width comes from the properties panel, which may differ from the Tag.
    std::unique_ptr<TImageObject> shape = m_properties.NewShape(kind, Tag(sender));
    const int width = static_cast<const TImageShape&>(*shape).FWidth;
    // Only an open shape (width above 0) updates the open button: an open box drawn with width 7
    // makes the next open box start at 7, while a closed one leaves the setting unchanged.
    if (width > 0)
        SetOpenWidth(kind, width); // the open button repeats the last open width
    Layer* layer = NewObjectLayer(shape->FDimW, shape->FDimH);
    AddNewObject(std::move(shape), layer);
}

void ObjectEditor::Btn_NewBoxClick(QToolButton* sender) { NewShape(sender, okBox); }

void ObjectEditor::Btn_NewCircleClick(QToolButton* sender) { NewShape(sender, okCircle); }

void ObjectEditor::Btn_NewTextClick()
{
    QString text;
    bool saveText = m_defaults.saveText();
    // Cancelling keeps the old save-text setting; accepting stores it even when no object follows.
    if (ShowNewTextDialog(m_panel->window(), text, saveText) != QDialog::Accepted)
        return;
    m_defaults.saveText() = saveText;
    // Empty text creates no object.
    if (text.isEmpty())
        return;
    auto object = m_properties.NewText(text);
    Layer* layer = NewObjectLayer(0, 0);
    AddNewObject(std::move(object), layer);
}

void ObjectEditor::SpBtn_GridClick()
{
    const TImageGrid& d = m_defaults.grid();
    // A grid is built straight from the saved defaults, with its heading styles narrowed to bytes
    // for the constructor.
    auto grid = std::make_unique<TImageGrid>(d.FDimensions, d.FLineColor, d.FLineWidth, std::uint8_t(d.FHeadingStyleRows),
                                             std::uint8_t(d.FHeadingStyleColumns), d.FHeadingColor);
    const QImage& picture = Image321->bitmap();
    // A grid's layer covers the whole shown picture.
    Layer* layer = NewObjectLayer(picture.width(), picture.height());
    AddNewObject(std::move(grid), layer);
}

void ObjectEditor::SpBtn_HiddenRegionClick(QToolButton* sender)
{
    // Any Tag other than hsBlur makes a pixelated region.
    auto region = m_properties.NewHiddenRegion(Tag(sender) == hsBlur ? hsBlur : hsPixelate);
    Layer* layer = NewObjectLayer(region->FDimW, region->FDimH);
    AddNewObject(std::move(region), layer);
}

// Selecting the layer already selected does nothing, so the panel is not reloaded. The old frame
// is detached and hidden first. With nullptr, the buttons and panel are left as they are, which is
// why ShowNothingSelected follows in most places.
void ObjectEditor::SelectObjectLayer(Layer* layer)
{
    if (layer == FSelectedLayer)
        return;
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
        m_properties.ShowPropertiesTab(m_properties.TabOfKind(object->FKind));
        Btn_DeleteObject->setEnabled(true);
        Btn_DeleteObject->setText(QStringLiteral("Delete %1...").arg(object->FKindName));
        m_properties.LoadPanelFromObject(*object);
        FRubberBand->setHandles(HandleSet(*object));
        // Once painting has measured the text, the frame takes the measured size rather than the
        // layer's.
        if (object->FKind == okText) {
            const auto& text = static_cast<const TImageText&>(*object);
            if (text.FTextWidth > 0 && text.FTextHeight > 0) {
                const QRectF r = FRubberBand->location();
                FRubberBand->setLocation(QRectF(r.left(), r.top(), text.FTextWidth, text.FTextHeight));
            }
        }
    }
    // Front and Back are enabled exactly when Delete is, which is left unchanged for a layer that
    // has no object.
    Btn_MoveToFront->setEnabled(Btn_DeleteObject->isEnabled());
    Btn_MoveToBack->setEnabled(Btn_DeleteObject->isEnabled());
}

// The single frame is reused and raised above every layer, or created on first use; its handlers
// are set again each time.
void ObjectEditor::AttachRubberBand(Layer* layer)
{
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
    FRubberBand->setOnResizing([this](const QRectF& s, QRectF& n, RubberBandLayer::DragState d, Qt::KeyboardModifiers k) {
        RubberBandResizing(s, n, d, k);
    });
    FRubberBand->setOnHitTest([this] { RubberBandHitTest(); });
}

void ObjectEditor::RubberBandResizing(const QRectF& start, QRectF& proposed, RubberBandLayer::DragState state,
                                          Qt::KeyboardModifiers shift)
{
    // Only resizing with Ctrl held keeps the centre fixed; a move and a plain resize keep the
    // proposed rectangle.
    if (state == RubberBandLayer::DragState::Move || !(shift & Qt::ControlModifier))
        return;
    proposed = ResizeAboutCentre(start, proposed, state);
}

void ObjectEditor::RubberBandHitTest()
{
    // Show the drag cursor while the frame is moved by its inside.
    if (!QApplication::overrideCursor() && Image321->cursor().shape() == Qt::ArrowCursor)
        Image321->setCursor(Qt::SizeAllCursor);
}

void ObjectEditor::LayerMouseDown(Layer& layer, Qt::MouseButton, Qt::KeyboardModifiers, QPointF)
{
    SelectObjectLayer(&layer);
    // The history notes the selection change.
    m_history.NoteSelection();
}

void ObjectEditor::ClearSelectionCommands()
{
    Btn_DeleteObject->setEnabled(false);
    Btn_DeleteObject->setText(QStringLiteral("Delete Object..."));
    Btn_MoveToFront->setEnabled(false);
    Btn_MoveToBack->setEnabled(false);
}

void ObjectEditor::ShowNothingSelected()
{
    ClearSelectionCommands();
    m_properties.ShowPropertiesTab(SpBtn_ArrowUR->isEnabled() ? m_properties.imageTab() : nullptr);
}

void ObjectEditor::Image321MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPointF, Layer* layer)
{
    // A press on empty space clears the selection.
    if (!layer) {
        SelectObjectLayer(nullptr);
        ShowNothingSelected();
        m_history.NoteSelection();
    } else if (FSelectedLayer && FRubberBand) {
        // The frame stays hidden while the button is held; a drag still moves the object.
        FRubberBand->setVisible(false);
        Image321->invalidate();
    }
}

void ObjectEditor::Image321MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPointF, Layer* layer)
{
    if (layer && FSelectedLayer && FRubberBand) {
        FRubberBand->setVisible(true);
        Image321->invalidate();
    }
    // Called on every release, on a layer or not.
    m_history.RecordFrame(); // one step per press and release
}

void ObjectEditor::Btn_DeleteObjectClick()
{
    TImageObject* object = SelectedObject();
    if (!object)
        return;
    if (msg::show(msg::Type::Confirmation,
                  QStringLiteral("Are you sure you want to delete the selected %1?").arg(object->FKindName),
                  msg::Yes | msg::No) != msg::Yes)
        return;
    const int i = FSelectedLayer->index();
    // The object and the layer share index i, so deleting both at i keeps object i paired with
    // layer i.
    FImageObjects.Delete(i);
    Image321->layers().deleteAt(i); // the frame forgets its child
    SelectObjectLayer(nullptr);      // compares the old pointer only; the layer is gone
    // The image tab is shown directly, not through ShowNothingSelected, which could show no tab
    // while the tools are disabled.
    m_properties.ShowPropertiesTab(m_properties.imageTab());
    ClearSelectionCommands();
    m_document.ObjectDeleted();
    m_history.Record(QStringLiteral("Delete %1"));
}

// The frame is one of the layers, so its pointer is reset with them. Every use here deselects
// first, so FSelectedLayer is already null by then.
void ObjectEditor::RemoveAllLayers()
{
    Image321->layers().clear();
    FRubberBand = nullptr;
}

// True as soon as any object is a hidden region.
bool ObjectEditor::HidesRegions() const
{
    for (int i = 0; i < FImageObjects.Count(); ++i)
        if (FImageObjects.Items(i)->FKind == okHiddenRegion)
            return true;
    return false;
}

QImage ObjectEditor::MergeObjectsIntoImage()
{
    // The shown picture is derived whole already: the document finishes the derive first.
    SelectObjectLayer(nullptr);
    ShowNothingSelected();
    // With no layers there is nothing to paint over the picture, so it stays as it is.
    if (Image321->layers().count() == 0) {
        FImageObjects.Clear(); // nothing to paint: the picture stays as it is
        return Image321->bitmap();
    }
    const QImage& shown = Image321->bitmap();
    QImage merged;
    // A null picture leaves merged null, and that becomes the view's picture.
    if (!shown.isNull()) {
        merged = NewPicture(shown.width(), shown.height(), QImage::Format_RGB32);
        // Banding is used only above MergeBandPixels and only when the picture is already RGB32,
        // so its rows can be copied as they are.
        if (qint64(shown.width()) * shown.height() > MergeBandPixels && shown.format() == QImage::Format_RGB32) {
            // The picture is copied in bands with the window's events in between, so a
            // large one keeps the window repainting (user input waits until the save is
            // done); the layers then paint over the whole as paintInto paints them.
            const int bandRows = std::max(1, int(MergeBandPixels / shown.width()));
            // Only width × 4 bytes are copied from each row, leaving out any padding at the row's
            // end.
            const size_t rowBytes = size_t(shown.width()) * sizeof(QRgb);
            for (int y = 0; y < shown.height(); ++y) {
                std::memcpy(merged.scanLine(y), shown.constScanLine(y), rowBytes);
                if ((y + 1) % bandRows == 0)
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            // The picture is already copied, so only the layers are painted; the other path paints
            // the picture and the layers together.
            Image321->paintLayersInto(merged, QRect(QPoint(0, 0), shown.size()));
        } else {
            Image321->paintInto(merged, QRect(QPoint(0, 0), shown.size()));
        }
    }
    RemoveAllLayers();
    Image321->setBitmap(std::move(merged));
    FImageObjects.Clear();
    return Image321->bitmap();
}

// Unlike merging, this leaves the view, its layers and the objects unchanged; with no picture or
// no layers the shown picture is returned as it is.
QImage ObjectEditor::ComposedPicture()
{
    const QImage& shown = Image321->bitmap();
    if (shown.isNull() || Image321->layers().count() == 0)
        return shown;
    QImage composed = NewPicture(shown.width(), shown.height(), QImage::Format_RGB32);
    // The frame is the editor's, not the picture's: hidden while the objects are painted.
    struct FrameHidden {
        RubberBandLayer* frame;
        bool shown;
        // The destructor shows the frame again even if paintInto throws.
        ~FrameHidden()
        {
            if (frame && shown)
                frame->setVisible(true);
        }
    } hidden{FRubberBand, FRubberBand && FRubberBand->visible()};
    if (hidden.shown)
        FRubberBand->setVisible(false);
    Image321->paintInto(composed, QRect(QPoint(0, 0), shown.size()));
    return composed;
}

// Discards every object without painting it into the picture.
void ObjectEditor::DropAllObjects()
{
    SelectObjectLayer(nullptr);
    ShowNothingSelected();
    RemoveAllLayers();
    FImageObjects.Clear();
}

void ObjectEditor::Btn_MoveToFrontClick()
{
    if (!FSelectedLayer)
        return;
    // The old index is taken before the layers move.
    const int i = FSelectedLayer->index();
    Image321->layers().bringToFront(FSelectedLayer);
    // The frame is raised after the layer, so it stays topmost and the layer ends just below it;
    // the list then moves the object to the layer's new index.
    Image321->layers().bringToFront(FRubberBand);
    FImageObjects.Move(i, FSelectedLayer->index());
    m_history.Record(QStringLiteral("Bring %1 to Front"));
}

void ObjectEditor::Btn_MoveToBackClick()
{
    if (!FSelectedLayer)
        return;
    const int i = FSelectedLayer->index();
    // The frame is not touched here, because sending a layer to the back leaves the frame on top.
    Image321->layers().sendToBack(FSelectedLayer);
    // The layer is now at index 0, so the object moves there too.
    FImageObjects.Move(i, 0);
    m_history.Record(QStringLiteral("Send %1 to Back"));
}

// Pairs object i with layer i's rectangle; a selected layer whose index falls outside the object
// list is stored as none.
void ObjectEditor::CaptureObjects(EditState& state, const EditState& earlier) const
{
    const int count = FImageObjects.Count();
    state.items.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        state.items.push_back(CaptureItem(*FImageObjects.Items(i), i, Image321->layers().at(i)->location(), earlier));
    state.selected = FSelectedLayer && FSelectedLayer->index() < count ? FSelectedLayer->index() : -1;
}

// Returns the new layers in stacking order so that state.selected can index them; selecting one is
// left to the code that called this.
std::vector<Layer*> ObjectEditor::RestoreObjects(const EditState& state)
{
    SelectObjectLayer(nullptr);
    RemoveAllLayers();
    FImageObjects.Clear();
    // Layers are made again in stacking order, each with the painter of its kind and direction.
    std::vector<Layer*> layers;
    layers.reserve(state.items.size());
    for (const EditState::Item& item : state.items) {
        // Layers are made at 1x1 and then given the stored rectangle.
        Layer* layer = item.object->FKind == okBitmap ? static_cast<Layer*>(NewPictureLayer(1, 1)) : NewObjectLayer(1, 1);
        layer->setLocation(item.location);
        // The list gets its own clone, so later edits never change the shared record in the state.
        const int index = FImageObjects.Add(CloneObject(*item.object));
        BindPainter(layer, *FImageObjects.Items(index));
        layers.push_back(layer);
    }
    return layers;
}
