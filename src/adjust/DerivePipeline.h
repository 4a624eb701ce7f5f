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

private:
    QImage reducedFor(double scale);

    LayeredView* m_view;
    std::function<const QImage&()> m_work;
    PartialDerive m_derive;
    ReducedPreview m_preview;
    QPointer<QObject> m_deriveOnPaint; // owned by the view
};

} // namespace adjust
