#pragma once
// The DC term of every block of a baseline JPEG, read straight from its
// Huffman-coded data without libjpeg: the photo at an eighth of its size for the
// cost of walking the codes once, the rest of each block skipped unread.
//
// The codes can be walked by two threads at once: the second starts in the middle
// of the data at a guessed block, and its blocks are taken from where the first
// thread, arriving there, finds itself at the same bit and the same block of the
// unit (Huffman codes fall back into step within a few blocks). Every pixel is
// that of the walk by one thread; where they never meet, the first walks on alone.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace jpegcodes {
struct Source; // JpegCodes.h
}

namespace dcscan {

// One colour plane: its blocks' DC terms turned into the samples libjpeg's
// eighth-scale decode gives each block (the block's mean, rounded and clamped).
struct Plane {
    int h = 1, v = 1;               // sampling factors
    int blocksWide = 0, blocksHigh = 0; // blocks coded, the last unit's padding included
    std::vector<uint8_t> samples;   // blocksWide * blocksHigh, row by row
};

// Where the coded data of a row of units begins: what a decode of the rows from
// there on needs (see JpegTail.h).
struct RowStart {
    int row = 0;        // of units
    int64_t offset = 0; // the byte that holds its first bit
    int bit = 0;        // that bit, 0 for the byte's highest
    std::array<int, 3> predictor{}; // by component: what its first DC terms are coded against
    // The first bit after the last unit's codes: the padding to the byte's end follows.
    int64_t endOffset = 0;
    int endBit = 0;
};

struct Planes {
    int width = 0, height = 0; // the picture's pixels
    std::vector<Plane> planes; // one (grey) or three (Y, Cb, Cr)
    // The row of units whose data begins nearest the middle of the data, not the first
    // or the last; none when the data has restart markers or under four rows.
    std::optional<RowStart> middleRow;
    bool walksMet = false; // the blocks after the middle came from the second walk
};

enum class Walk { OneThread, TwoThreads };

// Null when the file is not a one-scan, Huffman-coded JPEG of 8-bit samples with one
// or three components, the first sampled at most 2 x 2 and the others 1 x 1; when
// its data is damaged anywhere (the whole decode then says how); when reading
// fails; or when stop turns true (looked at every row of units).
std::optional<Planes> Scan(const jpegcodes::Source& source, Walk walk = Walk::TwoThreads,
                           const std::atomic<bool>* stop = nullptr);

} // namespace dcscan
