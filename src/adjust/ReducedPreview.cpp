#include "adjust/ReducedPreview.h"

#include "adjust/ColorAdjustment.h"
#include "zoom/ReducedPicture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace adjust {

const QImage& ReducedPreview::reducedWorking(const QImage& work, double scale)
{
    if (work.isNull()) {
        clear();
        return m_reduced;
    }
    if (m_reduced.isNull() || work.cacheKey() != m_workKey || scale != m_scale) {
        m_reduced = zoom::ReducePicture(work, scale);
        m_workKey = work.cacheKey();
        m_scale = scale;
        // The first report's buffer, its pages taken now (with the reduction, before
        // the user's first look) rather than under the first report.
        m_spare = QImage();
        if (!m_reduced.isNull()) {
            m_spare = QImage(m_reduced.size(), QImage::Format_RGB32);
            m_spare.fill(0xFF000000u);
        }
    }
    return m_reduced;
}

QImage ReducedPreview::derived(const QImage& work, double scale, int brightness, int contrast, int saturation)
{
    const QImage& reduced = reducedWorking(work, scale);
    if (reduced.isNull())
        return QImage();
    // The reduced copy is at most a screenful: derived whole, here, at once.
    QImage preview = std::exchange(m_spare, QImage());
    DeriveAdjustedPicture(reduced, preview, brightness, contrast, saturation);
    return preview;
}

void ReducedPreview::giveBack(QImage&& preview)
{
    // Only a buffer nobody else holds saves an allocation.
    if (!preview.isNull() && preview.isDetached() && preview.size() == m_reduced.size()
        && preview.cacheKey() != m_reduced.cacheKey())
        m_spare = std::move(preview);
}

void ReducedPreview::clear()
{
    m_reduced = QImage();
    m_spare = QImage();
    m_workKey = 0;
    m_scale = 0;
}

int PreviewDifferenceBound(int spread, int brightness, int contrast, int saturation)
{
    // The saturation step sends a channel c of a pixel whose channels average m to
    // m - Chroma(m) + Chroma(c), Chroma(v) = floor((v + 1) F / 256): over channels
    // and means that each spread levels apart, its results lie within
    // (|256 - F| + F) / 256 * spread levels, one more for each floor. Every pixel a
    // reduced pixel averages, and the averaged pixel itself, lands in one such
    // window; the tone curve (brightness, then contrast) never falls, so the whole
    // derive's average and the preview both lie between the curve's values at the
    // window's ends.
    spread = std::clamp(spread, 0, 255);
    const int factor = AdjustFactor(std::clamp(saturation, -100, 100));
    const int window = (std::abs(256 - factor) + factor) * spread / 256 + 1 + 2;
    const AdjustTables tables = BuildAdjustTables(brightness, contrast, saturation);
    int bound = 0;
    for (int x = 0; x < 256; ++x)
        bound = std::max(bound, int(tables.ToneTable[size_t(std::min(255, x + window))]) - tables.ToneTable[size_t(x)]);
    return bound;
}

} // namespace adjust
