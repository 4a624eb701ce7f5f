#include "adjust/ParallelBands.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace adjust {

namespace {
std::atomic<int> bandLimit{0};
constexpr int SlicesPerBand = 8;
}

void LimitBands(int limit)
{
    bandLimit.store(std::max(limit, 0), std::memory_order_relaxed);
}

void ForEachBand(int rowCount, int64_t pixelCount, const std::function<void(int, int)>& work)
{
    if (rowCount <= 0)
        return;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int limit = bandLimit.load(std::memory_order_relaxed);
    const int bands =
        pixelCount > LargeJobPixels ? std::min({cores, MaxBands, rowCount, limit > 0 ? limit : MaxBands}) : 1;
    if (bands < 2) {
        work(0, rowCount);
        return;
    }
    // Each thread takes the next of several slices a band until none is left:
    // where a core is shared with other work (a virtual machine's above all),
    // the others take over its part instead of waiting for it.
    const int slices = std::min(rowCount, bands * SlicesPerBand);
    std::atomic<int> next{0};
    const auto takeSlices = [&] {
        for (int slice = next.fetch_add(1, std::memory_order_relaxed); slice < slices;
             slice = next.fetch_add(1, std::memory_order_relaxed))
            work(int(int64_t(rowCount) * slice / slices), int(int64_t(rowCount) * (slice + 1) / slices));
    };
    // jthreads join when they go out of scope. The calling thread takes slices
    // too, so the job completes also when no helper could be started.
    std::vector<std::jthread> helpers;
    helpers.reserve(bands - 1);
    for (int band = 1; band < bands; ++band) {
        try {
            helpers.emplace_back(takeSlices);
        } catch (const std::system_error&) {
            break;
        }
    }
    takeSlices();
}

} // namespace adjust
