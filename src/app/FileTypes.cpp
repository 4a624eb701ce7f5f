/*
 * Tells JPEG paths, by their last extension, from the files the editor refuses.
 */
#include "app/FileTypes.h"

bool HasJpegExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // The dot is kept: "shot.jpg.bak" gives ".bak" and is refused.
    const QString ext = path.mid(dot);
    return ext.compare(QStringLiteral(".jpg"), Qt::CaseInsensitive) == 0
        || ext.compare(QStringLiteral(".jpeg"), Qt::CaseInsensitive) == 0;
}

QString UnsupportedFileTypeMessage()
{
    return QStringLiteral("The internal image editor only supports JPG file types.");
}
