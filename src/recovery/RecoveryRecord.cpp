/*
 * Turns a Record into compact JSON and back, and describes a file on disk so that a record can be
 * matched to it. Writing goes object by object through objectJson, which adds each distinct
 * picture once to a shared array that objects refer to by index. Reading in FromJson checks the
 * size, the JSON, the format name and the version first. It then reads the file's description, the
 * sliders, the steps, the pictures and lastly the objects, which need the pictures already
 * decoded. Every value passes through Fields or readRect with bounds, and any failure goes through
 * refuse, so a bad record never comes back half read.
 */
#include "recovery/RecoveryRecord.h"

#include "platform/LumacetError.h"
#include "platform/PictureIO.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <map>

namespace recovery {

namespace {

// ToJson writes this as "format" and FromJson compares it before reading any other field, so other
// JSON gets its own message.
const QString FormatName = QStringLiteral("lumacet-recovery");

// Never returns, so each reader can go on as if the check passed; the LumacetError carries the
// reason after a fixed opening sentence.
[[noreturn]] void refuse(const QString& why)
{
    throw LumacetError(QStringLiteral("The recovery record cannot be used: %1.").arg(why));
}

// ---- writing ----------------------------------------------------------------

const char* const KindNames[] = {"arrow", "text", "box", "circle", "line", "grid", "picture", "hiddenRegion"};

// Order x, y, width, height, the same order readRect reads back.
QJsonArray rectArray(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// PNG keeps the pixels exactly, and base64 makes them a JSON string; FromJson decodes them with
// AbortOnBase64DecodingErrors.
QString pngBase64(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// Writes the fields common to all kinds, then those of o.FKind. KindNames is indexed by FKind, so
// its entries must stay in the order of the kind values. Colours go out as qint64, which
// Fields::colour reads back within 0 to 0xFFFFFFFF.
QJsonObject objectJson(const TImageObject& o, const QRectF& location, std::map<qint64, int>& pictureIndex,
                       QJsonArray& pictures)
{
    QJsonObject j{{"kind", KindNames[o.FKind]}, {"rect", rectArray(location)}, {"dimW", o.FDimW}, {"dimH", o.FDimH}};
    const auto colour = [](TColor c) { return qint64(c); };
    switch (o.FKind) {
    case okArrow: {
        // Each static_cast relies on FKind naming the object's real class.
        const auto& a = static_cast<const TImageArrow&>(o);
        j.insert("direction", a.FDirection), j.insert("fillColor", colour(a.FFillColor));
        j.insert("edgeColor", colour(a.FEdgeColor)), j.insert("width", a.FWidth), j.insert("headSize", a.FHeadSize);
        break;
    }
    case okText: {
        const auto& t = static_cast<const TImageText&>(o);
        j.insert("text", t.FText), j.insert("fontName", t.FFontName), j.insert("size", t.FSize);
        j.insert("color", colour(t.FColor)), j.insert("bkColor", colour(t.FBkColor));
        j.insert("outlineColor", colour(t.FOutlineColor)), j.insert("style", int(t.FStyle));
        break;
    }
    case okBox:
    case okCircle: {
        const auto& s = static_cast<const TImageShape&>(o);
        j.insert("fillColor", colour(s.FFillColor)), j.insert("edgeColor", colour(s.FEdgeColor));
        j.insert("width", s.FWidth);
        break;
    }
    case okLine: {
        const auto& l = static_cast<const TImageLine&>(o);
        j.insert("direction", l.FDirection), j.insert("fillColor", colour(l.FFillColor));
        j.insert("edgeColor", colour(l.FEdgeColor)), j.insert("width", l.FWidth);
        break;
    }
    case okGrid: {
        const auto& g = static_cast<const TImageGrid&>(o);
        j.insert("dimensions", g.FDimensions), j.insert("lineColor", colour(g.FLineColor));
        j.insert("lineWidth", g.FLineWidth), j.insert("headingStyleRows", g.FHeadingStyleRows);
        j.insert("headingStyleColumns", g.FHeadingStyleColumns), j.insert("headingColor", colour(g.FHeadingColor));
        break;
    }
    case okHiddenRegion: {
        const auto& h = static_cast<const TImageHiddenRegion&>(o);
        j.insert("style", h.FStyle == hsBlur ? "blur" : "pixelate");
        j.insert("blockSize", h.FBlockSize), j.insert("blurRadius", h.FBlurRadius);
        break;
    }
    case okBitmap: {
        const auto& b = static_cast<const TImageBitmap&>(o);
        // Pictures shared by several objects are written once.
        const auto [it, added] = pictureIndex.try_emplace(b.FPicture.cacheKey(), int(pictures.size()));
        if (added)
            pictures.append(pngBase64(b.FPicture));
        j.insert("picture", it->second), j.insert("transparentColor", colour(b.FTransparentColor));
        break;
    }
    }
    return j;
}

// ---- reading ----------------------------------------------------------------

// The fields of one JSON object, each read once with its bounds; the object's
// name goes into every refusal.
class Fields {
public:
    // Refuses anything but a JSON object, so each later read sees an object; the name (such as
    // "object 3") goes into every message.
    Fields(const QJsonValue& value, QString name) : m_name(std::move(name))
    {
        if (!value.isObject())
            refuse(QStringLiteral("%1 is not a record").arg(m_name));
        m_object = value.toObject();
    }

    qint64 integer(const char* key, qint64 low, qint64 high) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high))
            refuse(QStringLiteral("%1 has no whole number from %2 to %3 as \"%4\"").arg(m_name).arg(low).arg(high).arg(QLatin1String(key)));
        return qint64(d);
    }
    // Callers pass qint32 bounds, so a value that passed them fits in qint32.
    qint32 number(const char* key, qint32 low, qint32 high) const { return qint32(integer(key, low, high)); }
    // 0 to 0xFFFFFFFF is the whole range of an unsigned 32-bit colour as objectJson writes it.
    TColor colour(const char* key) const { return TColor(integer(key, 0, 0xFFFFFFFFLL)); }
    // The length counts QString units; a missing key or a non-string is refused like an over-long
    // one.
    QString text(const char* key, int maxLength) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!v.isString() || v.toString().size() > maxLength)
            refuse(QStringLiteral("%1 has no text of at most %2 characters as \"%3\"").arg(m_name).arg(maxLength).arg(QLatin1String(key)));
        return v.toString();
    }
    // Only an upper limit is checked; callers that need an exact count check it themselves.
    QJsonArray array(const char* key, qsizetype maxSize) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!v.isArray() || v.toArray().size() > maxSize)
            refuse(QStringLiteral("%1 has no list of at most %2 entries as \"%3\"").arg(m_name).arg(maxSize).arg(QLatin1String(key)));
        return v.toArray();
    }

private:
    QString m_name;
    QJsonObject m_object;
};

// Coordinates far beyond any picture would only make painting fail.
constexpr double MaxCoordinate = 1e6;
constexpr qint32 MaxDimension = 65535;

// The array comes from Fields::array with at most four entries, so fewer is caught here by the
// size test; at past the end gives an undefined value, which also fails isDouble. x and y may be
// negative, but width and height may not. So [10, -5, 100, 50] is read, and [0, 0, -1, 5] is
// refused.
QRectF readRect(const QJsonArray& a, const QString& name)
{
    double v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = a.at(i).toDouble(std::nan(""));
        if (a.size() != 4 || !a.at(i).isDouble() || !std::isfinite(v[i]) || std::abs(v[i]) > MaxCoordinate
            || (i >= 2 && v[i] < 0))
            refuse(QStringLiteral("%1 has no rectangle of four numbers").arg(name));
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}

// dimW and dimH are read first for every kind. Each branch then reads the keys objectJson writes
// for that kind, and an unknown kind is refused.
std::unique_ptr<TImageObject> readObject(const Fields& f, const QString& kind, const std::vector<QImage>& pictures)
{
    const qint32 dimW = f.number("dimW", 0, MaxDimension), dimH = f.number("dimH", 0, MaxDimension);
    std::unique_ptr<TImageObject> o;
    if (kind == u"arrow") {
        o = std::make_unique<TImageArrow>(f.number("direction", 0, 3), f.colour("fillColor"), f.colour("edgeColor"),
                                          f.number("width", 0, 20), f.number("headSize", 0, 2), dimW, dimH);
    } else if (kind == u"text") {
        o = std::make_unique<TImageText>(f.text("text", MaxTextLength), f.text("fontName", 256), f.number("size", 1, 1000),
                                         f.colour("color"), f.colour("bkColor"), f.colour("outlineColor"),
                                         std::uint8_t(f.number("style", 0, 15)), dimW, dimH);
    } else if (kind == u"box") {
        o = std::make_unique<TImageBox>(f.colour("fillColor"), f.colour("edgeColor"), f.number("width", 0, 20), dimW, dimH);
    } else if (kind == u"circle") {
        o = std::make_unique<TImageCircle>(f.colour("fillColor"), f.colour("edgeColor"), f.number("width", 0, 20), dimW,
                                           dimH);
    } else if (kind == u"line") {
        o = std::make_unique<TImageLine>(f.number("direction", 0, 3), f.colour("fillColor"), f.colour("edgeColor"),
                                         f.number("width", 0, 20), dimW, dimH);
    } else if (kind == u"grid") {
        // This constructor takes no dimensions, so they are set after it.
        auto g = std::make_unique<TImageGrid>(f.number("dimensions", 2, 9), f.colour("lineColor"),
                                              f.number("lineWidth", 0, 10), std::uint8_t(f.number("headingStyleRows", 0, 2)),
                                              std::uint8_t(f.number("headingStyleColumns", 0, 2)), f.colour("headingColor"));
        g->FDimW = dimW, g->FDimH = dimH;
        o = std::move(g);
    } else if (kind == u"hiddenRegion") {
        // The style is stored as a word, "blur" or "pixelate", as objectJson writes it.
        const QString style = f.text("style", 16);
        if (style != u"pixelate" && style != u"blur")
            refuse(QStringLiteral("a hidden region has a style this editor does not know"));
        o = std::make_unique<TImageHiddenRegion>(
            style == u"blur" ? hsBlur : hsPixelate,
            f.number("blockSize", TImageHiddenRegion::MinBlockSize, TImageHiddenRegion::MaxBlockSize),
            f.number("blurRadius", TImageHiddenRegion::MinBlurRadius, TImageHiddenRegion::MaxBlurRadius), dimW, dimH);
    } else if (kind == u"picture") {
        // The index must lie within pictures; with no pictures the upper bound is -1, so every
        // index is refused.
        const QImage& picture = pictures.at(size_t(f.number("picture", 0, qint32(pictures.size()) - 1)));
        o = std::make_unique<TImageBitmap>(&picture, f.colour("transparentColor"), dimW, dimH);
    } else {
        refuse(QStringLiteral("an object is of a kind this editor does not know"));
    }
    return o;
}

} // namespace

// The path is made absolute, so that it compares equal to the QFileInfo::absoluteFilePath that the
// recorder matches records with. The hash covers all of the file's bytes, so a change of content
// with unchanged size and time is still seen.
SourceFile DescribeFile(const QString& path)
{
    const QByteArray bytes = PictureIO::readPictureFile(path);
    const QFileInfo info(path);
    return SourceFile{info.absoluteFilePath(), bytes.size(), info.lastModified().toMSecsSinceEpoch(),
                      QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

// pictures is filled while the objects are written, so each stored index points to the entry added
// for that picture.
QByteArray ToJson(const Record& record)
{
    std::map<qint64, int> pictureIndex;
    QJsonArray pictures, objects, steps;
    for (const Record::Item& item : record.items)
        objects.append(objectJson(*item.object, item.location, pictureIndex, pictures));
    // Steps go out as words, in order; FromJson refuses any other word.
    for (const PictureStep s : record.steps)
        steps.append(s == PictureStep::TurnLeft ? "turnLeft" : s == PictureStep::TurnRight ? "turnRight" : "crop");
    const QJsonObject file{{"path", record.source.path},
                           {"size", record.source.size},
                           {"modified", record.source.modified},
                           {"sha256", QString::fromLatin1(record.source.sha256.toHex())}};
    const QJsonObject root{{"format", FormatName},
                           {"version", FormatVersion},
                           {"file", file},
                           {"made", record.made.toUTC().toString(Qt::ISODateWithMs)},
                           {"sliders", QJsonArray{record.sliders[0], record.sliders[1], record.sliders[2]}},
                           {"steps", steps},
                           {"objects", objects},
                           {"pictures", pictures}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The size is checked before parsing. The format before any Fields read, so JSON that is no record
// gets its own message. The version lies from 1 to the qint32 maximum and must not exceed
// FormatVersion.
Record FromJson(const QByteArray& bytes)
{
    if (bytes.size() > MaxRecordBytes)
        refuse(QStringLiteral("it is larger than any record this editor writes"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        refuse(QStringLiteral("it is damaged (%1)").arg(error.errorString()));
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != FormatName)
        refuse(QStringLiteral("it is no recovery record of this editor"));
    const Fields top(root, QStringLiteral("the record"));
    const qint64 version = top.integer("version", 1, std::numeric_limits<qint32>::max());
    if (version > FormatVersion)
        refuse(QStringLiteral("it was written by a newer version of the editor (format %1)").arg(version));

    Record record;
    const Fields file(root.value(QLatin1String("file")), QStringLiteral("the file's description"));
    record.source.path = file.text("path", 4096);
    record.source.size = file.integer("size", 0, std::numeric_limits<qint64>::max() / 2);
    record.source.modified = file.integer("modified", std::numeric_limits<qint64>::min() / 2,
                                          std::numeric_limits<qint64>::max() / 2);
    // A SHA-256 hash is 32 bytes, 64 hex characters; text that decodes to any other length is
    // refused.
    record.source.sha256 = QByteArray::fromHex(file.text("sha256", 64).toLatin1());
    if (record.source.sha256.size() != 32)
        refuse(QStringLiteral("the file's description has no SHA-256 hash"));
    record.made = QDateTime::fromString(top.text("made", 64), Qt::ISODateWithMs);
    if (!record.made.isValid())
        refuse(QStringLiteral("it says no time when it was made"));

    // At most three are accepted by the array limit, and exactly three by the test below.
    const QJsonArray sliders = top.array("sliders", 3);
    if (sliders.size() != 3)
        refuse(QStringLiteral("it has no three slider positions"));
    for (int i = 0; i < 3; ++i) {
        const double v = sliders.at(i).toDouble(std::nan(""));
        if (!sliders.at(i).isDouble() || v != std::floor(v) || v < -100 || v > 100)
            refuse(QStringLiteral("a slider position is not a whole number from -100 to 100"));
        record.sliders[size_t(i)] = int(v);
    }
    // A non-string entry becomes an empty string and is refused as an unknown step.
    for (const QJsonValue& s : top.array("steps", MaxSteps)) {
        const QString step = s.toString();
        if (step == u"turnLeft")
            record.steps.push_back(PictureStep::TurnLeft);
        else if (step == u"turnRight")
            record.steps.push_back(PictureStep::TurnRight);
        else if (step == u"crop")
            record.steps.push_back(PictureStep::Crop);
        else
            refuse(QStringLiteral("a turn or crop is of a kind this editor does not know"));
    }

    // Pictures are decoded before the objects, since picture objects name them by position in this
    // list.
    std::vector<QImage> pictures;
    const QJsonArray storedPictures = top.array("pictures", MaxObjects);
    for (qsizetype i = 0; i < storedPictures.size(); ++i) {
        if (!storedPictures.at(i).isString())
            refuse(QStringLiteral("a picture is not stored as text"));
        // Damaged base64 gives no bytes, which go on to decodePng with the rest.
        const QByteArray png = QByteArray::fromBase64(storedPictures.at(i).toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        // A decoding failure is rethrown through refuse, so its message opens like every other
        // refusal.
        try {
            pictures.push_back(PictureIO::decodePng(png, QStringLiteral("picture %1").arg(i + 1)));
        } catch (const LumacetError& e) {
            refuse(QStringLiteral("a picture of a picture object cannot be read (%1)").arg(e.message()));
        }
    }
    const QJsonArray objects = top.array("objects", MaxObjects);
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Objects are named by their 1-based position, both here and for their rectangle.
        const Fields f(objects.at(i), QStringLiteral("object %1").arg(i + 1));
        const QString kind = f.text("kind", 16);
        std::unique_ptr<TImageObject> object = readObject(f, kind, pictures);
        // Items keep the array's order, so index 0 stays the bottom of the stack as written.
        record.items.push_back({std::move(object), readRect(f.array("rect", 4), QStringLiteral("object %1").arg(i + 1))});
    }
    return record;
}

} // namespace recovery
