// A JPEG's codes walked for their DC terms, from any file: one walk and two walks
// that meet in the middle read the same planes, or both read none; the rows from
// the middle row on (the walk's, and the one the restart markers alone give), cut
// into a JPEG of their own, come out in bounded bytes.
#include "FuzzCheck.h"

#include "platform/DcScan.h"
#include "platform/JpegCodes.h"
#include "platform/JpegTail.h"
#include "platform/RestartRows.h"

#include <cstddef>
#include <cstdint>

namespace {

void ReadTail(const jpegcodes::Source& source, const dcscan::RowStart& row, size_t size)
{
    const std::unique_ptr<JpegTail> tail = JpegTail::Make(source, row);
    if (!tail)
        return;
    FUZZ_CHECK(tail->height() > 0 && tail->rowsAbove() > 0, "rows on both sides of the cut");
    unsigned char chunk[4096];
    int64_t total = 0;
    for (int64_t got; (got = tail->Read(chunk, sizeof chunk)) > 0;)
        total += got;
    FUZZ_CHECK(total <= 2 * int64_t(size) + 64, "the tail no more than the file stuffed twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const jpegcodes::Source source = jpegcodes::MemorySource(data, int64_t(size));
    if (const std::optional<dcscan::RowStart> row = RestartRowNearMiddle(source))
        ReadTail(source, *row, size);
    const std::optional<dcscan::Planes> one = dcscan::Scan(source, dcscan::Walk::OneThread);
    const std::optional<dcscan::Planes> two = dcscan::Scan(source, dcscan::Walk::TwoThreads);
    FUZZ_CHECK(one.has_value() == two.has_value(), "both walks read the file, or neither");
    if (!one)
        return 0;
    FUZZ_CHECK(one->planes.size() == two->planes.size(), "the same planes");
    for (size_t c = 0; c < one->planes.size(); ++c) {
        const dcscan::Plane& plane = one->planes[c];
        FUZZ_CHECK(plane.samples.size() == size_t(plane.blocksWide) * size_t(plane.blocksHigh), "a whole plane");
        FUZZ_CHECK(plane.samples == two->planes[c].samples, "two walks read what one reads");
    }
    if (one->middleRow)
        ReadTail(source, *one->middleRow, size);
    return 0;
}
