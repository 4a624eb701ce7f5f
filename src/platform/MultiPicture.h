#pragma once
// The index of the pictures a camera stores in one JPEG file beside the photo
// (the multi-picture APP2 segment, "MPF"): which pictures there are and where.
// Cameras put a large preview of the photo there, a screenful or so, which a
// quick look can show at once.
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace multipicture {

struct Entry {
    uint32_t attributes = 0; // flags in the high byte, the picture's kind below
    uint32_t size = 0;       // bytes
    // From the start of the index (the byte order mark after "MPF\0"), which is
    // where the file's own offsets count from; 0 for the photo itself.
    uint32_t offset = 0;
    bool isLargePreview() const;
};

// The entries of the segment's index; none when payload (the APP2 segment's
// bytes after its length) is not such an index or breaks its own bounds.
std::vector<Entry> Entries(const QByteArray& payload);

// Bytes of the segment payload before the index starts ("MPF\0").
constexpr int IndexStart = 4;

} // namespace multipicture
