#include "gallery/GalleryFiles.h"

#include "app/Common.h"
#include "gallery/PictureLoader.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {
QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString GalleryFolder()
{
    const QString& folder = folderOverride();
    return folder.isEmpty() ? JoinPath(AppFolder, QStringLiteral("ImageObjects")) : folder;
}

void SetGalleryFolderOverride(const QString& folder) { folderOverride() = folder; }

QStringList ListGalleryFiles(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // The iterator keeps the file system's own order; the file-type test comes from
    // the directory entry itself, so a large folder costs no extra look-up per file.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue; // hidden
        if (FormatFromExtension(name) != PictureFormat::Unknown)
            names << name;
    }
    return names;
}
