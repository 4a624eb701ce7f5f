#pragma once
// The layered picture view: a 32-bit picture shown top-left aligned, at scale 1
// unless zoomed, with a collection of layers above it (annotation objects and the
// selection frame). It paints only what is visible, and can paint the picture and
// every visible layer into any 32-bit image at scale 1 (the merge uses that path).
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class LayeredView;
class LayerCollection;

// Picture coordinates to the pixels of a buffer being painted:
// buffer = picture * scale - shift. The merge paints with scale 1.
struct ViewMapping {
    double scale = 1;
    QPointF shift;
    double x(double pictureX) const { return pictureX * scale - shift.x(); }
    double y(double pictureY) const { return pictureY * scale - shift.y(); }
};

class Layer {
public:
    using MouseDownHandler =
        std::function<void(Layer& layer, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position)>;
    // buffer: the 32-bit image being painted; location: the layer's location in
    // that image's coordinates (for the screen, shifted by the scroll position).
    using PaintHandler = std::function<void(Layer& layer, QImage& buffer, const QRectF& location)>;
    // The picture pixels the paint handler may draw into, for the layer as it is now
    // (picture coordinates, scale 1); the view adds the margin of antialiasing and
    // rounding, and its own screen-pixel margin when zoomed.
    using PaintExtentHandler = std::function<QRectF(const Layer& layer)>;
    // The picture pixels that must be painted beneath the layer before its handler
    // paints its part of area (picture coordinates): a painter that reads what lies
    // beneath it, a hidden region, needs whole blocks or a blur's reach around it.
    using PaintNeedsHandler = std::function<QRectF(const Layer& layer, const QRectF& area)>;

    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    enum class Type { Positioned, Bitmap, RubberBand };
    Type type() const { return m_type; }

    int index() const; // position in the collection, 0 = bottom
    LayerCollection* collection() const { return m_collection; }

    // Location in picture pixels (floats: left, top, right, bottom).
    QRectF location() const { return m_location; }
    virtual void setLocation(const QRectF& location);
    bool scaled() const { return m_scaled; }
    void setScaled(bool scaled) { m_scaled = scaled; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool mouseEvents() const { return m_mouseEvents; }
    void setMouseEvents(bool on) { m_mouseEvents = on; }

    void setOnMouseDown(MouseDownHandler handler) { m_onMouseDown = std::move(handler); }
    void setOnPaint(PaintHandler handler)
    {
        m_onPaint = std::move(handler);
        m_paintedGeneration = 0;
    }
    const PaintHandler& onPaint() const { return m_onPaint; }
    // A layer whose paint handler states its extent (or that has no handler) may be left
    // out of a repaint whose area its drawing cannot meet. Its handler is then still
    // called, with a null buffer: it notes what it notes on every repaint and draws
    // nothing. Without an extent, a handler runs with the buffer on every repaint.
    void setOnPaintExtent(PaintExtentHandler handler)
    {
        m_onPaintExtent = std::move(handler);
        m_paintedGeneration = 0;
    }

    void setOnPaintNeeds(PaintNeedsHandler handler) { m_onPaintNeeds = std::move(handler); }

protected:
    Layer(LayerCollection* owner, Type type);
    void changed(); // asks the view to repaint
    static int nearestPixel(double v); // picture coordinate to whole pixel, halves to even
    double viewScale() const; // screen pixels per picture pixel of the view showing the layer

private:
    friend class LayerCollection;
    friend class LayeredView;
    virtual bool hitTest(QPointF picturePoint) const;
    // Draws the layer into buffer through the mapping.
    virtual void paint(QImage& buffer, const ViewMapping& mapping);
    virtual void mouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPointF) {}
    virtual void mouseMove(Qt::KeyboardModifiers, QPointF) {}
    virtual void mouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPointF) {}
    virtual Qt::CursorShape cursorAt(QPointF) const { return Qt::ArrowCursor; }
    // How far paint() itself may draw beyond the location, in screen pixels.
    virtual int screenReach() const { return 0; }

    LayerCollection* m_collection;
    Type m_type;
    QRectF m_location;
    bool m_scaled = true;
    bool m_visible = true;
    bool m_mouseEvents = true;
    MouseDownHandler m_onMouseDown;
    PaintHandler m_onPaint;
    PaintExtentHandler m_onPaintExtent;
    PaintNeedsHandler m_onPaintNeeds;
    // What the last paint with a buffer covered (picture pixels, location included)
    // and the view's change count then; 0 = to be painted on the next repaint.
    QRectF m_paintedExtent;
    quint64 m_paintedGeneration = 0;
    int m_indexHint = -1; // the layer's place as the collection last numbered it
};

class PositionedLayer : public Layer {
public:
    explicit PositionedLayer(LayerCollection* owner) : Layer(owner, Type::Positioned) {}

protected:
    PositionedLayer(LayerCollection* owner, Type type) : Layer(owner, type) {}
};

// A positioned layer that shows its own 32-bit bitmap stretched (nearest neighbour)
// to its location; fully transparent pixels are skipped. The paint handler runs
// after the bitmap has been drawn.
class BitmapLayer : public PositionedLayer {
public:
    explicit BitmapLayer(LayerCollection* owner) : PositionedLayer(owner, Type::Bitmap) {}
    QImage& bitmap() { return m_bitmap; }
    void setBitmap(const QImage& bitmap);

private:
    void paint(QImage& buffer, const ViewMapping& mapping) override;
    QImage m_bitmap;
};

// The selection frame: it frames a child layer and moves or resizes it with the mouse.
class RubberBandLayer : public Layer {
public:
    enum class DragState { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    // Handle-set bits.
    enum : unsigned {
        HandleMove = 1, HandleSides = 2, HandleCorners = 4, HandleFrame = 8,
        NoLeftHandle = 16, NoRightHandle = 32, NoTopHandle = 64, NoBottomHandle = 128
    };
    // start: the location when the drag began; proposed: the new location, which
    // the handler may change.
    using ResizingHandler = std::function<void(const QRectF& start, QRectF& proposed, DragState state,
                                               Qt::KeyboardModifiers shift)>;
    using HitTestHandler = std::function<void()>;

    explicit RubberBandLayer(LayerCollection* owner);
    ~RubberBandLayer() override;

    Layer* childLayer() const { return m_child; }
    void setChildLayer(Layer* child); // takes the child's location
    void setLocation(const QRectF& location) override; // moves the child too
    unsigned handles() const { return m_handles; }
    void setHandles(unsigned handles);
    double minWidth() const { return m_minWidth; }
    double minHeight() const { return m_minHeight; }
    void setMinWidth(double w) { m_minWidth = w; }
    void setMinHeight(double h) { m_minHeight = h; }
    void setOnResizing(ResizingHandler handler) { m_onResizing = std::move(handler); }
    void setOnHitTest(HitTestHandler handler) { m_onHitTest = std::move(handler); }
    DragState dragState() const { return m_dragState; }

    // Which part of the frame lies under a picture point (None: outside).
    DragState partAt(QPointF picturePoint) const;
    // Starts a drag as if the inside had been pressed at picturePoint; the view uses
    // it so that a press on an object can move it in the same gesture.
    void beginMove(QPointF picturePoint);

private:
    friend class LayerCollection;
    bool hitTest(QPointF picturePoint) const override;
    void paint(QImage& buffer, const ViewMapping& mapping) override;
    void mouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPointF) override;
    void mouseMove(Qt::KeyboardModifiers, QPointF) override;
    void mouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPointF) override;
    Qt::CursorShape cursorAt(QPointF) const override;
    int screenReach() const override;
    void forgetChild(Layer* layer);

    Layer* m_child = nullptr;
    unsigned m_handles = HandleMove | HandleSides | HandleCorners | HandleFrame;
    double m_minWidth = 10, m_minHeight = 10;
    ResizingHandler m_onResizing;
    HitTestHandler m_onHitTest;
    DragState m_dragState = DragState::None;
    QRectF m_dragStartLocation;
    QPointF m_dragStartPoint;
};

class LayerCollection {
public:
    explicit LayerCollection(LayeredView* view) : m_view(view) {}
    ~LayerCollection();
    LayerCollection(const LayerCollection&) = delete;
    LayerCollection& operator=(const LayerCollection&) = delete;

    // Appends a new layer at the top and returns it; the collection owns it.
    template <class T>
    T* add()
    {
        auto layer = std::make_unique<T>(this);
        T* raw = layer.get();
        raw->m_indexHint = count();
        m_layers.push_back(std::move(layer));
        changed();
        return raw;
    }
    int count() const { return int(m_layers.size()); }
    Layer* at(int index) const;
    int indexOf(const Layer* layer) const;
    void bringToFront(Layer* layer); // to the top index
    void sendToBack(Layer* layer);   // to index 0
    void deleteAt(int index);        // destroys the layer
    void clear();                    // destroys every layer
    LayeredView* view() const { return m_view; }

private:
    friend class Layer;
    void changed();
    void destroying(Layer* layer);
    void renumber(int from);
    LayeredView* m_view;
    std::vector<std::unique_ptr<Layer>> m_layers;
};

class LayeredView : public QWidget {
    Q_OBJECT
public:
    using MouseHandler =
        std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position, Layer* layer)>;

    explicit LayeredView(QWidget* parent = nullptr);
    ~LayeredView() override;

    // The displayed picture; the view takes its size at the current scale.
    const QImage& bitmap() const { return m_bitmap; }
    void setBitmap(QImage bitmap);
    // Hands the picture's buffer to the caller, who gives it back with setBitmap; lets
    // a derive reuse the buffer instead of allocating a new one.
    QImage takeBitmap()
    {
        m_reduced = QImage();
        return std::exchange(m_bitmap, QImage());
    }
    // Below actual size the view draws from a reduced copy of the picture, asked for
    // at the first paint after a change of the picture or the scale. The source may
    // give it (a null picture: the view reduces its picture itself); it must have
    // ScaledSize(bitmap().size(), scale) or it is not used.
    using ReducedSource = std::function<QImage(double scale)>;
    void setReducedSource(ReducedSource source) { m_reducedSource = std::move(source); }
    // The reduced copy drawn now (null when none is made yet), handed over so that
    // whoever made it can reuse its buffer.
    QImage takeReduced() { return std::exchange(m_reduced, QImage()); }
    // Draws from reduced from now on (until the picture or the scale changes) when it
    // has the size of the picture at the current scale below 1; false otherwise.
    bool setReduced(QImage reduced);
    const QImage& reduced() const { return m_reduced; }

    LayerCollection& layers() { return m_layers; }
    // In picture pixels at every scale: new layers take their sizes from it.
    QRect clientRect() const { return QRect(0, 0, m_bitmap.width(), m_bitmap.height()); }
    QPointF controlToBitmap(QPointF viewPoint) const { return viewPoint / m_scale; }
    QPointF bitmapToControl(QPointF picturePoint) const { return picturePoint * m_scale; }
    // The part of the picture in sight, in picture pixels (empty while hidden).
    QRect visiblePictureRect() const
    {
        const QRectF shown = QRectF(visibleRegion().boundingRect());
        return QRectF(controlToBitmap(shown.topLeft()), controlToBitmap(shown.bottomRight())).toAlignedRect() &
               clientRect();
    }
    // The part of the widget a repaint of exposed paints: exposed grown by what layers
    // need beneath them (as pictureAreaToPaint), within the widget.
    QRect screenAreaToPaint(const QRect& exposed) const;
    // The picture pixels to paint so that every layer paints its part of pictureArea
    // whole: pictureArea grown by what layers that read beneath them need.
    QRect pictureAreaToPaint(const QRect& pictureArea) const;
    // Scrolls the view so that a rectangle of the picture wholly out of sight comes into
    // sight (as much of it as the view holds); one partly in sight is left where it is.
    void bringIntoSight(const QRectF& pictureRect);
    // Repaints the view; every layer is painted on the next repaint, whatever its area
    // (whoever changes what a layer draws calls it).
    void invalidate()
    {
        ++m_generation;
        update();
    }

    // Screen pixels per picture pixel; the view resizes to the scaled picture.
    double scale() const { return m_scale; }
    void setScale(double scale);
    // Paints what the screen shows in the widget's rectangle area into buffer (the
    // size of area): the picture at the current scale with every visible layer.
    void paintScreen(QImage& buffer, const QRect& area);

    // Paints the picture, then every visible layer in stacking order through its
    // paint handler, into buffer; buffer's (0, 0) shows the picture point area.topLeft().
    void paintInto(QImage& buffer, const QRect& area);
    // The second half of paintInto alone: the layers over a buffer that holds the
    // picture's area already (a merge copies a large picture in parts first).
    void paintLayersInto(QImage& buffer, const QRect& area);

    // Hit test from the top: the topmost visible layer that receives mouse events
    // and contains the point, or none.
    Layer* layerAt(QPointF picturePoint) const;

    void setOnMouseDown(MouseHandler handler) { m_onMouseDown = std::move(handler); }
    void setOnMouseUp(MouseHandler handler) { m_onMouseUp = std::move(handler); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The picture's size in picture pixels changed (load, rotation, crop).
    void pictureSizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class LayerCollection;
    void layerDestroying(Layer* layer);
    void paintLayers(QImage& buffer, const ViewMapping& mapping);
    bool mayShow(const Layer& layer, const QImage& buffer, const ViewMapping& mapping) const;
    void paintPictureScaled(QImage& buffer, const QRect& area);
    static void copyRows(QImage& buffer, const QImage& source, const QRect& area, QRgb background);
    QRgb background() const;
    RubberBandLayer* frameOf(const Layer* layer) const;
    void finishPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF picturePoint);
    void hover(QPointF picturePoint);
    QImage& screenBuffer(QSize size);

    QImage m_bitmap;
    double m_scale = 1;
    QImage m_reduced; // the picture at m_scale below 1, made when first needed after a change
    ReducedSource m_reducedSource;
    LayerCollection m_layers;
    Layer* m_mouseLayer = nullptr; // the layer that got the press
    bool m_pressed = false;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QImage m_screenStore;  // grows to the largest exposed area seen, never shrinks
    QImage m_screenBuffer; // the part of m_screenStore that the current repaint uses
    MouseHandler m_onMouseDown;
    MouseHandler m_onMouseUp;
    quint64 m_generation = 1; // counts invalidations; layers painted since the last one may be skipped
};
