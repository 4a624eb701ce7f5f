#pragma once
// Writes what cameras write: a photo whose multi-picture index (an APP2 "MPF"
// segment right after the start of the file) lists previews appended after it.
#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <vector>

namespace multipicturefix {

struct Preview {
    QByteArray jpeg;
    uint32_t attributes = 0x00010002; // the full-HD sized large preview
    int64_t offsetError = 0;          // added to the stated offset, to state it wrongly
    int64_t sizeError = 0;            // added to the stated size
};

inline void put16(QByteArray& out, uint16_t v, bool big)
{
    char b[2];
    big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
    out.append(b, 2);
}
inline void put32(QByteArray& out, uint32_t v, bool big)
{
    char b[4];
    big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
    out.append(b, 4);
}

// The index of entries (attributes, size, offset), in either byte order, as the
// APP2 payload after its length: "MPF\0", byte order, directory, entries.
inline QByteArray IndexPayload(const std::vector<std::array<uint32_t, 3>>& entries, bool big)
{
    QByteArray p("MPF\0", 4);
    p.append(big ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
    put32(p, 8, big); // the directory right after the header
    put16(p, 3, big);
    const uint32_t entriesAt = 8 + 2 + 3 * 12 + 4;
    put16(p, 0xB000, big), put16(p, 7, big), put32(p, 4, big), p.append("0100", 4);
    put16(p, 0xB001, big), put16(p, 4, big), put32(p, 1, big), put32(p, uint32_t(entries.size()), big);
    put16(p, 0xB002, big), put16(p, 7, big), put32(p, uint32_t(16 * entries.size()), big), put32(p, entriesAt, big);
    put32(p, 0, big); // no next directory
    for (const auto& [attributes, size, offset] : entries) {
        put32(p, attributes, big), put32(p, size, big), put32(p, offset, big);
        put16(p, 0, big), put16(p, 0, big);
    }
    return p;
}

// photo: a JPEG file's bytes. The index goes right after its start marker.
inline QByteArray WithPreviews(const QByteArray& photo, const std::vector<Preview>& previews, bool big = false)
{
    const int indexAt = 2 + 4 + 4; // start marker, APP2 marker and length, "MPF\0"
    const int payloadBytes = int(IndexPayload({}, big).size() + 16 * (previews.size() + 1));
    const uint32_t mainBytes = uint32_t(photo.size() + 4 + payloadBytes);
    std::vector<std::array<uint32_t, 3>> entries{{0x20030000u, mainBytes, 0}};
    uint32_t at = mainBytes;
    for (const Preview& p : previews) {
        entries.push_back({p.attributes, uint32_t(int64_t(p.jpeg.size()) + p.sizeError),
                           uint32_t(int64_t(at) - indexAt + p.offsetError)});
        at += uint32_t(p.jpeg.size());
    }
    const QByteArray payload = IndexPayload(entries, big);
    QByteArray file = photo.left(2);
    file.append("\xFF\xE2", 2);
    put16(file, uint16_t(payload.size() + 2), true);
    file.append(payload);
    file.append(photo.mid(2));
    for (const Preview& p : previews)
        file.append(p.jpeg);
    return file;
}

} // namespace multipicturefix
