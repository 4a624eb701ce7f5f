#include "adjust/PartialDerive.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/DeriveKernels.h"
#include "adjust/ParallelBands.h"
#include "platform/PictureMemory.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>

namespace adjust {

namespace {
std::atomic<bool> workersHeld{false};

enum ChunkState : uint8_t { Pending, Claimed, Done };
} // namespace

struct PartialDerive::Pass {
    QImage source; // shares the working picture's data (or its 32-bit conversion)
    const uchar* src = nullptr;
    qsizetype srcStride = 0;
    uchar* dst = nullptr;
    qsizetype dstStride = 0;
    int width = 0, height = 0;
    DeriveKind kind = DeriveKind::Copy;
    DeriveTables tables;
    int chunkRows = 1, chunkCount = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> state;
    std::atomic<int> nextForWorkers{0};
    std::atomic<int> remaining{0};
    std::atomic<bool> stop{false};

    bool claim(int chunk)
    {
        uint8_t expected = Pending;
        return state[chunk].compare_exchange_strong(expected, Claimed, std::memory_order_acquire);
    }
    void derive(int chunk)
    {
        const int first = chunk * chunkRows, end = std::min(height, first + chunkRows);
        DeriveRows(kind, tables, src, srcStride, dst, dstStride, width, first, end);
        state[chunk].store(Done, std::memory_order_release);
        state[chunk].notify_all();
        remaining.fetch_sub(1, std::memory_order_release);
    }
    // Claims and derives what is still pending in [first, end], then waits for
    // the chunks of that range that others are deriving.
    void complete(int first, int end)
    {
        for (int chunk = first; chunk <= end; ++chunk)
            if (state[chunk].load(std::memory_order_acquire) == Pending && claim(chunk))
                derive(chunk);
        for (int chunk = first; chunk <= end; ++chunk)
            state[chunk].wait(Claimed, std::memory_order_acquire);
    }
    void work()
    {
        while (!stop.load(std::memory_order_relaxed)) {
            const int chunk = nextForWorkers.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunkCount)
                return;
            if (claim(chunk))
                derive(chunk);
        }
    }
};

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
    abandon();
    m_workKey = work.cacheKey();
    m_brightness = brightness;
    m_contrast = contrast;
    m_saturation = saturation;
    m_shownKey = 0;
    if (work.isNull() || work.width() == 0 || work.height() == 0) {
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
    pass->width = pass->source.width();
    pass->height = pass->source.height();
    if (out.size() != pass->source.size() || out.format() != QImage::Format_RGB32 || !out.isDetached())
        out = NewPicture(pass->width, pass->height, QImage::Format_RGB32);
    pass->dst = out.bits();
    if (!pass->dst)
        throw std::bad_alloc();
    pass->dstStride = out.bytesPerLine();
    pass->src = pass->source.constBits();
    pass->srcStride = pass->source.bytesPerLine();

    brightness = std::clamp(brightness, -100, 100);
    contrast = std::clamp(contrast, -100, 100);
    saturation = std::clamp(saturation, -100, 100);
    pass->kind = ChooseDeriveKind(brightness, contrast, saturation);
    if (pass->kind != DeriveKind::Copy)
        BuildDeriveTables(BuildAdjustTables(brightness, contrast, saturation), AdjustFactor(saturation), pass->tables);

    const int64_t pixels = int64_t(pass->width) * pass->height;
    if (pixels <= LargeJobPixels) {
        DeriveRows(pass->kind, pass->tables, pass->src, pass->srcStride, pass->dst, pass->dstStride, pass->width, 0,
                   pass->height);
        return;
    }
    pass->chunkRows = int(std::max<int64_t>(1, ChunkPixels / pass->width));
    pass->chunkCount = (pass->height + pass->chunkRows - 1) / pass->chunkRows;
    pass->state = std::make_unique<std::atomic<uint8_t>[]>(size_t(pass->chunkCount));
    for (int i = 0; i < pass->chunkCount; ++i)
        pass->state[i].store(Pending, std::memory_order_relaxed);
    pass->remaining.store(pass->chunkCount, std::memory_order_relaxed);
    m_pass = std::move(pass);
    ensureDerived(visible);
    startWorkers();
}

void PartialDerive::startWorkers()
{
    if (!m_pass || workersHeld.load(std::memory_order_relaxed) || !m_workers.empty())
        return;
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    for (int i = 0; i < std::min(cores, MaxBands); ++i) {
        try {
            m_workers.emplace_back([pass = m_pass] { pass->work(); });
        } catch (const std::system_error&) {
            break; // the rows are derived on demand or by finish()
        }
    }
}

void PartialDerive::joinWorkers()
{
    m_workers.clear(); // jthreads join
}

void PartialDerive::ensureDerived(const QRect& area)
{
    if (!m_pass || area.isEmpty() || m_pass->remaining.load(std::memory_order_acquire) == 0)
        return;
    const int top = std::max(area.top(), 0), bottom = std::min(area.bottom(), m_pass->height - 1);
    if (top > bottom || area.right() < 0 || area.left() >= m_pass->width)
        return;
    m_pass->complete(top / m_pass->chunkRows, bottom / m_pass->chunkRows);
}

void PartialDerive::finish()
{
    if (!m_pass)
        return;
    // The calling thread works from the bottom up while the workers go down.
    Pass& pass = *m_pass;
    for (int chunk = pass.chunkCount - 1; chunk >= 0 && pass.remaining.load(std::memory_order_acquire) > 0; --chunk)
        if (pass.state[chunk].load(std::memory_order_acquire) == Pending && pass.claim(chunk))
            pass.derive(chunk);
    pass.complete(0, pass.chunkCount - 1);
    joinWorkers();
    m_pass.reset();
}

void PartialDerive::abandon()
{
    if (m_pass) {
        m_pass->stop.store(true, std::memory_order_relaxed);
        if (!complete())
            m_shownKey = 0; // the picture shown is not the derive any more
    }
    joinWorkers();
    m_pass.reset();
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
