/*
 * Maps pixels between how a photo is stored and how it stands once turned upright for its EXIF
 * orientation. Plan uses that mapping to decide which reduction of the photo, and which stored
 * part of it, a quick look must decode to fill the view. QuickLookView then takes the decoded
 * look, with its part given in upright pixels, and paints it scaled by the same scaleFor the view
 * uses. The look therefore stands where the whole picture will later appear.
 */
#include "app/QuickLook.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quicklook {

QSize UprightSize(int orientation, QSize stored)
{
    // Orientations 5 to 8 turn the picture a quarter, so the sides swap: a 4000 by 3000 photo
    // stored with orientation 6 stands 3000 by 4000.
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

namespace {
// Where the upright pixel (u, v) was stored: TurnUpright run backwards.
QPoint StoredPoint(int orientation, QSize stored, QPoint p)
{
    // For orientation 6 with stored 4000 by 3000, the upright pixel (0, 0) was stored at (0,
    // 2999); UprightPoint maps (0, 2999) back to (3000 - 1 - 2999, 0) = (0, 0).
    const int w = stored.width(), h = stored.height(), u = p.x(), v = p.y();
    switch (orientation) {
    case 2: return {w - 1 - u, v};
    case 3: return {w - 1 - u, h - 1 - v};
    case 4: return {u, h - 1 - v};
    case 5: return {v, u};
    case 6: return {v, h - 1 - u};
    case 7: return {w - 1 - v, h - 1 - u};
    case 8: return {w - 1 - v, u};
    default: return p;
    }
}
QPoint UprightPoint(int orientation, QSize stored, QPoint p)
{
    const int w = stored.width(), h = stored.height(), x = p.x(), y = p.y();
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {h - 1 - y, x};
    case 7: return {h - 1 - y, w - 1 - x};
    case 8: return {y, w - 1 - x};
    default: return p;
    }
}

// A turn can make any corner become top-left, so the rectangle is rebuilt from the smallest and
// largest coordinates; both points are inclusive, as with QRect's bottomRight.
QRect Corners(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
} // namespace

QRect UprightRect(int orientation, QSize stored, const QRect& storedPart)
{
    if (storedPart.isEmpty())
        return {};
    // Stored 4000 by 3000 with orientation 6: the stored part (0, 0) to (99, 49) maps to corners
    // (2999, 0) and (2950, 99). The result is the upright rectangle (2950, 0) to (2999, 99), 50
    // wide and 100 tall.
    return Corners(UprightPoint(orientation, stored, storedPart.topLeft()),
                   UprightPoint(orientation, stored, storedPart.bottomRight()));
}

QRect StoredRect(int orientation, QSize stored, const QRect& upright)
{
    if (upright.isEmpty())
        return {};
    return Corners(StoredPoint(orientation, stored, upright.topLeft()),
                   StoredPoint(orientation, stored, upright.bottomRight()));
}

QSize ScaledSize(QSize size, double scale)
{
    // Rounding up keeps the last partly covered pixel: a 1001-pixel side at scale 0.5 takes 501
    // screen pixels, not 500.
    return QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
}

PictureIO::PreviewPlan Plan(QSize stored, int orientation, double scale, QSize viewSize)
{
    // An empty picture or view, or a scale of zero or below, gives a default-constructed plan.
    if (stored.isEmpty() || scale <= 0 || viewSize.isEmpty())
        return {};
    const QSize upright = UprightSize(orientation, stored);
    const QRect whole(QPoint(0, 0), upright);
    // A little beyond the view: the window often settles a few pixels larger than its
    // first layout, and the look costs next to nothing more for it.
    const QSize view = viewSize + QSize(ViewSlack, ViewSlack);
    // The view plus slack, divided by the scale, gives the picture pixels in sight, clipped to the
    // picture. A view of 800 by 600 at scale 0.25 gives 3456 by 2656; for an upright 3000 by 4000
    // picture that clips to 3000 by 2656.
    const QRect inSight = QRect(0, 0, int(std::ceil(view.width() / scale)), int(std::ceil(view.height() / scale))) & whole;
    PictureIO::PreviewPlan plan;
    plan.denominator = PictureIO::PreviewDenominator(scale);
    // part stays default when the whole picture is in sight; otherwise it is the stored rectangle
    // of what is seen.
    if (inSight != whole)
        plan.part = StoredRect(orientation, stored, inSight);
    return plan;
}

} // namespace quicklook

QuickLookView::QuickLookView(QWidget* viewport, std::function<double(QSize)> scaleFor)
    : QWidget(viewport), m_scaleFor(std::move(scaleFor))
{
    setObjectName(QStringLiteral("QuickLook"));
    // Mouse input passes through to the viewport beneath, so scrolling and clicks still reach the
    // view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent fills every pixel itself, so the toolkit need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    viewport->installEventFilter(this);
    hide();
}

void QuickLookView::ShowLook(const QImage& look, const QRect& part, QSize pictureSize)
{
    m_look = look;
    m_part = part;
    m_pictureSize = pictureSize;
    // Clearing the cached scaled image makes the next paint scale the new look afresh.
    m_scaled = QImage();
    // The look covers the whole viewport and is raised above the picture widget.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

void QuickLookView::EndLook()
{
    hide();
    m_look = QImage();
    m_scaled = QImage();
}

void QuickLookView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    if (m_look.isNull())
        return;
    const double scale = m_scaleFor(m_pictureSize);
    // The part's upright rectangle at screen scale; toAlignedRect rounds outward to whole pixels.
    const QRect target = QRectF(m_part.left() * scale, m_part.top() * scale, m_part.width() * scale,
                                m_part.height() * scale)
                             .toAlignedRect();
    // The look is rescaled only when the target size changes, and used as it is when it already
    // has that size.
    if (m_scaled.size() != target.size())
        m_scaled = m_look.size() == target.size()
                       ? m_look
                       : m_look.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), m_scaled);
    ++m_paintsShown;
}

bool QuickLookView::eventFilter(QObject* watched, QEvent* event)
{
    // Only while shown does it follow the viewport's size; ShowLook sets the geometry itself when
    // it shows.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
