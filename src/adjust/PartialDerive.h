#pragma once
// The displayed picture derived in the order the screen needs it: a slider
// report derives the rows in sight at once and leaves the rest of the picture to
// worker threads, so the report costs what is shown, not the whole picture.
// Every row ends up exactly as DeriveAdjustedPicture makes it.
//
// The picture is split into chunks of ChunkWidth x ChunkHeight pixels, so what
// is in sight costs the same on a wide picture as on a narrow one; each chunk
// is derived once, by whoever claims it first (a worker, or the GUI thread that
// needs it now). A new report on the same buffer does not wait for the last
// report's workers: every chunk carries the number of the pass that last
// claimed it, a newer pass takes over chunks of older ones (waiting only for a
// chunk being written), and old workers stop at their next chunk. All calls
// come from one thread (the GUI thread).
#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace adjust {

class PartialDerive {
public:
    static constexpr int ChunkWidth = 128, ChunkHeight = 32;

    PartialDerive();
    ~PartialDerive(); // stops and joins the workers
    PartialDerive(const PartialDerive&) = delete;
    PartialDerive& operator=(const PartialDerive&) = delete;

    // Starts deriving work into out with the three slider values (out's buffer is
    // reused as DeriveAdjustedPicture reuses it). The pixels of visible (picture
    // pixels) are derived before it returns; on a picture of more than
    // LargeJobPixels the other rows are left to workers, else they are derived
    // at once too. A pass still running is abandoned first. out may be handed
    // to the view: the workers write its buffer in place, so nothing may
    // replace or detach that picture until finish() or abandon().
    void start(const QImage& work, QImage& out, int brightness, int contrast, int saturation, const QRect& visible);

    // Derives the pixels of area that are not derived yet (waiting for the
    // ones a worker is busy with). Cheap when they all are.
    void ensureDerived(const QRect& area);
    // Returns once every row is derived (the calling thread helps).
    void finish();
    // Stops the workers; rows not derived yet keep their old content. For when
    // the picture is about to be replaced or derived anew.
    void abandon();
    // True when no row is waiting (also when nothing was started).
    bool complete() const;

    // Whether the last start derived these values from this working picture into
    // the picture shown (all compared by QImage::cacheKey, so a replaced or
    // changed picture never matches).
    bool alreadyShows(const QImage& work, const QImage& shown, int brightness, int contrast, int saturation) const;
    // Whether the picture shown is the last start's derive of this working picture,
    // and the three values it was started with.
    bool showsDeriveOf(const QImage& work, const QImage& shown) const
    {
        return m_shownKey != 0 && shown.cacheKey() == m_shownKey && work.cacheKey() == m_workKey;
    }
    std::array<int, 3> values() const { return {m_brightness, m_contrast, m_saturation}; }
    // Records the picture shown after start's out has been handed over.
    void noteShown(const QImage& shown) { m_shownKey = shown.cacheKey(); }
    void forgetShown() { m_shownKey = 0; }

    // Makes a buffer for a derive of a picture of this size on a background
    // thread, its pages already taken, so that the first report after the shown
    // picture has shared the working picture (after opening, saving, a turn with
    // the sliders at 0) does not pay for fresh memory. Only when the machine has
    // room for it; a buffer of another size is dropped. The workers for such a
    // picture are started here too.
    void prepareBuffer(QSize size);

    // For tests: workers are not started while held, so rows stay pending until
    // ensureDerived or finish asks for them.
    static void HoldWorkers(bool hold);

private:
    struct Board;
    struct Pass;
    struct Crew;
    void makeCrew(); // once: the workers then wait for passes
    void startWorkers();
    void stopWorkers();           // no worker is inside a pass when it returns
    QImage takeSpare(QSize size); // the prepared buffer when it has this size, else a new one

    std::shared_ptr<Board> m_board; // the buffer being derived into
    std::shared_ptr<Pass> m_pass;
    std::unique_ptr<Crew> m_crew; // made at the first pass that needs workers
    std::shared_ptr<QImage> m_spare; // written by m_spareMaker until it is joined
    std::jthread m_spareMaker;
    qint64 m_workKey = 0, m_shownKey = 0;
    int m_brightness = 0, m_contrast = 0, m_saturation = 0;
};

} // namespace adjust
