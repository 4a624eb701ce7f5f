#include "adjust/DerivePipeline.h"

#include "adjust/DeriveOnPaint.h"
#include "platform/LayeredView.h"
#include "zoom/ReducedPicture.h"

#include <QTimer>

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace adjust {

namespace {
// How often the GUI thread looks whether the background derive is done.
constexpr int PollMilliseconds = 25;
} // namespace

struct DerivePipeline::ExactJob {
    QImage source; // shares the shown picture, which nobody writes while this is held
    double scale = 1;
    quint64 generation = 0;
    QImage result;
    std::atomic<bool> done{false};
};

DerivePipeline::DerivePipeline(LayeredView* view, std::function<const QImage&()> work)
    : m_view(view), m_work(std::move(work)), m_poll(std::make_unique<QTimer>())
{
    m_view->setReducedSource([this](double scale) { return reducedFor(scale); });
    m_poll->setSingleShot(true);
    m_poll->setInterval(PollMilliseconds);
    QObject::connect(m_poll.get(), &QTimer::timeout, [this] { pollExact(); });
}

DerivePipeline::~DerivePipeline()
{
    // The filter refers to m_derive: it stops watching; the view still owns it.
    stopExact();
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
    stopExact(); // it reads the buffer the new pass writes
    ++m_generation;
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
    if (m_view->scale() < 1)
        m_poll->start();
    return true;
}

void DerivePipeline::pollExact()
{
    const QImage& shown = m_view->bitmap();
    if (m_view->scale() >= 1 || !m_derive.showsDeriveOf(m_work(), shown)) {
        stopExact();
        return;
    }
    if (m_exact) {
        if (!m_exact->done.load(std::memory_order_acquire)) {
            m_poll->start();
            return;
        }
        m_exactThread.join();
        const std::shared_ptr<ExactJob> job = std::exchange(m_exact, nullptr);
        if (job->generation == m_generation && job->scale == m_view->scale()) {
            QImage preview = m_view->takeReduced();
            if (m_view->setReduced(std::move(job->result))) {
                ++m_exactShown;
                m_preview.giveBack(std::move(preview));
            } else {
                m_view->setReduced(std::move(preview));
            }
            return;
        }
        // Made for another scale: made again for this one.
    }
    if (!m_derive.complete()) {
        m_poll->start();
        return;
    }
    auto job = std::make_shared<ExactJob>();
    job->source = shown;
    job->scale = m_view->scale();
    job->generation = m_generation;
    try {
        m_exactThread = std::jthread([job](std::stop_token stop) {
            try {
                job->result = zoom::ReducePictureUnless(job->source, job->scale,
                                                        [&stop] { return stop.stop_requested(); });
            } catch (const std::bad_alloc&) {
                job->result = QImage(); // the preview stays
            }
            job->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return; // no thread: the preview stays
    }
    m_exact = std::move(job);
    m_poll->start();
}

void DerivePipeline::stopExact()
{
    m_poll->stop();
    if (m_exactThread.joinable()) {
        m_exactThread.request_stop();
        m_exactThread.join();
    }
    m_exact.reset(); // lets go of the shown picture, so a report may write it in place
}

QImage DerivePipeline::reducedFor(double scale)
{
    const QImage& work = m_work();
    const QImage& shown = m_view->bitmap();
    if (!work.isNull() && shown.cacheKey() == work.cacheKey())
        return m_preview.reducedWorking(work, scale); // every slider at 0
    if (m_derive.showsDeriveOf(work, shown)) {
        const auto [brightness, contrast, saturation] = m_derive.values();
        m_poll->start(); // the exact copy follows (also after a change of zoom)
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
    stopExact();
    ++m_generation;
    m_derive.abandon();
    m_derive.forgetShown();
}

void DerivePipeline::prepareBuffer()
{
    m_derive.prepareBuffer(m_work().size());
}

} // namespace adjust
