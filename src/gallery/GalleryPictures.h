#pragma once
// The pictures of gallery files as picture objects hold them: a file is decoded
// once for the size of the edited picture and shared by every object made from
// it until the file changes; one that no object holds any more is let go at the
// next decode.
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

class GalleryPictures {
public:
    struct Picture {
        QImage image;
        bool damaged = false; // parts of the file could not be read
    };

    // The picture of path, reduced to fit within (see LoadGalleryPicture). A file that
    // cannot be read is a LumacetError naming it. A long decode shows the busy cursor.
    Picture load(const QString& path, QSize within);

    // How many decoded pictures are kept.
    size_t kept() const { return m_entries.size(); }

private:
    struct Entry {
        QString path;
        qint64 bytes = 0;
        QDateTime modified;
        QSize within;
        Picture picture;
    };
    std::vector<Entry> m_entries;
};
