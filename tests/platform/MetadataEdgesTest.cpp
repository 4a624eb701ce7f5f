// Metadata at the edges of what a JPEG segment holds, and metadata that would
// describe a picture that is no longer there: small files made here, opened and
// saved the way the document does, and judged by reading the segments back.
#include "LibjpegWriter.h"
#include "PhotoFixtures.h"
#include "TestPictures.h"
#include "platform/MetadataBlocks.h"
#include "platform/PhotoMetadata.h"
#include "platform/PictureIO.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

using namespace photofix;

namespace {

// The length takes in the null byte after the namespace text, which is part of the segment's
// identifier.
const QByteArray XmpName("http://ns.adobe.com/xap/1.0/", 29);
// 35 bytes: the namespace text and its null. savedXmp reads the GUID right after them.
const QByteArray ExtensionName("http://ns.adobe.com/xmp/extension/", 35);
// A segment's two-byte length field is at most 65535 and counts its own two bytes, which leaves
// 65533 for the payload.
constexpr int MaxPayload = 65533;

// Saved as the document saves: metadata from the load, written into the new encoding.
QByteArray openedAndSaved(const QByteArray& file, const QImage& saved)
{
    // The directory and the file in it are removed when dir goes out of scope, after the saved
    // bytes have been made.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    writeBytes(path, file);
    // The metadata comes from the loaded file's segments. The new encoding is made with the room
    // that metadata asks for, and only then is the metadata written into it for the saved picture.
    const PhotoMetadata meta = PhotoMetadata::fromSegments(PictureIO::loadJpeg(path).metadataSegments);
    return meta.writeInto(PictureIO::encodeJpegFor(path, saved, meta.room()), saved);
}

QByteArray plainJpeg() { return PictureIO::encodeJpeg(testpics::gradient(64, 48)); }

// The length field counts its own two bytes but not the marker: a 10-byte payload gets 00 0C.
QByteArray segmentBytes(int marker, const QByteArray& payload)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    s.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return s + payload;
}

// Segments put in after the encoder's JFIF segment, where programs write them.
QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments)
{
    // Bytes 4 and 5 hold the length of the segment that follows start-of-image. That length counts
    // itself, so 4 plus it is where the next segment starts; a length of 16 gives 20.
    const int jfifEnd = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(jfifEnd) + segments + jpeg.mid(jfifEnd);
}

// Reads the bytes big-endian: 01 02 gives 258.
quint32 bigEndian(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}

// ---- XMP ---------------------------------------------------------------------------

std::map<std::string, std::string> propertiesOf(const Exiv2::XmpData& xmp)
{
    // A key that comes again replaces the earlier value.
    std::map<std::string, std::string> out;
    for (const Exiv2::Xmpdatum& d : xmp)
        out[d.key()] = d.toString();
    return out;
}

// Every XMP property of a saved file: the main packet and the extended XMP it
// names, which must be whole and carry the MD5 of its bytes as its GUID.
std::map<std::string, std::string> savedXmp(const QByteArray& jpeg)
{
    QByteArray packet;
    std::map<QByteArray, std::map<quint32, QByteArray>> parts; // by GUID, by offset
    std::map<QByteArray, quint32> lengths;
    // Both kinds of XMP come in 0xE1 segments; each is told apart by its namespace header.
    for (const Segment& s : segmentsWith(jpeg, 0xE1)) {
        if (s.payload.startsWith(XmpName)) {
            EXPECT_TRUE(packet.isEmpty()) << "one main packet";
            packet = s.payload.mid(XmpName.size());
        } else if (s.payload.startsWith(ExtensionName)) {
            // After the 35-byte name come 32 bytes of GUID. The full length is at 67 and this
            // chunk's offset at 71, each four bytes, and the chunk's data starts at 75.
            const QByteArray guid = s.payload.mid(35, 32);
            lengths[guid] = bigEndian(s.payload, 67, 4);
            parts[guid][bigEndian(s.payload, 71, 4)] = s.payload.mid(75);
        }
    }
    Exiv2::XmpData main;
    EXPECT_EQ(Exiv2::XmpParser::decode(main, packet.toStdString()), 0);
    std::map<std::string, std::string> all = propertiesOf(main);
    // The note names the GUID of the extended part. Once it is taken out of the result, it is not
    // compared as a property.
    const auto note = all.find("Xmp.xmpNote.HasExtendedXMP");
    if (note == all.end())
        return all;
    const QByteArray guid = QByteArray::fromStdString(note->second);
    all.erase(note);
    QByteArray whole;
    // parts is ordered by offset, so the chunks are joined in order, and each offset must equal
    // the number of bytes joined before it.
    for (const auto& [offset, data] : parts[guid]) {
        EXPECT_EQ(offset, quint32(whole.size())) << "extended XMP in order, without gaps";
        whole += data;
    }
    EXPECT_EQ(quint32(whole.size()), lengths[guid]);
    // The GUID must be the upper-case hex MD5 of the joined extended bytes.
    EXPECT_EQ(QCryptographicHash::hash(whole, QCryptographicHash::Md5).toHex().toUpper(), guid);
    Exiv2::XmpData extended;
    EXPECT_EQ(Exiv2::XmpParser::decode(extended, whole.toStdString()), 0);
    for (const auto& [key, value] : propertiesOf(extended))
        EXPECT_TRUE(all.emplace(key, value).second) << key << " in both parts";
    return all;
}

// What Lightroom writes for a picture taken sideways: orientation, size,
// caption, keywords, rating, and filler text of the length given.
Exiv2::XmpData lightroomXmp(int filler)
{
    Exiv2::XmpData xmp;
    xmp["Xmp.tiff.Orientation"] = "6";
    xmp["Xmp.exif.PixelXDimension"] = "64";
    xmp["Xmp.exif.PixelYDimension"] = "48";
    xmp["Xmp.dc.description"] = "lang=x-default Boats in the harbour at dawn";
    xmp["Xmp.xmp.Rating"] = "4";
    xmp["Xmp.photoshop.Headline"] = "Harbour";
    Exiv2::XmpArrayValue keywords(Exiv2::xmpBag);
    // Three hundred keywords make the packet large before any filler is added.
    for (int i = 0; i < 300; ++i)
        keywords.read("keyword " + std::to_string(i));
    xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), &keywords);
    // Each filler character adds exactly one byte to the packet, which packetOfSize relies on.
    xmp["Xmp.photoshop.Instructions"] = std::string(size_t(filler), 'i');
    return xmp;
}

// The packet of that XMP with its filler chosen so the packet takes size bytes.
QByteArray packetOfSize(int size, uint16_t flags)
{
    // Encodes once without filler to measure the fixed part, then adds the difference as filler.
    // For a size of 65024 and an empty packet of 20000 bytes, the filler would be 45024
    // characters.
    std::string empty, packet;
    Exiv2::XmpParser::encode(empty, lightroomXmp(0), flags, 1);
    Exiv2::XmpParser::encode(packet, lightroomXmp(size - int(empty.size())), flags, 1);
    EXPECT_EQ(int(packet.size()), size);
    return QByteArray::fromStdString(packet);
}

void expectXmpKept(const QByteArray& saved, const std::map<std::string, std::string>& before)
{
    // Orientation must become 1 and the pixel dimensions must swap to the saved 48 by 64 picture;
    // every other property must keep its value.
    const std::map<std::string, std::string> after = savedXmp(saved);
    for (const auto& [key, value] : before) {
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key << " lost";
        if (key == "Xmp.tiff.Orientation")
            EXPECT_EQ(it->second, "1");
        else if (key == "Xmp.exif.PixelXDimension" || key == "Xmp.exif.PixelYDimension")
            EXPECT_EQ(it->second, key == "Xmp.exif.PixelXDimension" ? "48" : "64") << key; // the saved picture
        else
            EXPECT_EQ(it->second, value) << key;
    }
    // However the XMP was split, no segment of the saved file may exceed the payload limit.
    for (const Segment& s : segmentsOf(saved))
        EXPECT_LE(s.payload.size(), MaxPayload);
}

TEST(MetadataEdges, XmpNearTheSegmentLimitKeepsEveryProperty)
{
    Exiv2::XmpParser::initialize();
    // Registers the prefix the extended-XMP note uses, so its key can be decoded and set.
    Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
    // Saved upright: 48 wide and 64 high, while the XMP describes a turned 64 by 48 picture.
    const QImage turned = testpics::gradient(48, 64);
    const Exiv2::XmpData reference = lightroomXmp(0);
    const auto xmpSegment = [](const QByteArray& packet) { return segmentBytes(0xE1, XmpName + packet); };
    struct Case {
        const char* what;
        QByteArray segments;
        bool extended; // whether the saved file must go on in extended XMP
    };
    // Without padding at 63.5 KB: rewritten with the toolkit's 2 KB it would not fit.
    const QByteArray unpadded = packetOfSize(63 * 1024 + 512, Exiv2::XmpParser::useCompactFormat);
    // Without any layout at the limit: rewritten in the usual layout it is larger.
    const QByteArray unformatted = packetOfSize(
        MaxPayload - XmpName.size(), Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting);
    // Extended XMP already: the main packet names its GUID.
    Exiv2::XmpData history;
    // 90,000 bytes cannot fit in one segment, so the history has to go in extended XMP.
    history["Xmp.photoshop.History"] = std::string(90'000, 'h');
    std::string historyPacket;
    Exiv2::XmpParser::encode(historyPacket, history, Exiv2::XmpParser::omitPacketWrapper);
    const QByteArray historyBytes = QByteArray::fromStdString(historyPacket);
    const QByteArray guid = QCryptographicHash::hash(historyBytes, QCryptographicHash::Md5).toHex().toUpper();
    QByteArray historySegments;
    // In chunks of 60,000 bytes: offsets 0 and 60,000 for a packet a little over 90,000 bytes.
    for (int offset = 0; offset < historyBytes.size(); offset += 60'000) {
        QByteArray header = ExtensionName + guid;
        // The full length and then the offset, each as four big-endian bytes, where savedXmp reads
        // them at 67 and 71.
        for (quint32 v : {quint32(historyBytes.size()), quint32(offset)})
            header.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
        historySegments += segmentBytes(0xE1, header + historyBytes.mid(offset, 60'000));
    }
    Exiv2::XmpData withNote;
    // Starts from the at-limit packet without layout, so the main packet stays close to the limit.
    Exiv2::XmpParser::decode(withNote, unformatted.toStdString());
    withNote["Xmp.xmpNote.HasExtendedXMP"] = guid.toStdString();
    const std::string filler = withNote["Xmp.photoshop.Instructions"].toString();
    withNote["Xmp.photoshop.Instructions"] = filler.substr(200); // room for the note
    std::string noted;
    Exiv2::XmpParser::encode(noted, withNote,
                             Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting, 1);
    // Keeps the case meaningful: the rewritten packet fits one segment yet lies within 100 bytes
    // of the limit.
    ASSERT_LE(int(noted.size()) + XmpName.size(), MaxPayload);
    ASSERT_GT(int(noted.size()) + XmpName.size(), MaxPayload - 100) << "at the limit";

    const Case cases[] = {
        {"63.5 KB without padding", xmpSegment(unpadded), false},
        {"at the limit without layout", xmpSegment(unformatted), true},
        {"at the limit with extended XMP", xmpSegment(QByteArray::fromStdString(noted)) + historySegments, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's segments go right after the JFIF segment of a small plain JPEG.
        const QByteArray file = withSegments(plainJpeg(), c.segments);
        // The properties read from the file before saving are the measure of what the save must
        // keep.
        const std::map<std::string, std::string> before = savedXmp(file);
        ASSERT_GE(before.size(), propertiesOf(reference).size() - 1) << "the file holds the XMP made";
        const QByteArray saved = openedAndSaved(file, turned);
        expectXmpKept(saved, before);
        // The save must use extended XMP exactly when the case says so.
        bool extended = false;
        for (const Segment& s : segmentsWith(saved, 0xE1))
            extended = extended || s.payload.startsWith(ExtensionName);
        EXPECT_EQ(extended, c.extended);
    }
}

// ---- EXIF --------------------------------------------------------------------------

// A camera's EXIF whose encoding ends slack bytes short of the segment's limit,
// the room taken by a user comment above the size Exiv2 leaves out when pressed.
Exiv2::ExifData exifAtTheLimit(int slack, bool thumbnail)
{
    // Builds the EXIF with a user comment of the given length, and a small JPEG thumbnail when one
    // is asked for.
    const auto make = [&](int comment) {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = std::string("Lumacet Test Camera");
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:17 10:20:30");
        exif["Exif.GPSInfo.GPSLatitude"] = std::string("54/1 19/1 1234/100");
        exif["Exif.Photo.UserComment"] = "charset=Ascii " + std::string(size_t(comment), 'c');
        if (thumbnail) {
            const QByteArray jpeg = PictureIO::encodeJpeg(testpics::gradient(16, 12));
            Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                                    long(jpeg.size()));
        }
        return exif;
    };
    // The size of the little-endian TIFF encoding, without the six-byte Exif header.
    const auto size = [](const Exiv2::ExifData& exif) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        return int(blob.size());
    };
    // The room left for the TIFF data is the payload limit minus the Exif header and the slack;
    // with slack 20 it is 65507.
    const int target = MaxPayload - 6 - slack;
    // The first guess assumes the comment adds bytes one for one; the loop then trims it while
    // padding makes the encoding too long.
    int comment = target - size(make(0));
    while (size(make(comment)) > target) // values are padded to even lengths
        --comment;
    const Exiv2::ExifData exif = make(comment);
    // Padding to even lengths can leave the encoding up to two bytes short of the target.
    EXPECT_GE(size(exif), target - 2);
    return exif;
}

QByteArray exifSegment(const Exiv2::ExifData& exif)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    // The payload is the six-byte Exif header followed by the TIFF data.
    return segmentBytes(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(blob.data()),
                                                                      qsizetype(blob.size())));
}

Exiv2::ExifData savedExif(const QByteArray& jpeg)
{
    Exiv2::ExifData exif;
    // Every Exif segment found is decoded into the same data.
    for (const Segment& s : segmentsWith(jpeg, 0xE1))
        if (s.payload.startsWith(QByteArray("Exif\0\0", 6)))
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(s.payload.constData()) + 6,
                                      uint32_t(s.payload.size() - 6));
    return exif;
}

TEST(MetadataEdges, ExifAtTheSegmentLimitKeepsEveryTagItHad)
{
    const QImage turned = testpics::gradient(48, 64);
    for (const bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail ? "with a thumbnail" : "without a thumbnail");
        // Twenty bytes of slack leave the saved EXIF almost no room to grow.
        const Exiv2::ExifData before = exifAtTheLimit(20, thumbnail);
        const QByteArray saved = openedAndSaved(withSegments(plainJpeg(), exifSegment(before)), turned);
        Exiv2::ExifData after = savedExif(saved);
        // Thumbnail tags are skipped. Every other tag must survive with its value, except
        // Orientation, which becomes 1 for the upright save.
        for (const Exiv2::Exifdatum& e : before) {
            if (e.groupName() == "Thumbnail")
                continue; // remade from the saved picture, or left out
            const auto it = after.findKey(Exiv2::ExifKey(e.key()));
            ASSERT_NE(it, after.end()) << e.key() << " lost";
            EXPECT_EQ(it->toString(), e.key() == "Exif.Image.Orientation" ? "1" : e.toString()) << e.key();
        }
        const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(after).copy();
        // The thumbnail may be dropped, but one that is kept must have the saved picture's 48 by
        // 64 shape.
        if (thumb.size_ > 0) {
            const QImage shown = QImage::fromData(thumb.pData_, int(thumb.size_), "JPEG");
            EXPECT_EQ(shown.size(), QSize(48, 64)) << "a thumbnail kept shows the saved picture";
        }
    }
}

TEST(MetadataEdges, RemadeThumbnailDirectoryStatesItsResolution)
{
    Exiv2::ExifData camera;
    camera["Exif.Image.Make"] = std::string("Lumacet Test Camera");
    const QByteArray old = PictureIO::encodeJpeg(testpics::gradient(16, 12));
    Exiv2::ExifThumb(camera).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(old.constData()), long(old.size()));
    // The saved picture differs in size from the old thumbnail's, so the saved thumbnail has to be
    // made anew.
    const QByteArray saved = openedAndSaved(withSegments(plainJpeg(), exifSegment(camera)), testpics::gradient(200, 100));

    Exiv2::ExifData after = savedExif(saved);
    ASSERT_GT(Exiv2::ExifThumbC(after).copy().size_, 0);
    // What a thumbnail's directory must hold.
    for (const char* key : {"Exif.Thumbnail.Compression", "Exif.Thumbnail.XResolution", "Exif.Thumbnail.YResolution",
                            "Exif.Thumbnail.ResolutionUnit", "Exif.Thumbnail.JPEGInterchangeFormat",
                            "Exif.Thumbnail.JPEGInterchangeFormatLength"})
        EXPECT_NE(after.findKey(Exiv2::ExifKey(key)), after.end()) << key;
    const auto unit = after.findKey(Exiv2::ExifKey("Exif.Thumbnail.ResolutionUnit"));
    ASSERT_NE(unit, after.end());
    // 2 and 3 are the TIFF resolution units for inches and centimetres.
    EXPECT_TRUE(unit->toLong() == 2 || unit->toLong() == 3);
    for (const char* key : {"Exif.Thumbnail.XResolution", "Exif.Thumbnail.YResolution"})
        EXPECT_GT(after.findKey(Exiv2::ExifKey(key))->toFloat(), 0.0f) << key;
}

// ---- Colour profile, Photoshop preview, JFIF density ----------------------------------

// A one-chunk ICC_PROFILE segment whose header names the colour space.
QByteArray profileSegment(const char* space)
{
    // Bytes 16 to 19 of an ICC header name the profile's colour space; here they are overwritten
    // with the given one.
    QByteArray profile = fakeProfile(3000);
    profile.replace(16, 4, space);
    // The 14-byte header is the identifier with its null, then chunk 1 of 1.
    return segmentBytes(0xE2, QByteArray("ICC_PROFILE\0\1\1", 14) + profile);
}

QByteArray libjpegFile(int components, J_COLOR_SPACE space)
{
    // The same row is returned for every line, its values i times 5 wrapping past 255; the lambda
    // captures row by reference, and row lives until the write returns.
    std::vector<unsigned char> row(64 * size_t(components));
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uchar(i * 5);
    return testpics::writeWithLibjpeg(
        64, 48, components, space, [](jpeg_compress_struct&) {}, [&](int) { return row.data(); });
}

TEST(MetadataEdges, AProfileIsKeptOnlyWhenItDescribesTheSavedColours)
{
    struct Case {
        const char* what;
        QByteArray file;
        bool kept;
    };
    const Case cases[] = {
        {"RGB photo, RGB profile", withSegments(plainJpeg(), profileSegment("RGB ")), true},
        {"CMYK photo, CMYK profile", withSegments(libjpegFile(4, JCS_CMYK), profileSegment("CMYK")), false},
        {"grey photo, grey profile", withSegments(libjpegFile(1, JCS_GRAYSCALE), profileSegment("GRAY")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The decoded picture is what gets saved, so the saved file holds RGB colours whatever the
        // input's colour space.
        const QImage colour = PictureIO::decodeJpeg(c.file, QStringLiteral("in.jpg")).picture;
        const QByteArray saved = openedAndSaved(c.file, colour);
        const auto profiles = segmentsWith(saved, 0xE2);
        // Only the RGB file keeps its profile, since a CMYK or grey profile would not describe the
        // RGB save.
        EXPECT_EQ(profiles.size(), c.kept ? 1u : 0u);
        for (const Segment& s : profiles)
            EXPECT_EQ(s.payload.mid(14 + 16, 4), "RGB ") << "a profile saved is an RGB one";
    }
}

QByteArray resource(int id, const QByteArray& data)
{
    // The 8BIM signature, a two-byte id, an empty name padded to two bytes, a four-byte big-endian
    // size, then the data padded to even: 5 data bytes give 4 + 2 + 2 + 4 + 5 + 1 = 18 bytes.
    QByteArray r("8BIM");
    r.append(char(id >> 8)).append(char(id & 0xFF));
    r.append(QByteArray(2, '\0')); // empty name, padded to even
    for (int shift : {24, 16, 8, 0})
        r.append(char((data.size() >> shift) & 0xFF));
    r.append(data);
    if (data.size() % 2)
        r.append('\0');
    return r;
}

TEST(MetadataEdges, PhotoshopPreviewOfTheOldPictureIsLeftOutAndIptcKept)
{
    const QByteArray keyword = QByteArray("\x1C\x02\x19\x00\x04", 5) + "pier";
    const QByteArray resolution = QByteArray::fromHex("012c000000010001012c000000010001"); // 300 dpi
    const QByteArray preview = QByteArray(28, '\1') + PictureIO::encodeJpeg(testpics::gradient(16, 12));
    const QByteArray name("Photoshop 3.0\0", 14);
    struct Case {
        const char* what;
        QByteArray segments;
    };
    // The first case holds both preview resources, with the IPTC and resolution resources between
    // them.
    const Case cases[] = {
        {"new and old previews",
         segmentBytes(0xED, name + resource(0x0404, keyword) + resource(1036, preview) + resource(1005, resolution)
                                + resource(1033, preview))},
        // A list run on over two segments, cut inside the preview.
        {"over two segments",
         segmentBytes(0xED, name + resource(0x0404, keyword) + resource(1036, preview).left(100))
             + segmentBytes(0xED, name + resource(1036, preview).mid(100) + resource(1005, resolution))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray saved = openedAndSaved(withSegments(plainJpeg(), c.segments), testpics::gradient(48, 64));
        QByteArray list;
        // The payloads are joined without their names, so a list split over two segments is
        // compared as one.
        for (const Segment& s : segmentsWith(saved, 0xED)) {
            ASSERT_TRUE(s.payload.startsWith(name));
            list += s.payload.mid(name.size());
        }
        // Only the IPTC and resolution resources remain, in their original order.
        EXPECT_EQ(list, resource(0x0404, keyword) + resource(1005, resolution));
    }
    // Without a preview the segments stay byte for byte.
    const QByteArray plainIptc = segmentBytes(0xED, name + resource(0x0404, keyword) + QByteArray(3, '\0'));
    const QByteArray saved = openedAndSaved(withSegments(plainJpeg(), plainIptc), testpics::gradient(48, 64));
    ASSERT_EQ(segmentsWith(saved, 0xED).size(), 1u);
    // Rebuilt into a segment, the single payload must equal the input byte for byte, its trailing
    // zero bytes included.
    EXPECT_EQ(segmentBytes(0xED, segmentsWith(saved, 0xED)[0].payload), plainIptc);
}

QByteArray withDensity(QByteArray jpeg, int units, int x, int y)
{
    // In the first segment, byte 13 is the density unit and bytes 14 to 17 hold the horizontal and
    // vertical densities, big-endian. This relies on JFIF coming right after start-of-image.
    jpeg[13] = char(units);
    jpeg[14] = char(x >> 8);
    jpeg[15] = char(x);
    jpeg[16] = char(y >> 8);
    jpeg[17] = char(y);
    return jpeg;
}

TEST(MetadataEdges, JfifPrintResolutionSurvivesTheSave)
{
    struct Case {
        int units, x, y;
    };
    const Case cases[] = {
        {1, 300, 300}, // a scan at 300 dpi
        {2, 118, 118}, // per centimetre
        {1, 600, 300}, // unequal
        {0, 2, 1},     // only the pixels' aspect
        {0, 1, 1},     // the default, which writes no metadata
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.x << "x" << c.y);
        const QByteArray saved = openedAndSaved(withDensity(plainJpeg(), c.units, c.x, c.y), testpics::gradient(48, 64));
        const auto jfif = segmentsWith(saved, 0xE0);
        ASSERT_EQ(jfif.size(), 1u);
        ASSERT_TRUE(jfif[0].payload.startsWith(QByteArray("JFIF\0", 5)));
        // Payload offset 7 is file offset 13, since the payload starts after the marker and the
        // length.
        EXPECT_EQ(int(uchar(jfif[0].payload[7])), c.units);
        EXPECT_EQ(int(bigEndian(jfif[0].payload, 8, 2)), c.x);
        EXPECT_EQ(int(bigEndian(jfif[0].payload, 10, 2)), c.y);
        // The saved file must still decode, at the saved picture's size.
        EXPECT_EQ(PictureIO::decodeJpeg(saved, QStringLiteral("saved.jpg")).picture.size(), QSize(48, 64));
    }
}

} // namespace

TEST(MetadataEdges, OnceARegionIsHiddenNoPictureOfTheOldOneGoesWithTheSave)
{
    // A maker note that carries a JPEG preview of the opened picture, as cameras' do,
    // beside tags that describe nothing of the pixels.
    const QByteArray preview = PictureIO::encodeJpeg(testpics::gradient(16, 12));
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Camera";
    exif["Exif.Photo.UserComment"] = "charset=Ascii harbour at dawn";
    Exiv2::DataValue note(Exiv2::undefined);
    // The note is an eight-byte prefix followed by a whole JPEG of the preview.
    const QByteArray noteBytes = QByteArray("Maker\0\0\0", 8) + preview;
    note.read(reinterpret_cast<const Exiv2::byte*>(noteBytes.constData()), long(noteBytes.size()));
    exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &note);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    const QByteArray tiff(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    const QImage saved = testpics::gradient(48, 64);

    // Dereferences the block, so it is called only after both results have been checked.
    const auto keys = [](const std::optional<QByteArray>& block) {
        std::set<std::string> out;
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(block->constData()), uint32_t(block->size()));
        for (const Exiv2::Exifdatum& d : data)
            out.insert(d.key());
        return out;
    };
    metadata::PrepareExiv2();
    const std::optional<QByteArray> kept = metadata::UpdatedExif(tiff, saved);
    // The third argument marks a hidden region; without it, every tag stays.
    const std::optional<QByteArray> hidden = metadata::UpdatedExif(tiff, saved, true);
    ASSERT_TRUE(kept && hidden);
    EXPECT_TRUE(keys(kept).count("Exif.Photo.MakerNote")) << "without a hidden region every tag stays";
    EXPECT_FALSE(keys(hidden).count("Exif.Photo.MakerNote"));
    // Orientation was not in the input yet must be there afterwards, as must the tags that
    // describe no pixels.
    for (const char* key : {"Exif.Image.Make", "Exif.Photo.UserComment", "Exif.Image.Orientation"})
        EXPECT_TRUE(keys(hidden).count(key)) << key;
    // The preview's first 64 bytes must appear nowhere in the block, so the picture itself is gone
    // and not only its tag.
    EXPECT_FALSE(hidden->contains(preview.left(64)));
}
