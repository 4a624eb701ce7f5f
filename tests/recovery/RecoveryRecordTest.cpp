// The recovery record's stored form: every kind of object, the turns and crops
// and the sliders come back as written; damaged, future and hostile records are
// refused with a message, never half read.
#include "TestPictures.h"
#include "history/EditState.h"
#include "platform/LumacetError.h"
#include "platform/PictureIO.h"
#include "recovery/RecoveryRecord.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace recovery;

namespace {

Record everyKind()
{
    Record r;
    r.source = {QStringLiteral("/photos/harbour.jpg"), 123456, 1765600000000, QByteArray(32, '\x5A')};
    r.made = QDateTime(QDate(2026, 12, 13), QTime(7, 50, 1, 250), Qt::UTC);
    r.sliders = {20, -35, 100};
    r.steps = {PictureStep::TurnLeft, PictureStep::Crop, PictureStep::TurnRight};
    const QImage stamp = testpics::gradient(30, 20);
    QImage translucent(8, 6, QImage::Format_ARGB32);
    translucent.fill(0x80FF0000);
    // Each raw pointer passed in is handed to a shared_ptr, so the record owns every object it
    // holds.
    const auto add = [&](TImageObject* o, QRectF at) { r.items.push_back({std::shared_ptr<const TImageObject>(o), at}); };
    add(new TImageArrow(2, clRed, clBlack, 7, 1, 120, 80), {10.5, 20, 120, 80});
    add(new TImageText(QStringLiteral("Héllo | \"quoted\"\nline"), QStringLiteral("DejaVu Sans"), 24, clYellow, clNone,
                       clBlack, 5, 0, 0),
        {0, 0, 200, 40});
    add(new TImageBox(clNone, clBlue, 3, 50, 60), {-5, -6, 50, 60});
    add(new TImageCircle(clGreen, clBlack, 0, 70, 70), {300, 200, 70, 70});
    add(new TImageLine(1, clWhite, clBlack, 12, 0, 90), {40, 40, 0, 90});
    add(new TImageGrid(6, clWhite, 2, 1, 2, clYellow), {0, 0, 640, 480});
    // Items 6 and 7 are built from the same stamp image. Item 8's half-transparent red fill makes
    // the store keep a second, alpha-carrying picture, so the pictures array should hold exactly
    // two entries.
    add(new TImageBitmap(&stamp, clWhite, 100, 0), {270, 190, 100, 100});
    add(new TImageBitmap(&stamp, clNone, 30, 20), {0, 0, 30, 20});
    add(new TImageBitmap(&translucent, clWhite, 8, 6), {1, 2, 8, 6});
    add(new TImageHiddenRegion(hsPixelate, 24, 9, 80, 60), {15, 25, 80, 60});
    add(new TImageHiddenRegion(hsBlur, 64, 40, 0, 0), {100, 90, 30, 20});
    return r;
}

// Turns a record into the JSON object that the refusal cases edit one key at a time; bytesOf
// writes an edited object back as compact bytes for FromJson.
QJsonObject jsonOf(const Record& r) { return QJsonDocument::fromJson(ToJson(r)).object(); }
QByteArray bytesOf(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

TEST(RecoveryRecord, EverythingComesBackAsWritten)
{
    const Record written = everyKind();
    const QByteArray stored = ToJson(written);
    // The picture two objects share is stored once.
    EXPECT_EQ(QJsonDocument::fromJson(stored).object().value("pictures").toArray().size(), 2);

    const Record read = FromJson(stored);
    EXPECT_EQ(read.source, written.source);
    EXPECT_EQ(read.made, written.made);
    EXPECT_EQ(read.sliders, written.sliders);
    EXPECT_EQ(read.steps, written.steps);
    ASSERT_EQ(read.items.size(), written.items.size());
    for (size_t i = 0; i < read.items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameObject(*read.items[i].object, *written.items[i].object));
        EXPECT_EQ(read.items[i].location, written.items[i].location);
    }
    // After reading, the two bitmaps that shared one stored picture share one pixel buffer, not
    // two equal copies.
    const auto* shared1 = static_cast<const TImageBitmap*>(read.items[6].object.get());
    const auto* shared2 = static_cast<const TImageBitmap*>(read.items[7].object.get());
    EXPECT_EQ(shared1->FPicture.constBits(), shared2->FPicture.constBits());
    const auto* translucent = static_cast<const TImageBitmap*>(read.items[8].object.get());
    // The translucent bitmap must keep ARGB32 and its alpha of 0x80. A store that dropped alpha
    // would fail this check even though the red colour came back.
    EXPECT_EQ(translucent->FPicture.format(), QImage::Format_ARGB32);
    EXPECT_EQ(translucent->FPicture.pixel(3, 3), 0x80FF0000u);
    // Stored again, it is the same bytes.
    EXPECT_EQ(ToJson(read), stored);
}

TEST(RecoveryRecord, DamagedFutureAndHostileRecordsAreRefused)
{
    const QJsonObject good = jsonOf(everyKind());
    // Every refusal case starts from a fresh copy of the good record, so each case breaks exactly
    // one thing.
    const auto with = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject o = good;
        change(o);
        return bytesOf(o);
    };
    // Sets one key on the object at the given index and puts the changed object back into the
    // array. The array and the object are copies, so the change only lasts if they are inserted
    // again.
    const auto withObject = [&](int index, const char* key, const QJsonValue& value) {
        return with([=](QJsonObject& o) {
            QJsonArray objects = o.value("objects").toArray();
            QJsonObject object = objects.at(index).toObject();
            object.insert(QLatin1String(key), value);
            objects.replace(index, object);
            o.insert("objects", objects);
        });
    };
    const QByteArray stored = bytesOf(good);
    QJsonArray tooMany;
    // MaxObjects + 1 copies of the box, which is one object more than the limit allows.
    for (int i = 0; i <= MaxObjects; ++i)
        tooMany.append(good.value("objects").toArray().at(2));
    QByteArray hugePng = PictureIO::encodeJpeg(testpics::gradient(4, 4)); // no PNG at all

    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty", QByteArray(), "damaged"},
        {"cut short", stored.left(stored.size() / 2), "damaged"},
        {"not an object", "[1, 2, 3]", "damaged"},
        {"another program's", with([](QJsonObject& o) { o.insert("format", "something-else"); }), "no recovery record"},
        {"a future format", with([](QJsonObject& o) { o.insert("version", 2); }), "newer version"},
        {"no version", with([](QJsonObject& o) { o.remove("version"); }), "\"version\""},
        {"too many objects", with([&](QJsonObject& o) { o.insert("objects", tooMany); }), "at most 10000"},
        {"a huge text", withObject(1, "text", QString(MaxTextLength + 1, u'x')), "\"text\""},
        {"a huge width", withObject(0, "width", 1e9), "\"width\""},
        {"a width of a fraction", withObject(0, "width", 2.5), "\"width\""},
        {"a negative direction", withObject(4, "direction", -1), "\"direction\""},
        {"a huge size", withObject(2, "dimW", 1e12), "\"dimW\""},
        {"a colour as text", withObject(2, "fillColor", "red"), "\"fillColor\""},
        {"a picture that is not there", withObject(6, "picture", 7), "\"picture\""},
        {"an unknown kind", withObject(0, "kind", "hologram"), "kind"},
        {"a region of an unknown style", withObject(9, "style", "smear"), "style"},
        {"a block too small to hide", withObject(9, "blockSize", 2), "\"blockSize\""},
        {"a blur beyond its end", withObject(10, "blurRadius", 65), "\"blurRadius\""},
        {"a rectangle far outside", withObject(0, "rect", QJsonArray{1e300, 0, 10, 10}), "rectangle"},
        {"a rectangle of three", withObject(0, "rect", QJsonArray{0, 0, 10}), "rectangle"},
        {"a negative width of rectangle", withObject(0, "rect", QJsonArray{0, 0, -10, 10}), "rectangle"},
        {"a picture that is no PNG", with([&](QJsonObject& o) {
             // Replaces the first stored picture with the base64 of a JPEG and keeps the second
             // picture, so only the unreadable image is wrong.
             o.insert("pictures", QJsonArray{QString::fromLatin1(hugePng.toBase64()), o.value("pictures").toArray().at(1)});
         }), "cannot be read"},
        {"an unknown step", with([](QJsonObject& o) { o.insert("steps", QJsonArray{"turnLeft", "explode"}); }), "turn or crop"},
        {"a slider beyond its end", with([](QJsonObject& o) { o.insert("sliders", QJsonArray{0, 101, 0}); }), "slider"},
        {"a hash of another length", with([](QJsonObject& o) {
             QJsonObject file = o.value("file").toObject();
             file.insert("sha256", "abcd");
             o.insert("file", file);
         }), "SHA-256"},
        {"no time", with([](QJsonObject& o) { o.insert("made", "yesterday"); }), "time"},
    };
    // Each case must throw LumacetError. A normal return is recorded as a failure, and any other
    // exception type fails the test outright. The message must begin with the common prefix and
    // contain the case's own word, which shows which check refused it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            FromJson(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const LumacetError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The recovery record cannot be used: ")))
                << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << qPrintable(e.message());
        }
    }
}

TEST(RecoveryRecord, AFileIsKnownByItsBytesNotOnlyItsSizeAndTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    PictureIO::saveJpeg(path, testpics::gradient(16, 16));
    // Describing the same unchanged file twice must give equal results. This shows the description
    // depends only on the file's path, size, time and contents.
    const SourceFile before = DescribeFile(path);
    EXPECT_EQ(before.path, path);
    EXPECT_EQ(before.size, QFile(path).size());
    EXPECT_EQ(before.sha256.size(), 32);
    EXPECT_EQ(DescribeFile(path), before);

    // The same size and modification time, one byte else: another file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
    // peek reads the byte without moving the position, so the following write overwrites that same
    // byte, three bytes before the end. Flipping its lowest bit keeps the size unchanged.
    f.seek(f.size() - 3);
    const char c = f.peek(1).at(0);
    f.write(QByteArray(1, char(c ^ 1)));
    // The write is flushed before the old modification time is put back. Otherwise a buffered
    // write reaching the file later could change the time again.
    f.flush();
    f.setFileTime(modified, QFileDevice::FileModificationTime);
    f.close();
    // Size and modification time match the earlier description, yet the two descriptions differ.
    // Only the SHA-256 of the contents can account for this.
    const SourceFile after = DescribeFile(path);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_NE(after, before);
    // Describing a file that does not exist throws instead of returning an empty description.
    EXPECT_THROW(DescribeFile(dir.filePath(QStringLiteral("gone.jpg"))), LumacetError);
}
