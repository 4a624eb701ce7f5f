/*
 * Keeps the view's scale in step with the user's choice of stepped zoom, actual size or fit to
 * window. Three flags hold the state: m_fitting keeps recomputing the fit scale while it holds,
 * m_fitChosen is the choice written back at close, and m_pictureChooses leaves the choice to the
 * first picture that has a size. Every scale change other than fitting goes through ZoomAround,
 * which clears m_fitting and m_pictureChooses; Refit sets the fit scale and changes no flag. An
 * event filter on the viewport and the view refits when the viewport is resized and turns
 * Ctrl+wheel into zoom steps around the pointer.
 */
#include "zoom/ViewZoom.h"

#include "platform/LayeredView.h"
#include "platform/LumacetError.h"
#include "platform/Registry.h"
#include "zoom/ZoomSteps.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {
const QString FitValue = QStringLiteral("FitToWindow");
} // namespace

ViewZoom::ViewZoom(LayeredView* view, QScrollArea* scrollBox, QObject* parent)
    : QObject(parent), m_view(view), m_scroll(scrollBox)
{
    // The viewport gets both resizes and wheel events; the view is watched too, so that a wheel
    // turned over the picture zooms as well.
    m_scroll->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    // A new picture size settles a choice still left to the picture, or keeps the fit while
    // fitting; in any other state the scale stays as it was.
    connect(m_view, &LayeredView::pictureSizeChanged, this, [this] {
        if (m_pictureChooses)
            FirstPictureChooses();
        else if (m_fitting)
            Refit();
    });
}

void ViewZoom::Install(QMenuBar* bar, const char* before, QWidget* statusPanel)
{
    auto* menu = new QMenu(QStringLiteral("View"), bar);
    menu->setObjectName(QStringLiteral("mnuView"));
    QAction* beforeAction = nullptr;
    // With no menu of that name, beforeAction stays null and the menu goes at the end; if several
    // match, the last one wins.
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String(before))
            beforeAction = a;
    bar->insertMenu(beforeAction, menu);

    const auto add = [&](const char* name, const QString& caption, QList<QKeySequence> keys, void (ViewZoom::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Ctrl+= too: on most keyboards + needs Shift.
    add("mnuZoomIn", QStringLiteral("Zoom In"), {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        &ViewZoom::ZoomIn);
    add("mnuZoomOut", QStringLiteral("Zoom Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &ViewZoom::ZoomOut);
    menu->addSeparator();
    add("mnuActualSize", QStringLiteral("Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &ViewZoom::ActualSize);
    m_fitAction = add("mnuFitToWindow", QStringLiteral("Fit to Window"), {QKeySequence(Qt::CTRL | Qt::Key_9)},
                      &ViewZoom::FitToWindow);
    m_fitAction->setCheckable(true);
    m_fitAction->setChecked(m_fitting);

    m_label = new QLabel(statusPanel);
    m_label->setObjectName(QStringLiteral("lblZoom"));
    m_label->setToolTip(QStringLiteral("Zoom"));
    // When the status panel has no box layout, the label is still a child of the panel but is not
    // placed in any layout.
    if (auto* box = qobject_cast<QBoxLayout*>(statusPanel->layout()))
        box->insertWidget(0, m_label);
    ShowScale();
}

void ViewZoom::ZoomIn() { ZoomAround(zoom::ZoomIn(m_view->scale()), ViewportCentre()); }

void ViewZoom::ZoomOut() { ZoomAround(zoom::ZoomOut(m_view->scale()), ViewportCentre()); }

// Only Actual Size and Fit to Window change m_fitChosen; the zoom steps leave the stored choice as
// it was.
void ViewZoom::ActualSize()
{
    m_fitChosen = false;
    ZoomAround(1.0, ViewportCentre());
}

// The flags are set before Refit, so the ShowScale inside it ticks the menu item.
void ViewZoom::FitToWindow()
{
    m_pictureChooses = false;
    m_fitChosen = true;
    m_fitting = true;
    Refit();
}

void ViewZoom::SetFitChosen(std::optional<bool> fit)
{
    // With no stored choice, the view starts at actual size, and the choice is left to the
    // picture.
    m_fitChosen = fit.value_or(false);
    m_fitting = m_fitChosen;
    if (m_fitting)
        Refit();
    else
        ZoomAround(1.0, QPointF());
    // This must come last, because ZoomAround above clears m_pictureChooses.
    m_pictureChooses = !fit.has_value();
}

void ViewZoom::FirstPictureChooses()
{
    const QSize picture = m_view->bitmap().size();
    // A picture with no size yet leaves m_pictureChooses set, so the next size change decides
    // instead. Example: a 4000 x 3000 picture in a 1200 x 800 room fits; an 800 x 600 one shows at
    // actual size, and either way m_fitChosen records the choice.
    if (picture.isEmpty())
        return;
    m_pictureChooses = false;
    const QSize room = m_scroll->maximumViewportSize();
    if (picture.width() > room.width() || picture.height() > room.height())
        FitToWindow();
    else
        ActualSize();
}

void ViewZoom::ZoomAround(double scale, QPointF viewportPoint)
{
    m_pictureChooses = false;
    m_fitting = false;
    // The old scale and the scroll values are read before setScale, because the resize it causes
    // can move and clamp the scroll bars.
    const double old = m_view->scale();
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    const QPointF scroll(h->value(), v->value());
    m_view->setScale(scale);
    // The scroll bars learn the new size from the view's resize; then place them.
    const QPointF target = zoom::ScrollKeepingPoint(scroll, viewportPoint, old, m_view->scale());
    // Rounded to whole steps; the scroll bars clamp a target that lies outside their range.
    h->setValue(int(std::lround(target.x())));
    v->setValue(int(std::lround(target.y())));
    ShowScale();
}

double ViewZoom::ScaleFor(QSize picture) const
{
    const QSize room = m_scroll->maximumViewportSize();
    // With no choice made yet the picture picks as FirstPictureChooses will.
    const bool fit = m_fitting
        || (m_pictureChooses && (picture.width() > room.width() || picture.height() > room.height()));
    // Example: a 2000 x 1000 picture in a 1000 x 700 room, with the choice still open, gives
    // min(0.5, 0.7) = 0.5. Outside fitting, the current scale carries over to the next picture.
    return fit ? zoom::FitScale(picture, room) : m_view->scale();
}

void ViewZoom::ShowComingScale(QSize picture)
{
    // Only the label changes; the Fit to Window tick stays as ShowScale last set it.
    if (m_label)
        m_label->setText(zoom::ScaleText(ScaleFor(picture)));
}

void ViewZoom::Refit()
{
    // Neither the flags nor the scroll bars change here; a picture with no size gets scale 1.
    m_view->setScale(zoom::FitScale(m_view->bitmap().size(), m_scroll->maximumViewportSize()));
    ShowScale();
}

void ViewZoom::ShowScale()
{
    // Both guards hold until Install has made the label and the action.
    if (m_label)
        m_label->setText(zoom::ScaleText(m_view->scale()));
    if (m_fitAction)
        m_fitAction->setChecked(m_fitting);
}

QPointF ViewZoom::ViewportCentre() const
{
    const QSize size = m_scroll->viewport()->size();
    return QPointF(size.width() / 2.0, size.height() / 2.0);
}

// A missing value gives nullopt, so the first picture chooses; a LumacetError from either the
// existence check or the read gives false, that is, actual size.
std::optional<bool> ViewZoom::ReadFitChoice(Registry& registry)
{
    try {
        if (!registry.ValueExists(FitValue))
            return std::nullopt;
        return registry.ReadBool(FitValue);
    } catch (const LumacetError&) {
        return false;
    }
}

// While no picture has settled the choice, m_fitChosen is still false, and false is written.
void ViewZoom::WriteFitChoice(Registry& registry) const { registry.WriteBool(FitValue, m_fitChosen); }

bool ViewZoom::eventFilter(QObject* watched, QEvent* event)
{
    // Only these two events are looked at: the watched widgets send others while they
    // are being destroyed, when they must not be touched.
    const QEvent::Type type = event->type();
    // The QPointer checks cover the time after the view or the scroll box has been destroyed.
    if ((type != QEvent::Resize && type != QEvent::Wheel) || !m_scroll || !m_view)
        return false;
    QWidget* viewport = m_scroll->viewport();
    // The resize is still passed on after the refit, through the final return false.
    if (event->type() == QEvent::Resize && watched == viewport && m_fitting) {
        Refit();
    } else if (event->type() == QEvent::Wheel && (watched == viewport || watched == m_view.data())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl, the wheel is passed on and scrolls as usual.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // Only the vertical delta counts. A Ctrl+wheel with no vertical part is still consumed,
        // but nothing zooms.
        const int delta = wheel->angleDelta().y();
        if (delta != 0) {
            // The wheel position is in the watched widget's coordinates; ZoomAround needs it in
            // the viewport's.
            const QPointF at = static_cast<QWidget*>(watched)->mapTo(viewport, wheel->position());
            // Each event moves exactly one step, however large the delta.
            const double scale = delta > 0 ? zoom::ZoomIn(m_view->scale()) : zoom::ZoomOut(m_view->scale());
            ZoomAround(scale, at);
        }
        // Consuming the event keeps the scroll area from scrolling as well.
        return true;
    }
    return false;
}
