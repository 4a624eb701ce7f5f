#include "adjust/PartialDerive.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/DeriveKernels.h"
#include "adjust/ParallelBands.h"
#include "platform/PictureMemory.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>

namespace adjust {

namespace {
std::atomic<bool> workersHeld{false};

// A chunk's state word: the number of the pass that last claimed it (from 1 on)
// times 4, plus its state for that pass.
enum ChunkState : uint32_t { Pending = 0, Claimed = 1, Done = 2 };
constexpr uint32_t Word(uint32_t pass, ChunkState state)
{
    return pass << 2 | state;
}
} // namespace

// The buffer and its chunks, shared by the passes that derive into it.
struct PartialDerive::Board {
    uchar* dst = nullptr;
    qsizetype dstStride = 0;
    int width = 0, height = 0;
    int columns = 0, rows = 0, chunkCount = 0; // chunks across, down, in all
    std::unique_ptr<std::atomic<uint32_t>[]> state;
    std::atomic<uint32_t> current{0}; // the number of the newest pass
};

struct PartialDerive::Pass {
    std::shared_ptr<Board> board;
    uint32_t number = 0;
    QImage source; // shares the working picture's data (or its 32-bit conversion)
    const uchar* src = nullptr;
    qsizetype srcStride = 0;
    DeriveKind kind = DeriveKind::Copy;
    DeriveTables tables;
    std::vector<int> inSight;           // the workers take these first, then every chunk in order
    std::atomic<int> nextForWorkers{0}; // index into inSight, then past it into the chunks
    std::atomic<int> remaining{0};      // chunks this pass has not derived yet

    bool superseded() const { return board->current.load(std::memory_order_relaxed) != number; }

    // Takes the chunk for this pass unless this pass has it already; waits while
    // an older pass writes it. False when it is this pass's or a newer one's.
    bool claim(int chunk)
    {
        std::atomic<uint32_t>& word = board->state[chunk];
        uint32_t seen = word.load(std::memory_order_acquire);
        for (;;) {
            const uint32_t owner = seen >> 2;
            if (owner > number || (owner == number && (seen & 3) != Pending))
                return false;
            if (owner < number && (seen & 3) == Claimed) {
                word.wait(seen, std::memory_order_acquire);
                seen = word.load(std::memory_order_acquire);
                continue;
            }
            if (word.compare_exchange_weak(seen, Word(number, Claimed), std::memory_order_acquire))
                return true;
        }
    }
    // Derives count claimed chunks side by side in one row of chunks: their
    // rows are derived whole, which keeps the memory reads in long runs.
    void derive(int chunk, int count = 1)
    {
        const Board& b = *board;
        const int left = chunk % b.columns * ChunkWidth, first = chunk / b.columns * ChunkHeight;
        const int end = std::min(b.height, first + ChunkHeight);
        DeriveRows(kind, tables, src + 4 * left, srcStride, b.dst + 4 * left, b.dstStride,
                   std::min(count * ChunkWidth, b.width - left), first, end);
        for (int i = chunk; i < chunk + count; ++i) {
            board->state[i].store(Word(number, Done), std::memory_order_release);
            board->state[i].notify_all();
        }
        remaining.fetch_sub(count, std::memory_order_release);
    }
    // Derives what this pass has not derived among the chunks of columns
    // [left, right] and rows [top, bottom], then waits for those of them that
    // its workers are deriving. Only for the newest pass.
    void complete(int left, int top, int right, int bottom)
    {
        const int columns = board->columns;
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right;) {
                int count = 0;
                while (column + count <= right && claim(row * columns + column + count))
                    ++count;
                if (count > 0)
                    derive(row * columns + column, count);
                column += std::max(count, 1);
            }
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column) {
                std::atomic<uint32_t>& word = board->state[row * columns + column];
                for (uint32_t seen = word.load(std::memory_order_acquire); seen == Word(number, Claimed);
                     seen = word.load(std::memory_order_acquire))
                    word.wait(seen, std::memory_order_acquire);
            }
    }
    void work()
    {
        while (!superseded()) {
            const int next = nextForWorkers.fetch_add(1, std::memory_order_relaxed);
            const int sighted = int(inSight.size());
            if (next >= sighted + board->chunkCount)
                break;
            const int chunk = next < sighted ? inSight[size_t(next)] : next - sighted;
            if (claim(chunk))
                derive(chunk);
        }
    }
};

// Worker threads kept from pass to pass: a report wakes them instead of
// starting threads, which took some 80 microseconds a thread on a virtual
// machine (a tenth of a report in sight), and a new pass on the same buffer
// does not wait for them: they leave the old pass at its next chunk.
struct PartialDerive::Crew {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::shared_ptr<Pass> pass; // the pass to work on, or none
    uint64_t handedOut = 0;     // passes handed out so far
    int busy = 0;               // workers inside a pass
    bool quit = false;
    std::vector<std::jthread> threads; // last: they end before the rest goes

    explicit Crew(int count)
    {
        for (int i = 0; i < count; ++i) {
            try {
                threads.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break; // fewer workers; the calling thread and finish() derive the rest
            }
        }
    }
    ~Crew()
    {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        threads.clear(); // jthreads join
    }
    void run()
    {
        uint64_t seen = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quit || (pass && handedOut != seen); });
            if (quit)
                return;
            seen = handedOut;
            std::shared_ptr<Pass> mine = pass;
            ++busy;
            lock.unlock();
            mine->work();
            mine.reset();
            lock.lock();
            if (--busy == 0)
                idle.notify_all();
        }
    }
    void handOut(std::shared_ptr<Pass> next)
    {
        {
            const std::lock_guard lock(mutex);
            pass = std::move(next);
            ++handedOut;
        }
        wake.notify_all();
    }
    // Takes the pass back and waits for the workers to leave it: they stop at
    // their next chunk once the pass is superseded or done.
    void stop()
    {
        std::unique_lock lock(mutex);
        pass.reset();
        idle.wait(lock, [&] { return busy == 0; });
    }
};

PartialDerive::PartialDerive() = default;

PartialDerive::~PartialDerive()
{
    abandon();
}

void PartialDerive::HoldWorkers(bool hold)
{
    workersHeld.store(hold, std::memory_order_relaxed);
}

void PartialDerive::start(const QImage& work, QImage& out, int brightness, int contrast, int saturation,
                          const QRect& visible)
{
    m_workKey = work.cacheKey();
    m_brightness = brightness;
    m_contrast = contrast;
    m_saturation = saturation;
    m_shownKey = 0;
    if (work.isNull() || work.width() == 0 || work.height() == 0) {
        abandon();
        out = QImage();
        return;
    }
    auto pass = std::make_shared<Pass>();
    pass->source = work; // shares; also when work and out are the same object
    if (work.format() != QImage::Format_RGB32 && work.format() != QImage::Format_ARGB32) {
        pass->source = work.convertToFormat(QImage::Format_RGB32);
        if (pass->source.isNull())
            throw std::bad_alloc();
    }
    const int width = pass->source.width(), height = pass->source.height();
    const bool reuse = out.size() == pass->source.size() && out.format() == QImage::Format_RGB32 && out.isDetached();
    if (!reuse || !m_board || m_board->dst != out.bits())
        abandon(); // the old buffer may go: no worker may write it any more
    if (!reuse)
        out = takeSpare(pass->source.size());
    uchar* const dst = out.bits();
    if (!dst)
        throw std::bad_alloc();
    pass->src = pass->source.constBits();
    pass->srcStride = pass->source.bytesPerLine();

    brightness = std::clamp(brightness, -100, 100);
    contrast = std::clamp(contrast, -100, 100);
    saturation = std::clamp(saturation, -100, 100);
    pass->kind = ChooseDeriveKind(brightness, contrast, saturation);
    if (pass->kind != DeriveKind::Copy)
        BuildDeriveTables(pass->kind, BuildAdjustTables(brightness, contrast, saturation), pass->tables);

    if (int64_t(width) * height <= LargeJobPixels) {
        DeriveRows(pass->kind, pass->tables, pass->src, pass->srcStride, dst, out.bytesPerLine(), width, 0, height);
        return;
    }
    if (!m_board) {
        auto board = std::make_shared<Board>();
        board->dst = dst;
        board->dstStride = out.bytesPerLine();
        board->width = width;
        board->height = height;
        board->columns = (width + ChunkWidth - 1) / ChunkWidth;
        board->rows = (height + ChunkHeight - 1) / ChunkHeight;
        board->chunkCount = board->columns * board->rows;
        board->state = std::make_unique<std::atomic<uint32_t>[]>(size_t(board->chunkCount));
        for (int i = 0; i < board->chunkCount; ++i)
            board->state[i].store(Word(0, Done), std::memory_order_relaxed);
        m_board = std::move(board);
    }
    Board& board = *m_board;
    pass->board = m_board;
    pass->number = board.current.load(std::memory_order_relaxed) + 1;
    pass->remaining.store(board.chunkCount, std::memory_order_relaxed);
    // The workers take the chunks in sight first, alongside the calling thread.
    const QRect inside = visible & QRect(0, 0, width, height);
    if (!inside.isEmpty())
        for (int row = inside.top() / ChunkHeight; row <= inside.bottom() / ChunkHeight; ++row)
            for (int column = inside.left() / ChunkWidth; column <= inside.right() / ChunkWidth; ++column)
                pass->inSight.push_back(row * board.columns + column);
    // The calling thread derives the part in sight from its top; the workers start
    // at its bottom, so the two meet in the middle rather than split each other's rows.
    std::reverse(pass->inSight.begin(), pass->inSight.end());
    board.current.store(pass->number, std::memory_order_relaxed); // older workers stop at their next chunk
    m_pass = std::move(pass);
    startWorkers(); // they begin with the part in sight, beside this thread
    ensureDerived(visible);
}

void PartialDerive::makeCrew()
{
    if (m_crew)
        return;
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    m_crew = std::make_unique<Crew>(std::min(std::max(cores - 1, 1), MaxBands));
}

void PartialDerive::startWorkers()
{
    if (!m_pass || workersHeld.load(std::memory_order_relaxed))
        return;
    makeCrew();
    m_crew->handOut(m_pass);
}

void PartialDerive::stopWorkers()
{
    if (m_crew)
        m_crew->stop();
}

void PartialDerive::prepareBuffer(QSize size)
{
    if (m_spareMaker.joinable())
        m_spareMaker.join();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > LargeJobPixels)
        makeCrew(); // the first report does not start them either
    if (m_spare && m_spare->size() == size)
        return;
    m_spare.reset();
    // Small pictures are derived whole at once; and the spare must not squeeze the machine.
    if (pixels <= LargeJobPixels || AvailableMemory() < 2 * 4 * pixels)
        return;
    auto spare = std::make_shared<QImage>();
    try {
        m_spareMaker = std::jthread([spare, size] {
            try {
                QImage buffer = NewPicture(size.width(), size.height(), QImage::Format_RGB32);
                uchar* bits = buffer.bits();
                for (qsizetype at = 0; at < buffer.sizeInBytes(); at += 4096)
                    bits[at] = 0; // takes the page now
                *spare = std::move(buffer);
            } catch (const std::bad_alloc&) {
                // No spare: the first report makes its buffer itself.
            }
        });
        m_spare = std::move(spare);
    } catch (const std::system_error&) {
        // No thread to make it: the first report makes its buffer itself.
    }
}

QImage PartialDerive::takeSpare(QSize size)
{
    if (m_spareMaker.joinable())
        m_spareMaker.join();
    QImage spare = m_spare ? std::move(*m_spare) : QImage();
    m_spare.reset();
    if (spare.size() == size && spare.format() == QImage::Format_RGB32)
        return spare;
    return NewPicture(size.width(), size.height(), QImage::Format_RGB32);
}

void PartialDerive::ensureDerived(const QRect& area)
{
    if (!m_pass || area.isEmpty() || m_pass->remaining.load(std::memory_order_acquire) == 0)
        return;
    const QRect inside = area & QRect(0, 0, m_board->width, m_board->height);
    if (inside.isEmpty())
        return;
    m_pass->complete(inside.left() / ChunkWidth, inside.top() / ChunkHeight, inside.right() / ChunkWidth,
                     inside.bottom() / ChunkHeight);
}

void PartialDerive::finish()
{
    if (!m_pass)
        return;
    // The calling thread works from the bottom up while the workers go down.
    Pass& pass = *m_pass;
    for (int chunk = m_board->chunkCount - 1; chunk >= 0 && pass.remaining.load(std::memory_order_acquire) > 0; --chunk)
        if (pass.claim(chunk))
            pass.derive(chunk);
    pass.complete(0, 0, m_board->columns - 1, m_board->rows - 1);
    stopWorkers();
    m_pass.reset();
}

void PartialDerive::abandon()
{
    if (m_board)
        m_board->current.fetch_add(1, std::memory_order_relaxed); // every worker stops at its next chunk
    if (!complete())
        m_shownKey = 0; // the picture shown is not the derive any more
    stopWorkers();
    m_pass.reset();
    m_board.reset();
}

bool PartialDerive::complete() const
{
    return !m_pass || m_pass->remaining.load(std::memory_order_acquire) == 0;
}

bool PartialDerive::alreadyShows(const QImage& work, const QImage& shown, int brightness, int contrast,
                                 int saturation) const
{
    return m_shownKey != 0 && shown.cacheKey() == m_shownKey && work.cacheKey() == m_workKey
           && brightness == m_brightness && contrast == m_contrast && saturation == m_saturation;
}

} // namespace adjust
