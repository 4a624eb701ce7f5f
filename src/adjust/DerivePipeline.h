#pragma once
// The working picture shown derived with the three slider values: at actual size
// and above the part in sight is derived before a report returns and the rest in
// the background; below it the view draws the reduced working picture derived
// (ReducedPreview) while the whole derive goes on in the background. Either way
// a report costs the screen, not the picture, and what is saved is the whole
// derive (finish first).
#include "adjust/PartialDerive.h"
#include "adjust/ReducedPreview.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <thread>

class QTimer;

class LayeredView;

namespace adjust {

class DerivePipeline {
public:
    // view shows the result; work gives the working picture whenever it is needed.
    DerivePipeline(LayeredView* view, std::function<const QImage&()> work);
    ~DerivePipeline(); // the view outlives the pipeline: its reduced source is taken back
    DerivePipeline(const DerivePipeline&) = delete;
    DerivePipeline& operator=(const DerivePipeline&) = delete;

    // Shows the working picture derived with these values; false when the view
    // shows exactly that already (nothing is done).
    bool show(int brightness, int contrast, int saturation);
    // The working picture itself (every slider at 0), sharing its pixels; the next
    // report's buffer is made in the background meanwhile.
    void showWorking();
    void finish();  // every pixel of the shown picture derived
    void abandon(); // before the shown picture is replaced
    // The shown picture shares the working picture again (after a save).
    void prepareBuffer();

    PartialDerive& partialDerive() { return m_derive; }
    const ReducedPreview& reducedPreview() const { return m_preview; }

    // For tests: how often the view's reduced copy was replaced by the whole
    // derive reduced.
    int exactCopiesShown() const { return m_exactShown; }
    bool exactCopyUnderWay() const { return m_exact != nullptr; }

private:
    struct ExactJob;
    QImage reducedFor(double scale);
    void pollExact();    // on the GUI thread while a derive below actual size is on its way
    void stopExact();    // the exact reduction stops and lets go of the shown picture

    LayeredView* m_view;
    std::function<const QImage&()> m_work;
    PartialDerive m_derive;
    ReducedPreview m_preview;
    QPointer<QObject> m_deriveOnPaint; // owned by the view
    std::unique_ptr<QTimer> m_poll;
    std::shared_ptr<ExactJob> m_exact; // written by m_exactThread until it is joined
    std::jthread m_exactThread;
    quint64 m_generation = 0; // counts changes of the shown picture
    int m_exactShown = 0;
};

} // namespace adjust
