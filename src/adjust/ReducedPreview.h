#pragma once
// What the view shows of an adjusted picture below actual size. The reduced copy
// there averages many picture pixels into one screen pixel; reducing the whole
// derive after every slider report would cost the whole picture. Instead the
// working picture is reduced once per change of it (open, turn, crop, merge) or of
// the scale, and each report derives only that reduced copy: a report then costs
// the screen. The whole derive still follows in the background for saving.
//
// Averaging before adjusting is not the same as adjusting before averaging where
// the tone curve bends inside the colours one screen pixel averages; the bound is
// stated by PreviewDifferenceBound.
#include <QImage>

#include <array>

namespace adjust {

class ReducedPreview {
public:
    // The working picture reduced to scale (below 1), made when work (by cacheKey)
    // or scale differ from the last call, kept otherwise.
    const QImage& reducedWorking(const QImage& work, double scale);
    // The reduced working picture derived with the three slider values. The buffer
    // of the last preview is reused when the caller has given it back.
    QImage derived(const QImage& work, double scale, int brightness, int contrast, int saturation);
    // Hands back a preview the view no longer shows, so the next one reuses its buffer.
    void giveBack(QImage&& preview);
    // Lets go of every copy (the picture is gone).
    void clear();

    // For tests: the reduced working picture as last made (null before the first).
    const QImage& lastReducedWorking() const { return m_reduced; }

private:
    QImage m_reduced;
    qint64 m_workKey = 0;
    double m_scale = 0;
    QImage m_spare;
};

// The largest difference in any channel between a preview pixel and the same
// pixel of the whole derive reduced, for a reduced pixel whose picture pixels
// differ by at most spread levels in every channel (the largest less the
// smallest), with these slider values: the slope of the adjustment's tone curve
// over that spread, plus one level for each rounding. Flat areas and gentle
// gradients of a photograph give a level or two; fine detail of high contrast
// (text, a checkerboard) can differ by much more, as the curve is not straight.
int PreviewDifferenceBound(int spread, int brightness, int contrast, int saturation);

} // namespace adjust
