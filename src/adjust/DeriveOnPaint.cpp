#include "adjust/DeriveOnPaint.h"

#include "adjust/PartialDerive.h"
#include "platform/LayeredView.h"

#include <QEvent>

namespace adjust {

DeriveOnPaint::DeriveOnPaint(LayeredView* view, PartialDerive& derive) : QObject(view), m_view(view), m_derive(derive)
{
    view->installEventFilter(this);
}

bool DeriveOnPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::Paint)
        return false;
    // A reduced view is drawn from a reduced copy that its source makes without the
    // whole derive (and finishes the derive itself where it needs every pixel).
    if (m_view->scale() >= 1)
        m_derive.ensureDerived(m_view->pictureAreaToPaint(m_view->visiblePictureRect()));
    return false;
}

} // namespace adjust
