#pragma once
// The header segments at the beginning of a JPEG file, walked without decoding:
// for readers that need one of them, or where it stands in the file.
#include <QByteArray>
#include <QByteArrayView>

#include <functional>

struct JpegSegment {
    int marker = 0;          // the byte after 0xFF
    qsizetype at = 0;        // where its marker starts in the data
    QByteArrayView payload;  // the bytes after its length
};

// Calls visit for each segment with a length, in order, from the start of image
// until the picture data (or the end of image), until visit returns false, or
// where the data ends or stops being a JPEG header (fill bytes and markers
// without a length are stepped over).
void ForEachJpegSegment(const QByteArray& data, const std::function<bool(const JpegSegment&)>& visit);
