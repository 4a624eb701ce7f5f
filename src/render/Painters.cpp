// The painters of the object layers: each finds its object through the layer's
// index, remembers the painted size for the next new object of its kind, and
// draws the shape through the shared drawing routines.
#include "objects/ObjectEditor.h"

#include "app/ObjectDefaults.h"

#include "render/GridPainting.h"
#include "render/HiddenRegionPainting.h"
#include "render/Rounding.h"
#include "render/ShapePainters.h"
#include "render/TextPainting.h"

#include <QPainter>

namespace {
constexpr unsigned HandlesHorizontalLine = 203;
constexpr unsigned HandlesVerticalLine = 59;
constexpr unsigned HandlesAll = 15;

template <class T>
T* ObjectAt(TImageObjectList& objects, const Layer& layer, TImageObjectKind kind)
{
    const int index = layer.index();
    if (index < 0 || index >= objects.Count())
        return nullptr;
    TImageObject* object = objects.Items(index);
    return object->FKind == kind ? static_cast<T*>(object) : nullptr;
}

bool IsPositioned(const Layer& layer) { return layer.type() != Layer::Type::RubberBand; }

// Shapes are rounded in picture coordinates and then moved by the whole pixels
// between the picture and the buffer, so the screen (which paints any visible part)
// and the merge put every shape on the same pixels.
QPoint BufferOffset(const Layer& layer, const QRectF& location)
{
    const QPointF d = location.topLeft() - layer.location().topLeft();
    return QPoint(qRound(d.x()), qRound(d.y()));
}
} // namespace

void ObjectEditor::PaintArrow(Layer& layer, QImage& buffer, const QRectF& location, int direction)
{
    if (!IsPositioned(layer))
        return;
    auto* arrow = ObjectAt<TImageArrow>(FImageObjects, layer, okArrow);
    if (!arrow)
        return;
    m_defaults.arrow().FDimW = int(nearest(location.width()));
    m_defaults.arrow().FDimH = int(nearest(location.height()));
    if (buffer.isNull()) // a repaint that cannot show the arrow: the note above is all
        return;
    DrawArrow(buffer, layer.location(), direction, arrow->FWidth, arrow->FHeadSize, colorToARGB(arrow->FEdgeColor),
              colorToARGB(arrow->FFillColor), BufferOffset(layer, location));
}

void ObjectEditor::PaintArrowUpRight(Layer& l, QImage& b, const QRectF& r) { PaintArrow(l, b, r, 0); }
void ObjectEditor::PaintArrowUpLeft(Layer& l, QImage& b, const QRectF& r) { PaintArrow(l, b, r, 1); }
void ObjectEditor::PaintArrowDownLeft(Layer& l, QImage& b, const QRectF& r) { PaintArrow(l, b, r, 2); }
void ObjectEditor::PaintArrowDownRight(Layer& l, QImage& b, const QRectF& r) { PaintArrow(l, b, r, 3); }

void ObjectEditor::PaintLine(Layer& layer, QImage& buffer, const QRectF& location, int direction)
{
    if (!IsPositioned(layer))
        return;
    auto* line = ObjectAt<TImageLine>(FImageObjects, layer, okLine);
    if (!line)
        return;
    if (direction != 1)
        m_defaults.line().FDimW = int(nearest(location.width()));
    if (direction != 0)
        m_defaults.line().FDimH = int(nearest(location.height()));
    if (!buffer.isNull())
        DrawLine(buffer, layer.location(), direction, line->FWidth, colorToARGB(line->FEdgeColor),
                 colorToARGB(line->FFillColor), BufferOffset(layer, location));

    // The selected line's frame fits the band (2w pixels plus the outline) and offers
    // only the handles that make sense for its direction.
    if (&layer != FSelectedLayer || !FRubberBand)
        return;
    const double band = 2.0 * line->FWidth + 1;
    const QRectF own = layer.location();
    const QRectF frame = FRubberBand->location();
    if (direction == 0) {
        if (own.height() != band)
            FRubberBand->setLocation(QRectF(QPointF(frame.left(), frame.top()), QPointF(frame.right(), frame.top() + band)));
        FRubberBand->setHandles(HandlesHorizontalLine);
    } else if (direction == 1) {
        if (own.width() != band)
            FRubberBand->setLocation(QRectF(QPointF(frame.left(), frame.top()), QPointF(frame.left() + band, frame.bottom())));
        FRubberBand->setHandles(HandlesVerticalLine);
    } else {
        FRubberBand->setHandles(HandlesAll);
    }
}

void ObjectEditor::PaintLineHorizontal(Layer& l, QImage& b, const QRectF& r) { PaintLine(l, b, r, 0); }
void ObjectEditor::PaintLineVertical(Layer& l, QImage& b, const QRectF& r) { PaintLine(l, b, r, 1); }
void ObjectEditor::PaintLineDiagonalUp(Layer& l, QImage& b, const QRectF& r) { PaintLine(l, b, r, 2); }
void ObjectEditor::PaintLineDiagonalDown(Layer& l, QImage& b, const QRectF& r) { PaintLine(l, b, r, 3); }

void ObjectEditor::PaintShape(Layer& layer, QImage& buffer, const QRectF& location, TImageObjectKind kind,
                                  TImageShape& defaults)
{
    if (!IsPositioned(layer))
        return;
    auto* shape = ObjectAt<TImageShape>(FImageObjects, layer, kind);
    if (!shape)
        return;
    defaults.FDimW = int(nearest(location.width()));
    defaults.FDimH = int(nearest(location.height()));
    if (buffer.isNull())
        return;
    const QRgb edge = colorToARGB(shape->FEdgeColor), fill = colorToARGB(shape->FFillColor);
    if (kind == okBox)
        DrawBox(buffer, layer.location(), shape->FWidth, edge, fill, BufferOffset(layer, location));
    else
        DrawCircle(buffer, layer.location(), shape->FWidth, edge, fill, BufferOffset(layer, location));
}

void ObjectEditor::PaintBox(Layer& l, QImage& b, const QRectF& r) { PaintShape(l, b, r, okBox, m_defaults.box()); }
void ObjectEditor::PaintCircle(Layer& l, QImage& b, const QRectF& r) { PaintShape(l, b, r, okCircle, m_defaults.circle()); }

void ObjectEditor::PaintText(Layer& layer, QImage& buffer, const QRectF& location)
{
    if (!IsPositioned(layer))
        return;
    auto* text = ObjectAt<TImageText>(FImageObjects, layer, okText);
    if (!text)
        return;
    // Out of sight the text box keeps the size noted at its last paint: every change of
    // the text repaints all layers, which measures it again.
    if (!buffer.isNull())
        DrawTextObject(buffer, *text, layer.location(), BufferOffset(layer, location));
    // The selected text's layer follows the text box; an unselected one keeps its size
    // until it is selected.
    if (&layer != FSelectedLayer || !FRubberBand || text->FTextWidth <= 0 || text->FTextHeight <= 0)
        return;
    const QRectF own = layer.location();
    if (own.width() != text->FTextWidth || own.height() != text->FTextHeight) {
        const QRectF frame = FRubberBand->location();
        FRubberBand->setLocation(QRectF(frame.left(), frame.top(), text->FTextWidth, text->FTextHeight));
    }
}

void ObjectEditor::PaintGrid(Layer& layer, QImage& buffer, const QRectF& location)
{
    if (!IsPositioned(layer))
        return;
    auto* grid = ObjectAt<TImageGrid>(FImageObjects, layer, okGrid);
    if (!grid || buffer.isNull())
        return;
    DrawGridObject(buffer, *grid, layer.location(), BufferOffset(layer, location));
}

void ObjectEditor::PaintHiddenRegion(Layer& layer, QImage& buffer, const QRectF& location)
{
    if (!IsPositioned(layer))
        return;
    auto* region = ObjectAt<TImageHiddenRegion>(FImageObjects, layer, okHiddenRegion);
    if (!region)
        return;
    m_defaults.hiddenRegion().FDimW = int(nearest(location.width()));
    m_defaults.hiddenRegion().FDimH = int(nearest(location.height()));
    if (buffer.isNull())
        return;
    DrawHiddenRegion(buffer, *region, layer.location(), BufferOffset(layer, location), Image321->bitmap().size());
}
