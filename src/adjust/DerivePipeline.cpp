#include "adjust/DerivePipeline.h"

#include "adjust/DeriveOnPaint.h"
#include "platform/LayeredView.h"

#include <utility>

namespace adjust {

DerivePipeline::DerivePipeline(LayeredView* view, std::function<const QImage&()> work)
    : m_view(view), m_work(std::move(work))
{
    m_view->setReducedSource([this](double scale) { return reducedFor(scale); });
}

DerivePipeline::~DerivePipeline()
{
    // The filter refers to m_derive: it stops watching; the view still owns it.
    m_view->setReducedSource({});
    if (m_deriveOnPaint)
        m_view->removeEventFilter(m_deriveOnPaint);
}

bool DerivePipeline::show(int brightness, int contrast, int saturation)
{
    const QImage& work = m_work();
    // A report that changes nothing costs nothing.
    if (m_derive.alreadyShows(work, m_view->bitmap(), brightness, contrast, saturation))
        return false;
    if (!m_deriveOnPaint)
        m_deriveOnPaint = new DeriveOnPaint(m_view, m_derive);
    // Only the rows in sight are derived now, the rest in the background; a
    // repaint derives what it shows, and a save waits for the whole picture.
    // Below actual size the view shows the reduced preview instead, so nothing of
    // the whole picture is derived before the report returns.
    const QRect visible = m_view->scale() < 1 ? QRect() : m_view->visiblePictureRect();
    m_preview.giveBack(m_view->takeReduced());
    // Reuse the shown picture's buffer: a slider report then costs one pass over
    // the pixels. Moving it out keeps its address, so the last report's workers
    // may go on until the new pass takes their chunks over.
    QImage shown = m_view->takeBitmap();
    try {
        m_derive.start(work, shown, brightness, contrast, saturation, visible);
    } catch (...) {
        m_view->setBitmap(std::move(shown));
        throw;
    }
    m_view->setBitmap(std::move(shown));
    m_derive.noteShown(m_view->bitmap());
    return true;
}

QImage DerivePipeline::reducedFor(double scale)
{
    const QImage& work = m_work();
    const QImage& shown = m_view->bitmap();
    if (!work.isNull() && shown.cacheKey() == work.cacheKey())
        return m_preview.reducedWorking(work, scale); // every slider at 0
    if (m_derive.showsDeriveOf(work, shown)) {
        const auto [brightness, contrast, saturation] = m_derive.values();
        return m_preview.derived(work, scale, brightness, contrast, saturation);
    }
    // Anything else shown is reduced by the view itself: every pixel derived first.
    m_derive.finish();
    return QImage();
}

void DerivePipeline::showWorking()
{
    // A 32-bit RGB picture is opaque: the displayed picture shares the working
    // picture's pixels instead of copying them.
    abandon();
    m_view->setBitmap(m_work());
    prepareBuffer();
}

void DerivePipeline::finish()
{
    m_derive.finish();
}

void DerivePipeline::abandon()
{
    m_derive.abandon();
    m_derive.forgetShown();
}

void DerivePipeline::prepareBuffer()
{
    m_derive.prepareBuffer(m_work().size());
}

} // namespace adjust
