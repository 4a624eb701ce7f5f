#pragma once
// The recovery record: what the user has done to a picture since it was last
// saved, as plain data, and its stored form (versioned JSON). It names the file
// it was made from (path, size, modification time and a hash of its bytes), so
// that it is only ever replayed onto that same file: the sliders, the turns and
// crops in their order, and every object with its properties and layer
// rectangle in stacking order, picture objects with their pictures.
#include "objects/ImageClasses.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace recovery {

constexpr int FormatVersion = 1;
// A record beyond this is refused unread: no edit of a photograph comes near it.
constexpr qint64 MaxRecordBytes = qint64(512) << 20;
constexpr int MaxObjects = 10'000;
constexpr int MaxSteps = 10'000;
constexpr int MaxTextLength = 100'000;

enum class PictureStep { TurnLeft, TurnRight, Crop };

struct SourceFile {
    QString path;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch, UTC
    QByteArray sha256;   // of the file's bytes
    bool operator==(const SourceFile&) const = default;
};

// The file as it is on disk now; a file that cannot be read is a LumacetError.
SourceFile DescribeFile(const QString& path);

struct Record {
    SourceFile source;
    QDateTime made; // when the edits were made (the record written)
    std::array<int, 3> sliders{}; // brightness, contrast, saturation
    std::vector<PictureStep> steps;
    struct Item {
        std::shared_ptr<const TImageObject> object;
        QRectF location; // in picture pixels
    };
    std::vector<Item> items; // index 0 is the bottom
};

// The stored form. Pictures of picture objects go in once however many objects share them.
QByteArray ToJson(const Record& record);

// A record from its stored form. Anything but a whole record of a version this
// editor knows, within the limits above and with values the editor could have
// made, is a LumacetError saying what is wrong.
Record FromJson(const QByteArray& bytes);

} // namespace recovery
