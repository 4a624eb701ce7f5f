// A camera's preview beside a photo, from any file: the segments before the
// picture data are walked to the multi-picture index, the index is read, and the
// pictures it lists are decoded. A preview given back is in the photo's
// proportions and at least as large as asked; the index itself never lists more
// entries than it holds.
#include "FuzzCheck.h"

#include "platform/CameraPreview.h"
#include "platform/MultiPicture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The same bytes as an index segment.
    const auto entries = multipicture::Entries(QByteArray("MPF\0", 4) + bytes);
    FUZZ_CHECK(entries.size() <= 64 && qsizetype(entries.size()) * 16 <= bytes.size(), "entries within the index");

    static const QString path = QDir::temp().filePath(QStringLiteral("lumacet-fuzz-camerapreview-%1.jpg")
                                                          .arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    const QSize stored(1200, 800), atLeast(60, 40);
    const QImage preview = CameraPreview(path, stored, atLeast);
    if (!preview.isNull()) {
        const double ratio = double(preview.width()) / preview.height();
        FUZZ_CHECK(std::abs(ratio - 1.5) <= 0.015, "a preview in the photo's proportions");
        FUZZ_CHECK(preview.width() >= atLeast.width() && preview.height() >= atLeast.height(), "a preview as large as asked");
    }
    return 0;
}
