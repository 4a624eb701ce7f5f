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
    // A reduced view is drawn from a reduced copy of the whole picture, made once per
    // change: every pixel must be derived before it is made.
    if (m_view->scale() < 1)
        m_derive.finish();
    else
        m_derive.ensureDerived(m_view->visiblePictureRect());
    return false;
}

} // namespace adjust
