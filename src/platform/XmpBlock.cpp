// XMP that outgrows one JPEG segment goes on in extended XMP, the way photo
// programs read it: the main packet names the rest by a GUID (the MD5 of its
// serialization), and the rest follows in segments that state its full length
// and their offset in it. Whole top-level properties move, largest first, so a
// structure or a list is never cut in two.
#include "platform/MetadataBlocks.h"

#include <QCryptographicHash>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace metadata {

namespace {

constexpr char ExtendedNote[] = "Xmp.xmpNote.HasExtendedXMP";
constexpr qsizetype GuidSize = 32;
constexpr qsizetype MainRoom = MaxPayload - qsizetype(sizeof XmpName);
constexpr qsizetype ExtensionHeader = qsizetype(sizeof XmpExtensionName) + GuidSize + 8; // name, GUID, length, offset
constexpr qsizetype ExtensionRoom = MaxPayload - ExtensionHeader;

quint32 bigEndian32(const QByteArray& b, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(static_cast<unsigned char>(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

void appendBigEndian32(QByteArray& out, quint32 value)
{
    for (int shift : {24, 16, 8, 0})
        out.append(char((value >> shift) & 0xFF));
}

std::optional<std::string> serialized(const Exiv2::XmpData& xmp, uint16_t flags, uint32_t padding)
{
    std::string out;
    if (Exiv2::XmpParser::encode(out, xmp, flags, padding) != 0)
        return std::nullopt;
    return out;
}

// The top-level property an entry belongs to: "Xmp.dc.subject" for itself and
// for "Xmp.iptcExt.LocationCreated[1]/Iptc4xmpExt:City" its structure's name.
std::string topLevelOf(const Exiv2::Xmpdatum& d)
{
    const std::string key = d.key();
    return key.substr(0, key.find_first_of("[/"));
}

QList<QByteArray> extensionSegments(const QByteArray& serialization, const QByteArray& guid)
{
    QList<QByteArray> out;
    for (qsizetype offset = 0; offset < serialization.size(); offset += ExtensionRoom) {
        QByteArray s(XmpExtensionName, sizeof XmpExtensionName);
        s.append(guid);
        appendBigEndian32(s, quint32(serialization.size()));
        appendBigEndian32(s, quint32(offset));
        s.append(serialization.mid(offset, ExtensionRoom));
        out.append(s);
    }
    return out;
}

bool namesGuid(const QByteArray& segment, const QByteArray& guid)
{
    return segment.size() >= ExtensionHeader && segment.mid(qsizetype(sizeof XmpExtensionName), GuidSize) == guid;
}

// Takes the note of extended XMP out of main and, when the extended XMP it names
// can be read, adds its properties that main lacks; returns the GUID folded in.
std::optional<QByteArray> foldExtended(Exiv2::XmpData& main, const QList<QByteArray>& extensions)
{
    const auto note = main.findKey(Exiv2::XmpKey(ExtendedNote));
    if (note == main.end())
        return std::nullopt;
    const QByteArray guid = QByteArray::fromStdString(note->toString());
    main.erase(note);
    Exiv2::XmpData extended;
    const QByteArray joined = JoinedExtendedXmp(extensions, guid);
    if (joined.isEmpty() || Exiv2::XmpParser::decode(extended, joined.toStdString()) != 0)
        return std::nullopt;
    std::map<std::string, bool> inMain;
    for (const Exiv2::Xmpdatum& d : main)
        inMain[topLevelOf(d)] = true;
    for (const Exiv2::Xmpdatum& d : extended)
        if (!inMain.count(topLevelOf(d)))
            main.add(d);
    return guid;
}

} // namespace

QByteArray JoinedExtendedXmp(const QList<QByteArray>& segments, const QByteArray& guid)
{
    if (guid.size() != GuidSize)
        return {};
    struct Part {
        quint32 offset;
        QByteArray data;
    };
    std::vector<Part> parts;
    std::optional<quint32> length;
    for (const QByteArray& s : segments) {
        if (!namesGuid(s, guid))
            continue;
        const quint32 full = bigEndian32(s, ExtensionHeader - 8);
        if (length && *length != full)
            return {};
        length = full;
        parts.push_back({bigEndian32(s, ExtensionHeader - 4), s.mid(ExtensionHeader)});
    }
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.offset < b.offset; });
    QByteArray joined;
    for (const Part& p : parts) {
        if (p.offset != quint32(joined.size()))
            return {};
        joined.append(p.data);
    }
    return length && quint32(joined.size()) == *length ? joined : QByteArray();
}

std::optional<XmpSegments> FittedXmp(const Exiv2::XmpData& xmp, const QList<QByteArray>& extensions)
{
    constexpr uint16_t Compact = Exiv2::XmpParser::useCompactFormat;
    // The toolkit's padding (about 2 KB) lets other programs edit in place; it goes first.
    for (uint32_t padding : {0u, 1u})
        if (const std::optional<std::string> packet = serialized(xmp, Compact, padding);
            packet && qsizetype(packet->size()) <= MainRoom)
            return XmpSegments{QByteArray::fromStdString(*packet), extensions};

    // All of it, with the extended XMP the packet already named, to be split anew.
    Exiv2::XmpData main = xmp;
    QList<QByteArray> kept = extensions;
    if (const std::optional<QByteArray> guid = foldExtended(main, extensions))
        kept.removeIf([&](const QByteArray& s) { return namesGuid(s, *guid); }); // written anew below

    // Estimated bytes of each top-level property, largest first.
    std::map<std::string, qsizetype> sizes;
    for (const Exiv2::Xmpdatum& d : main)
        sizes[topLevelOf(d)] += qsizetype(d.key().size() + d.size()) + 40;
    std::vector<std::pair<std::string, qsizetype>> largest(sizes.begin(), sizes.end());
    std::stable_sort(largest.begin(), largest.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    Exiv2::XmpData extended;
    const std::string placeholder(GuidSize, '0'); // the GUID's room, while the split is sought
    auto next = largest.begin();
    for (;;) {
        main[ExtendedNote] = placeholder;
        const std::optional<std::string> packet = serialized(main, Compact, 1);
        if (!packet)
            return std::nullopt;
        const qsizetype over = qsizetype(packet->size()) - MainRoom;
        if (over <= 0)
            break;
        if (next == largest.end())
            return std::nullopt;
        // Move properties until about as much as is over has gone, then measure again.
        for (qsizetype moved = 0; moved < over && next != largest.end(); ++next) {
            moved += next->second;
            for (auto it = main.begin(); it != main.end();)
                if (topLevelOf(*it) == next->first) {
                    extended.add(*it);
                    it = main.erase(it);
                } else {
                    ++it;
                }
        }
    }
    if (extended.empty()) { // the old extended XMP alone made it too large, and fits now
        main.erase(main.findKey(Exiv2::XmpKey(ExtendedNote)));
        const std::optional<std::string> packet = serialized(main, Compact, 1);
        if (!packet || qsizetype(packet->size()) > MainRoom)
            return std::nullopt;
        return XmpSegments{QByteArray::fromStdString(*packet), kept};
    }

    const std::optional<std::string> rest =
        serialized(extended, Compact | Exiv2::XmpParser::omitPacketWrapper, 0);
    if (!rest)
        return std::nullopt;
    const QByteArray restBytes = QByteArray::fromStdString(*rest);
    const QByteArray guid = QCryptographicHash::hash(restBytes, QCryptographicHash::Md5).toHex().toUpper();
    main[ExtendedNote] = guid.toStdString();
    const std::optional<std::string> packet = serialized(main, Compact, 1);
    if (!packet || qsizetype(packet->size()) > MainRoom)
        return std::nullopt;
    kept.append(extensionSegments(restBytes, guid));
    return XmpSegments{QByteArray::fromStdString(*packet), kept};
}

Exiv2::XmpData XmpWithoutPreviews(Exiv2::XmpData xmp, const QList<QByteArray>& extensions)
{
    foldExtended(xmp, extensions);
    for (auto it = xmp.begin(); it != xmp.end();)
        it = topLevelOf(*it) == "Xmp.xmp.Thumbnails" ? xmp.erase(it) : std::next(it);
    return xmp;
}

} // namespace metadata
