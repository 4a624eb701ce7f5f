/*
 * The gallery widget: a wrapping list view over a GalleryModel whose delegate paints each cell
 * from the model's thumbnail role, and whose mouse handlers pass double-clicks and moves to
 * callbacks set by its owner. fill lists a folder into the model and selects the first file. A
 * press records where it landed and whether it hit a thumbnail; a move past the drag distance is
 * reported to the move callback. startGalleryDrag runs a drag whose data is a GalleryDragData
 * naming this view, and the dragging state lasts until the end-drag callback or endDragState
 * clears it.
 */
#include "gallery/GalleryView.h"

#include "gallery/GalleryFiles.h"
#include "gallery/GalleryModel.h"
#include "platform/VclColor.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The cell side equals the side the model makes thumbnails to, so a finished thumbnail is never
// scaled, only centred.
constexpr int Cell = GalleryModel::ThumbnailSide;
constexpr int SelectionFrame = 3;

// Draws a thumbnail centred in its cell on the button face; the selected one gets a
// frame in the selection colour. No caption: the file name is the hint.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every cell reports the same size, which setUniformItemSizes relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(Cell, Cell); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        painter->fillRect(cell, option.palette.color(QPalette::Button));
        // Reading this role is what asks the model to make the thumbnail the first time the cell
        // is painted; the image stays null until the model delivers it.
        const QImage thumbnail = index.data(GalleryModel::ThumbnailRole).value<QImage>();
        if (!thumbnail.isNull()) {
            const QSize size = thumbnail.size().boundedTo(cell.size());
            // Centring example: a 100 x 60 thumbnail in a cell at (0,0) gives the target
            // (0,20,100,60).
            const QRect target(cell.left() + (cell.width() - size.width()) / 2,
                               cell.top() + (cell.height() - size.height()) / 2, size.width(), size.height());
            painter->drawImage(target, thumbnail); // made to size: no further filtering
        } else if (GalleryModel::ThumbnailState(index.data(GalleryModel::ThumbnailStateRole).toInt())
                   == GalleryModel::ThumbnailState::Failed) {
            // A file that cannot be read: a crossed cell says so.
            painter->setPen(option.palette.color(QPalette::Mid));
            // Each line is inset 30 pixels at both ends, so in a 100-pixel cell the cross runs
            // from (30,30) to (69,69) and from (69,30) to (30,69).
            painter->drawLine(cell.topLeft() + QPoint(30, 30), cell.bottomRight() - QPoint(30, 30));
            painter->drawLine(cell.topRight() + QPoint(-30, 30), cell.bottomLeft() + QPoint(30, -30));
        }
        if (option.state & QStyle::State_Selected) {
            // colorToARGB turns the stored blue-green-red value into the ARGB value QColor
            // expects.
            const QPen pen(QColor::fromRgb(colorToARGB(GalleryView::SelectionColor)), SelectionFrame);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // The stroke is centred on the rectangle's edge, so insetting by half the pen width,
            // 1.5 pixels, keeps the whole 3-pixel frame inside the cell.
            painter->drawRect(QRectF(cell).adjusted(SelectionFrame / 2.0, SelectionFrame / 2.0, -SelectionFrame / 2.0,
                                                    -SelectionFrame / 2.0));
        }
    }
};

} // namespace

QObject* GallerySourceOf(const QMimeData* data)
{
    // Only GalleryDragData passes the cast, so drops from other widgets or applications give
    // nullptr.
    const auto* ours = qobject_cast<const GalleryDragData*>(data);
    return ours ? ours->source() : nullptr;
}

GalleryView::GalleryView(QWidget* parent) : QListView(parent), m_model(new GalleryModel(this))
{
    setModel(m_model);
    setItemDelegate(new ThumbnailDelegate(this));
    // Rows of cells that wrap, like an icon view; the list layout with uniform cells
    // places thousands of thumbnails without asking each for its size.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // Each grid step is Cell + Gap, 104 pixels, which leaves the gap between neighbouring
    // thumbnails.
    setGridSize(QSize(Cell + Gap, Cell + Gap));
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false); // the gallery starts its own drags
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(0);
    QPalette p = palette();
    // Painting the base in the button colour makes the gaps match the cell fill.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    setPalette(p);
    // A finished thumbnail repaints only its own cell.
    connect(m_model, &GalleryModel::thumbnailReady, this, [this](int row) { update(m_model->index(row)); });
}

void GalleryView::fill(const QString& folder)
{
    m_model->setFiles(folder, ListGalleryFiles(folder));
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
}

QString GalleryView::selectedPath() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? QString() : m_model->pathAt(rows.first().row());
}

void GalleryView::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the selection follows the press before the press point is
    // recorded.
    QListView::mousePressEvent(event);
    m_pressAt = event->position().toPoint();
    // A press on empty space leaves this false, so the base view's rubber band and selection by
    // moving still work there.
    m_pressedOnThumbnail = indexAt(m_pressAt).isValid();
}

void GalleryView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag from a thumbnail takes the mouse over: no rubber band, no selection by moving.
    if (m_onMouseMove && m_pressedOnThumbnail && (event->buttons() & Qt::LeftButton)) {
        // Moves shorter than the drag distance are still swallowed, so a press on a thumbnail
        // never selects by moving.
        if ((event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
            m_onMouseMove(event->buttons());
        return;
    }
    QListView::mouseMoveEvent(event);
}

void GalleryView::mouseReleaseEvent(QMouseEvent* event)
{
    // Clearing this here means moves made after release, with no press, never reach the move
    // callback.
    m_pressedOnThumbnail = false;
    QListView::mouseReleaseEvent(event);
}

void GalleryView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    // This runs after the base handler, so the selection made by the click is already in place
    // when the handler reads it.
    if (m_onDoubleClick)
        m_onDoubleClick();
}

void GalleryView::startGalleryDrag()
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    // exec runs a nested event loop, so moves during a drag can call this again; m_dragging turns
    // those calls away.
    if (rows.isEmpty() || m_dragging)
        return;
    m_dragging = true;
    // Cleared so that moves delivered during the drag do not keep reaching the move callback.
    m_pressedOnThumbnail = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(new GalleryDragData(this));
    const QImage thumbnail = rows.first().data(GalleryModel::ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        // The drag image is the thumbnail reduced to fit 48 x 48, held at its centre.
        drag->setPixmap(QPixmap::fromImage(thumbnail.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        drag->setHotSpot(QPoint(drag->pixmap().width() / 2, drag->pixmap().height() / 2));
    }
    // exec returns only when the drop is made or cancelled.
    drag->exec(Qt::CopyAction);
    // With an end-drag handler set, that handler runs in place of endDragState, so m_dragging
    // stays set until something clears it.
    if (m_onEndDrag)
        m_onEndDrag();
    else
        endDragState();
}

void GalleryView::endDragState()
{
    m_dragging = false;
    m_pressedOnThumbnail = false;
}
