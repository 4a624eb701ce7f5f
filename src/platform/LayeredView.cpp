// The picture view: paints the visible part of the picture and its layers, and
// hands the mouse to the layer under it.
#include "platform/LayeredView.h"

#include "platform/LayerPaint.h"
#include "zoom/ReducedPicture.h"
#include "zoom/ZoomSteps.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <stdexcept>

LayeredView::LayeredView(QWidget* parent) : QWidget(parent), m_layers(this)
{
    // Hover shows the frame's cursors and lets the frame's hit-test handler run.
    setMouseTracking(true);
    // Every repaint covers its whole area with the picture; nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(0, 0);
}

LayeredView::~LayeredView() = default;

void LayeredView::setBitmap(QImage bitmap)
{
    if (!bitmap.isNull() && bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    const QSize before = m_bitmap.size();
    m_bitmap = std::move(bitmap);
    m_reduced = QImage();
    setFixedSize(sizeHint());
    // A new picture of the same size (a slider report) changes no layer's drawing.
    if (m_bitmap.size() != before)
        ++m_generation;
    update();
    if (m_bitmap.size() != before)
        Q_EMIT pictureSizeChanged();
}

QSize LayeredView::sizeHint() const { return zoom::ScaledSize(m_bitmap.size(), m_scale); }

void LayeredView::setScale(double scale)
{
    scale = std::clamp(scale, zoom::MinScale, zoom::MaxScale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_reduced = QImage();
    ++m_generation;
    setFixedSize(sizeHint());
    update();
}

bool LayeredView::setReduced(QImage reduced)
{
    if (m_scale >= 1 || m_bitmap.isNull() || reduced.format() != QImage::Format_RGB32
        || reduced.size() != zoom::ScaledSize(m_bitmap.size(), m_scale))
        return false;
    m_reduced = std::move(reduced);
    update();
    return true;
}

// ---------------------------------------------------------------- painting

namespace {
void requireDrawable(const QImage& buffer)
{
    const QImage::Format f = buffer.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        throw std::invalid_argument("LayeredView::paintInto: the buffer must hold 32-bit pixels");
}
} // namespace

void LayeredView::paintInto(QImage& buffer, const QRect& area)
{
    if (buffer.isNull() || area.isEmpty())
        return;
    requireDrawable(buffer);

    copyRows(buffer, m_bitmap, area, background());
    paintLayers(buffer, ViewMapping{1, QPointF(area.topLeft())});
}

void LayeredView::paintLayersInto(QImage& buffer, const QRect& area)
{
    if (buffer.isNull() || area.isEmpty())
        return;
    requireDrawable(buffer);
    paintLayers(buffer, ViewMapping{1, QPointF(area.topLeft())});
}

void LayeredView::paintScreen(QImage& buffer, const QRect& area)
{
    if (m_scale == 1) {
        paintInto(buffer, area);
        return;
    }
    if (buffer.isNull() || area.isEmpty())
        return;
    requireDrawable(buffer);
    paintPictureScaled(buffer, area);
    paintLayers(buffer, ViewMapping{m_scale, QPointF(area.topLeft())});
}

void LayeredView::paintPictureScaled(QImage& buffer, const QRect& area)
{
    if (m_scale < 1) {
        // Reduced once per change of the picture or the scale, not on every paint.
        if (m_reduced.isNull() && !m_bitmap.isNull()) {
            if (m_reducedSource) {
                m_reduced = m_reducedSource(m_scale);
                if (m_reduced.size() != zoom::ScaledSize(m_bitmap.size(), m_scale)
                    || m_reduced.format() != QImage::Format_RGB32)
                    m_reduced = QImage();
            }
            if (m_reduced.isNull())
                m_reduced = zoom::ReducePicture(m_bitmap, m_scale);
        }
        copyRows(buffer, m_reduced, area, background());
        return;
    }
    // Enlarged: each screen pixel shows the picture pixel under its centre.
    const QRgb back = background();
    const QRect target(area.topLeft(), area.size().boundedTo(buffer.size()));
    std::vector<int> columns(size_t(target.width()));
    for (int x = 0; x < target.width(); ++x) {
        const int px = int(std::floor((target.left() + x + 0.5) / m_scale));
        columns[size_t(x)] = px < m_bitmap.width() ? px : -1;
    }
    for (int y = 0; y < target.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        const int py = int(std::floor((target.top() + y + 0.5) / m_scale));
        if (py >= m_bitmap.height()) {
            std::fill_n(row, target.width(), back);
            continue;
        }
        const auto* src = reinterpret_cast<const QRgb*>(m_bitmap.constScanLine(py));
        for (int x = 0; x < target.width(); ++x)
            row[x] = columns[size_t(x)] >= 0 ? src[columns[size_t(x)]] : back;
    }
}

QRgb LayeredView::background() const
{
    // Beyond the picture's edge the view shows its background.
    return palette().color(QPalette::Window).rgb() | 0xFF000000u;
}

void LayeredView::copyRows(QImage& buffer, const QImage& source, const QRect& area, QRgb background)
{
    const QRect target(area.topLeft(), area.size().boundedTo(buffer.size()));
    const QRect picturePart = target & source.rect();
    const int gapLeft = picturePart.isEmpty() ? target.width() : picturePart.left() - target.left();
    const int gapRight = picturePart.isEmpty() ? 0 : target.right() - picturePart.right();
    for (int y = 0; y < target.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        const int pictureY = area.top() + y;
        if (picturePart.isEmpty() || pictureY < picturePart.top() || pictureY > picturePart.bottom()) {
            std::fill_n(row, target.width(), background);
            continue;
        }
        std::fill_n(row, gapLeft, background);
        std::memcpy(row + gapLeft, reinterpret_cast<const QRgb*>(source.constScanLine(pictureY)) + picturePart.left(),
                    size_t(picturePart.width()) * sizeof(QRgb));
        std::fill_n(row + gapLeft + picturePart.width(), gapRight, background);
    }
}

namespace {

// Beyond what a painter states, antialiasing and one-pixel outlines reach a pixel
// further and rounding half of one: this margin in picture pixels, and the same in
// screen pixels for what the zoom's transform adds.
constexpr double PictureMargin = 2;
constexpr double ScreenMargin = 2;

QRectF unite(const QRectF& a, const QRectF& b)
{
    // Unlike QRectF::united, a rectangle of no size still counts with its position.
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

} // namespace

bool LayeredView::mayShow(const Layer& layer, const QImage& buffer, const ViewMapping& mapping) const
{
    // Painted since the last change, and its painter states how far it draws?
    if (layer.m_paintedGeneration != m_generation || (layer.m_onPaint && !layer.m_onPaintExtent))
        return true;
    const QRectF e = unite(layer.m_paintedExtent, layer.location().normalized())
                         .adjusted(-PictureMargin, -PictureMargin, PictureMargin, PictureMargin);
    const double reach = layer.screenReach() + ScreenMargin;
    const double left = mapping.x(e.left()) - reach, right = mapping.x(e.right()) + reach;
    const double top = mapping.y(e.top()) - reach, bottom = mapping.y(e.bottom()) + reach;
    if (!std::isfinite(left + right + top + bottom))
        return true;
    return right > 0 && bottom > 0 && left < buffer.width() && top < buffer.height();
}

void LayeredView::paintLayers(QImage& buffer, const ViewMapping& mapping)
{
    // Painters draw in picture pixels moved by whole pixels (origin: the picture point
    // their (0, 0) stands for); zoomed, the transform takes them onto the screen, the
    // fraction of a picture pixel included, so any exposed part paints the same shape.
    QPointF origin = mapping.shift;
    QTransform transform;
    if (mapping.scale != 1) {
        origin = QPointF(std::floor(mapping.shift.x() / mapping.scale), std::floor(mapping.shift.y() / mapping.scale));
        transform = QTransform(mapping.scale, 0, 0, mapping.scale, mapping.x(origin.x()), mapping.y(origin.y()));
    }
    const ScopedLayerPaintTransform scope(transform);
    // Painters may draw beyond their location and note sizes as they paint. A layer is
    // left out only when what it covered at its last paint cannot meet the buffer and
    // nothing changed since; its handler still runs with a null buffer for its notes.
    for (int i = 0; i < m_layers.count(); ++i) {
        Layer* layer = m_layers.at(i);
        if (!layer->visible())
            continue;
        const QRectF location = layer->location().translated(-origin);
        if (!mayShow(*layer, buffer, mapping)) {
            if (layer->m_onPaint) {
                QImage none;
                layer->m_onPaint(*layer, none, location);
            }
            continue;
        }
        const quint64 generation = m_generation;
        layer->paint(buffer, mapping);
        if (layer->m_onPaint)
            layer->m_onPaint(*layer, buffer, location);
        // The handler may have changed the stack; then everything is painted next time anyway.
        if (i < m_layers.count() && m_layers.at(i) == layer) {
            QRectF extent = layer->location().normalized();
            if (layer->m_onPaintExtent)
                extent = unite(extent, layer->m_onPaintExtent(*layer));
            layer->m_paintedExtent = extent;
            layer->m_paintedGeneration = generation;
        }
    }
}

QImage& LayeredView::screenBuffer(QSize size)
{
    // Scrolling exposes strips of every size; one store that only grows serves them
    // all without an allocation per repaint.
    if (m_screenStore.width() < size.width() || m_screenStore.height() < size.height())
        m_screenStore = QImage(size.expandedTo(m_screenStore.size()), QImage::Format_RGB32);
    if (m_screenBuffer.size() != size || m_screenBuffer.constBits() != m_screenStore.constBits())
        m_screenBuffer = QImage(m_screenStore.bits(), size.width(), size.height(), m_screenStore.bytesPerLine(),
                                QImage::Format_RGB32);
    return m_screenBuffer;
}

void LayeredView::paintEvent(QPaintEvent* event)
{
    // Inside the scroll area Qt asks only for the exposed part, so the cost follows
    // the screen and not the picture.
    const QRect exposed = event->rect() & rect();
    if (exposed.isEmpty())
        return;
    // A hidden region in sight needs what lies beneath its blocks beyond the exposed part.
    const QRect area = screenAreaToPaint(exposed);
    QImage& buffer = screenBuffer(area.size());
    paintScreen(buffer, area);
    QPainter painter(this);
    painter.drawImage(exposed.topLeft(), buffer, QRect(exposed.topLeft() - area.topLeft(), exposed.size()));
}

QRect LayeredView::pictureAreaToPaint(const QRect& pictureArea) const
{
    // From the top down: a layer's needs are painted by the layers beneath it, whose
    // own needs grow the area further.
    QRectF area(pictureArea);
    for (int i = m_layers.count() - 1; i >= 0; --i) {
        const Layer* layer = m_layers.at(i);
        if (layer->visible() && layer->m_onPaintNeeds && !area.isEmpty())
            area = area.united(layer->m_onPaintNeeds(*layer, area));
    }
    return area.toAlignedRect() & clientRect();
}

QRect LayeredView::screenAreaToPaint(const QRect& exposed) const
{
    bool needs = false;
    for (int i = 0; i < m_layers.count() && !needs; ++i)
        needs = m_layers.at(i)->visible() && m_layers.at(i)->m_onPaintNeeds;
    if (!needs || m_bitmap.isNull())
        return exposed;
    const QRect picture = QRectF(controlToBitmap(exposed.topLeft()), controlToBitmap(QPointF(exposed.right() + 1, exposed.bottom() + 1)))
                              .toAlignedRect();
    const QRect grown = pictureAreaToPaint(picture);
    const QRect screen = QRectF(bitmapToControl(grown.topLeft()), bitmapToControl(QPointF(grown.right() + 1, grown.bottom() + 1)))
                             .toAlignedRect();
    return (screen & rect()) | exposed;
}

// ---------------------------------------------------------------- hit testing and mouse

Layer* LayeredView::layerAt(QPointF picturePoint) const
{
    // A frame's hit-test handler is caller code; recheck the count in case it changed the stack.
    for (int i = m_layers.count() - 1; i >= 0; --i) {
        if (i >= m_layers.count())
            continue;
        Layer* layer = m_layers.at(i);
        if (layer->visible() && layer->mouseEvents() && layer->hitTest(picturePoint))
            return layer;
    }
    return nullptr;
}

RubberBandLayer* LayeredView::frameOf(const Layer* layer) const
{
    for (int i = 0; i < m_layers.count(); ++i) {
        Layer* candidate = m_layers.at(i);
        if (candidate->type() == Layer::Type::RubberBand
            && static_cast<RubberBandLayer*>(candidate)->childLayer() == layer)
            return static_cast<RubberBandLayer*>(candidate);
    }
    return nullptr;
}

void LayeredView::layerDestroying(Layer* layer)
{
    if (m_mouseLayer == layer)
        m_mouseLayer = nullptr;
}

void LayeredView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = controlToBitmap(event->position());
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers shift = event->modifiers();

    // A further button during a gesture belongs to the layer that holds the mouse.
    const bool held = m_pressed;
    Layer* const hit = held ? m_mouseLayer : layerAt(p);
    if (!held)
        m_pressButton = button;
    m_pressed = true;
    m_mouseLayer = hit;

    if (hit) {
        hit->mouseDown(button, shift, p);
        // Handlers run on copies: a handler may replace itself or delete its layer.
        if (m_mouseLayer == hit && hit->m_onMouseDown) {
            const Layer::MouseDownHandler handler = hit->m_onMouseDown;
            handler(*hit, button, shift, p);
        }
    }
    if (m_onMouseDown) {
        const MouseHandler handler = m_onMouseDown;
        handler(button, shift, p, m_mouseLayer);
    }

    // The press may have just selected the object under it: its frame takes the
    // gesture over, so the object can be pressed and dragged in one go.
    if (!held && button == Qt::LeftButton && m_mouseLayer && m_mouseLayer->type() != Layer::Type::RubberBand) {
        if (RubberBandLayer* frame = frameOf(m_mouseLayer)) {
            frame->beginMove(p);
            if (frame->dragState() != RubberBandLayer::DragState::None)
                m_mouseLayer = frame;
        }
    }
}

void LayeredView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = controlToBitmap(event->position());
    if (m_pressed && event->buttons() == Qt::NoButton) {
        // The release went elsewhere (a dialog opened by a press handler took it):
        // end the gesture here, so the frame neither stays hidden nor drags on.
        finishPress(m_pressButton, event->modifiers(), p);
    }
    if (m_pressed) {
        if (m_mouseLayer)
            m_mouseLayer->mouseMove(event->modifiers(), p);
        return;
    }
    hover(p);
}

void LayeredView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = controlToBitmap(event->position());
    if (!m_pressed) {
        // The press went elsewhere; nobody holds the mouse.
        if (m_onMouseUp) {
            const MouseHandler handler = m_onMouseUp;
            handler(event->button(), event->modifiers(), p, nullptr);
        }
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        finishPress(event->button(), event->modifiers(), p);
        hover(p);
        return;
    }
    // Another button is still held: the gesture goes on with the same layer.
    if (m_mouseLayer)
        m_mouseLayer->mouseUp(event->button(), event->modifiers(), p);
    if (m_onMouseUp) {
        const MouseHandler handler = m_onMouseUp;
        handler(event->button(), event->modifiers(), p, m_mouseLayer);
    }
}

void LayeredView::finishPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p)
{
    if (m_mouseLayer)
        m_mouseLayer->mouseUp(button, shift, p);
    Layer* const layer = m_mouseLayer; // none if mouseUp somehow deleted it
    m_pressed = false;
    m_mouseLayer = nullptr;
    m_pressButton = Qt::NoButton;
    if (m_onMouseUp) {
        const MouseHandler handler = m_onMouseUp;
        handler(button, shift, p, layer);
    }
}

void LayeredView::hover(QPointF p)
{
    // Set after the hit test on purpose: a hit-test handler may have put up its own
    // cursor, and a move that drags nothing shows what lies under the mouse again.
    const Layer* layer = layerAt(p);
    const Qt::CursorShape shape = layer ? layer->cursorAt(p) : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

void LayeredView::bringIntoSight(const QRectF& pictureRect)
{
    QWidget* viewport = parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    const QRect inSight = visiblePictureRect();
    if (!area || inSight.isEmpty() || pictureRect.intersects(QRectF(inSight)))
        return;
    const QRectF shown(bitmapToControl(pictureRect.topLeft()), bitmapToControl(pictureRect.bottomRight()));
    const QPoint centre = shown.center().toPoint();
    const QSize half = viewport->size() / 2;
    area->ensureVisible(centre.x(), centre.y(), qMin(int(shown.width() / 2) + 1, half.width()),
                        qMin(int(shown.height() / 2) + 1, half.height()));
}
