// Photoshop's resources (the APP13 segments that also carry IPTC) are copied as
// read, except the preview pictures: they would go on showing the picture as it
// was opened, turned or cropped since. A long resource list may run on over
// several segments, so the list is read as one and cut up again when it changed.
#include "platform/MetadataBlocks.h"

#include <algorithm>
#include <vector>

namespace metadata {

namespace {

constexpr qsizetype NameSize = qsizetype(sizeof PhotoshopName);
constexpr int OldPreview = 1033; // Photoshop 4's thumbnail
constexpr int Preview = 1036;    // the thumbnail of Photoshop 5 and later

struct Resource {
    qsizetype from, to; // in the joined list, padding included
    int id;
};

// The resources of the joined list; nothing when it does not read as one.
std::optional<std::vector<Resource>> resourcesOf(const QByteArray& list)
{
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(list[i])); };
    std::vector<Resource> out;
    qsizetype at = 0;
    while (at < list.size()) {
        if (list.size() - at < 12) { // too short for a resource: only padding may follow
            for (qsizetype i = at; i < list.size(); ++i)
                if (byte(i) != 0)
                    return std::nullopt;
            break;
        }
        const QByteArray signature = list.mid(at, 4);
        if (signature != "8BIM" && signature != "PHUT" && signature != "AgHg" && signature != "DCSR")
            return std::nullopt;
        const int id = byte(at + 4) << 8 | byte(at + 5);
        const qsizetype nameBytes = (1 + byte(at + 6) + 1) & ~qsizetype(1); // a Pascal string padded to even
        const qsizetype sizeAt = at + 6 + nameBytes;
        if (sizeAt + 4 > list.size())
            return std::nullopt;
        const qsizetype size = qsizetype(quint32(byte(sizeAt)) << 24 | quint32(byte(sizeAt + 1)) << 16
                                         | quint32(byte(sizeAt + 2)) << 8 | quint32(byte(sizeAt + 3)));
        const qsizetype end = sizeAt + 4 + size;
        if (end > list.size())
            return std::nullopt;
        const qsizetype next = std::min(end + (size & 1), list.size());
        out.push_back({at, next, id});
        at = next;
    }
    return out;
}

} // namespace

QList<QByteArray> WithoutPhotoshopPreviews(const QList<QByteArray>& segments)
{
    QByteArray list;
    for (const QByteArray& s : segments)
        list.append(s.mid(NameSize));
    const std::optional<std::vector<Resource>> resources = resourcesOf(list);
    if (!resources)
        return segments;
    const auto isPreview = [](const Resource& r) { return r.id == OldPreview || r.id == Preview; };
    if (std::none_of(resources->begin(), resources->end(), isPreview))
        return segments;
    QByteArray kept;
    for (const Resource& r : *resources)
        if (!isPreview(r))
            kept.append(list.mid(r.from, r.to - r.from));

    QList<QByteArray> out;
    constexpr qsizetype Room = MaxPayload - NameSize;
    for (qsizetype at = 0; at < kept.size(); at += Room)
        out.append(QByteArray(PhotoshopName, NameSize) + kept.mid(at, Room));
    return out;
}

} // namespace metadata
