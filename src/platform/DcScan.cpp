#include "platform/DcScan.h"

#include "platform/JpegCodes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>

namespace dcscan {

using namespace jpegcodes;

namespace {

// ---- Walking the blocks ----

// Where a walk started in the middle stood at the start of one of its first blocks.
struct Checkpoint {
    int64_t place; // bits from its start
    int64_t block; // blocks from its start
    std::array<int32_t, 3> predictor;
};

// What the walk from the middle shares with the first walk while both run.
struct Meeting {
    static constexpr size_t MaxCheckpoints = 1 << 14;
    std::vector<Checkpoint> checkpoints; // MaxCheckpoints of them once a second walk starts
    std::atomic<size_t> published{0};
    std::atomic<bool> recordingDone{false};
    std::atomic<bool> notNeeded{false};
};

struct SecondWalk {
    std::vector<int16_t> dc; // its blocks' DC terms, in its own order
    int64_t blocks = 0;      // blocks of whole units walked
    // Where its last units ended, unit by unit round: the data's end is among them.
    static constexpr int64_t Ends = 64;
    std::array<int64_t, Ends> endOf{};
};

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

void WalkFromMiddle(const Source& source, const Head& head, const Layout& layout, int64_t start, Meeting& meeting,
                    SecondWalk& walk, const std::atomic<bool>* stop)
{
    Bits bits(source, start);
    int restartNumber = 0;
    if (head.restartInterval > 0) {
        const int number = bits.SkipToRestart();
        if (number < 0) {
            meeting.recordingDone = true;
            return;
        }
        restartNumber = number + 1;
    }
    const int64_t capacity = layout.units() * layout.slots;
    walk.dc.resize(size_t(capacity));
    std::array<int32_t, 3> predictor{};
    size_t recorded = 0;
    int64_t unit = 0;
    for (;; ++unit) {
        if ((unit + 1) * layout.slots > capacity || meeting.notNeeded.load(std::memory_order_relaxed))
            break;
        if (unit % layout.unitsWide == 0 && Stopped(stop))
            break;
        if (head.restartInterval > 0 && unit > 0 && unit % head.restartInterval == 0) {
            if (!bits.Restart(restartNumber++))
                break;
            predictor = {};
        }
        bool good = true;
        for (int k = 0; k < layout.slots && good; ++k) {
            if (recorded < Meeting::MaxCheckpoints) {
                meeting.checkpoints[recorded++] = {bits.Place(), unit * layout.slots + k, predictor};
                if (recorded % 64 == 0)
                    meeting.published.store(recorded, std::memory_order_release);
            }
            int diff = 0;
            good = Block(bits, *layout.dc[size_t(k)], *layout.ac[size_t(k)], diff);
            const int c = layout.slotComponent[size_t(k)];
            predictor[size_t(c)] += diff;
            walk.dc[size_t(unit * layout.slots + k)] = int16_t(predictor[size_t(c)]);
        }
        if (!good || bits.ReadPastData())
            break;
        walk.endOf[size_t(unit % SecondWalk::Ends)] = bits.Place();
        if (recorded >= Meeting::MaxCheckpoints && !meeting.recordingDone) {
            meeting.published.store(recorded, std::memory_order_release);
            meeting.recordingDone = true;
        }
    }
    walk.blocks = unit * layout.slots;
    meeting.published.store(recorded, std::memory_order_release);
    meeting.recordingDone = true;
}

// The sample libjpeg's eighth-scale decode gives a block of this DC term: the
// block's mean by its table of limits, which wraps far outside the samples' range.
inline uint8_t EighthSample(int dc, int quant)
{
    const int value = ((dc * quant + 4) >> 3) & 1023;
    if (value < 128)
        return uint8_t(value + 128);
    if (value < 512)
        return 255;
    if (value < 896)
        return 0;
    return uint8_t(value - 896);
}

// Puts each block's sample, dc in the scan's order, where it stands in its plane.
void PlaceBlocks(const Head& head, const Layout& layout, const std::vector<int16_t>& dc, Planes& planes)
{
    for (const Component& c : head.components) {
        Plane plane;
        plane.h = c.h;
        plane.v = c.v;
        plane.blocksWide = int(layout.unitsWide) * c.h;
        plane.blocksHigh = int(layout.unitsHigh) * c.v;
        plane.samples.resize(size_t(plane.blocksWide) * size_t(plane.blocksHigh));
        planes.planes.push_back(std::move(plane));
    }
    // Where each block of a unit goes in its plane.
    std::array<int, 10> dx{}, dy{};
    for (int k = 0, start = 0; k < layout.slots; ++k) {
        if (k > 0 && layout.slotComponent[size_t(k)] != layout.slotComponent[size_t(k - 1)])
            start = k;
        const Component& c = head.components[size_t(layout.slotComponent[size_t(k)])];
        dx[size_t(k)] = (k - start) % c.h;
        dy[size_t(k)] = (k - start) / c.h;
    }
    for (int64_t u = 0; u < layout.units(); ++u) {
        const int64_t ux = u % layout.unitsWide, uy = u / layout.unitsWide;
        for (int k = 0; k < layout.slots; ++k) {
            const int index = layout.slotComponent[size_t(k)];
            const Component& c = head.components[size_t(index)];
            Plane& plane = planes.planes[size_t(index)];
            const int64_t x = ux * c.h + dx[size_t(k)], y = uy * c.v + dy[size_t(k)];
            plane.samples[size_t(y * plane.blocksWide + x)] =
                EighthSample(dc[size_t(u * layout.slots + k)], head.quant[size_t(c.quant)][0]);
        }
    }
}

} // namespace

std::optional<Planes> Scan(const Source& source, Walk walkKind, const std::atomic<bool>* stop)
{
    Head head;
    if (!ReadHead(source, head))
        return std::nullopt;

    const Layout layout = LayoutOf(head);
    const int64_t totalBlocks = layout.units() * layout.slots;

    // The file's end bounds the data: a walk from the middle starts halfway there.
    std::vector<int16_t> dc(static_cast<size_t>(totalBlocks));
    Meeting meeting;
    SecondWalk second;
    int64_t middle = head.dataStart + (source.size - head.dataStart) / 2;
    // Not the byte after a 0xFF: both walks must see every byte from the middle on alike.
    for (unsigned char before = 0; middle < source.size && source.read(middle - 1, &before, 1) == 1 && before == 0xFF;)
        ++middle;
    const bool twoWalks = walkKind == Walk::TwoThreads && source.size - head.dataStart > 4096;
    std::thread helper;
    if (twoWalks) {
        meeting.checkpoints.resize(Meeting::MaxCheckpoints);
        helper = std::thread([&] { WalkFromMiddle(source, head, layout, middle, meeting, second, stop); });
    }
    struct Joiner {
        std::thread& thread;
        std::atomic<bool>& notNeeded;
        ~Joiner()
        {
            if (thread.joinable()) {
                notNeeded = true;
                thread.join();
            }
        }
    } joiner{helper, meeting.notNeeded};

    Bits bits(source, head.dataStart);
    bool seeking = twoWalks;
    if (seeking)
        bits.MarkAt(middle);
    size_t seen = 0; // checkpoints passed
    std::array<int32_t, 3> predictor{};
    int restartNumber = 0;
    int64_t met = -1; // the first block taken from the walk from the middle
    const Checkpoint* meetingPoint = nullptr;
    // Where this walk found each row of units to begin: data bits from the start.
    struct Row {
        int64_t place;
        std::array<int32_t, 3> predictor;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(layout.unitsHigh));
    for (int64_t unit = 0; unit < layout.units() && met < 0; ++unit) {
        if (unit % layout.unitsWide == 0 && Stopped(stop))
            return std::nullopt;
        if (head.restartInterval > 0 && unit > 0 && unit % head.restartInterval == 0) {
            if (!bits.Restart(restartNumber++))
                return std::nullopt;
            predictor = {};
        }
        if (unit % layout.unitsWide == 0)
            rows.push_back({bits.Place(), predictor});
        for (int k = 0; k < layout.slots; ++k) {
            if (seeking && bits.Marked()) {
                // Past the middle: is the other walk at this very bit, at this block of the unit?
                const int64_t place = bits.PlaceFromMark();
                for (;;) {
                    const size_t published = meeting.published.load(std::memory_order_acquire);
                    while (seen < published && meeting.checkpoints[seen].place < place)
                        ++seen;
                    if (seen < published || meeting.recordingDone.load(std::memory_order_acquire))
                        break;
                    std::this_thread::yield();
                }
                const size_t published = meeting.published.load(std::memory_order_acquire);
                if (seen < published && meeting.checkpoints[seen].place == place
                    && meeting.checkpoints[seen].block % layout.slots == k) {
                    met = unit * layout.slots + k;
                    meetingPoint = &meeting.checkpoints[seen];
                    break;
                }
                if (seen >= published && meeting.recordingDone.load(std::memory_order_acquire)) {
                    seeking = false; // they never met: this walk goes on alone
                    meeting.notNeeded = true;
                }
            }
            int diff = 0;
            if (!Block(bits, *layout.dc[size_t(k)], *layout.ac[size_t(k)], diff))
                return std::nullopt;
            const int c = layout.slotComponent[size_t(k)];
            predictor[size_t(c)] += diff;
            dc[size_t(unit * layout.slots + k)] = int16_t(predictor[size_t(c)]);
        }
    }
    if (met < 0 && (bits.ReadPastData() || bits.Failed()))
        return std::nullopt;
    // Where the data ends, in data bits from an offset: after the last unit.
    int64_t endFrom = head.dataStart, endPlace = bits.Place();
    if (helper.joinable()) {
        if (met < 0)
            meeting.notNeeded = true;
        helper.join();
    }
    if (Stopped(stop))
        return std::nullopt;
    if (met >= 0) {
        // The rest is the other walk's, its DC terms moved by what it had guessed.
        const int64_t from = meetingPoint->block;
        if (second.blocks - from < totalBlocks - met)
            return std::nullopt; // it ended early: the data is damaged there
        std::array<int32_t, 3> shift{};
        for (size_t c = 0; c < 3; ++c)
            shift[c] = predictor[c] - meetingPoint->predictor[c];
        for (int64_t b = met; b < totalBlocks; ++b) {
            const int c = layout.slotComponent[size_t(b % layout.slots)];
            dc[size_t(b)] = int16_t(second.dc[size_t(b - met + from)] + shift[size_t(c)]);
        }
        const int64_t lastUnit = (totalBlocks - met + from) / layout.slots - 1;
        endFrom = middle;
        endPlace = second.blocks / layout.slots - lastUnit <= SecondWalk::Ends
                     ? second.endOf[size_t(lastUnit % SecondWalk::Ends)]
                     : -1;
    }

    Planes planes;
    planes.width = head.width;
    planes.height = head.height;
    planes.walksMet = met >= 0;
    if (layout.unitsHigh >= 4) {
        // Of the rows this walk began, not the first nor the last of the picture;
        // with restart markers, only those that begin an interval.
        const auto cuttable = [&](int r) {
            return head.restartInterval == 0 || int64_t(r) * layout.unitsWide % head.restartInterval == 0;
        };
        const int64_t middleBits = 8 * (middle - head.dataStart);
        const int last = std::min(int(rows.size()) - 1, int(layout.unitsHigh) - 2);
        int best = last + 1;
        for (int r = 1; r <= last; ++r)
            if (cuttable(r)
                && (best > last
                    || std::abs(rows[size_t(r)].place - middleBits) < std::abs(rows[size_t(best)].place - middleBits)))
                best = r;
        RowStart start;
        start.row = best;
        if (best <= last && endPlace >= 0
            && LocateBit(source, head.dataStart, rows[size_t(best)].place, start.offset, start.bit)
            && LocateBit(source, endFrom, endPlace, start.endOffset, start.endBit)) {
            for (size_t c = 0; c < 3; ++c)
                start.predictor[c] = rows[size_t(best)].predictor[c];
            planes.middleRow = start;
        }
    }
    PlaceBlocks(head, layout, dc, planes);
    return planes;
}

} // namespace dcscan
