#include "gallery/GalleryFiles.h"

#include "app/Common.h"
#include "app/InstallPaths.h"
#include "gallery/PictureLoader.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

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
    return folder.isEmpty() ? ShippedGalleryFolder(AppFolder) : folder;
}

void SetGalleryFolderOverride(const QString& folder) { folderOverride() = folder; }

QStringList ListGalleryFiles(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // The extension is looked at
    // first, and the file type comes from the directory entry itself, so a folder of
    // thousands of files costs no look-up per file (only entries of unknown type and
    // links are looked up).
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    const QByteArray prefix = QFile::encodeName(AddTrailingBackslash(folder));
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // ".", ".." and hidden files
        const QString name = QFile::decodeName(entry->d_name);
        if (FormatFromExtension(name) == PictureFormat::Unknown)
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            regular = ::stat((prefix + entry->d_name).constData(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (regular) // no folders, devices, pipes or sockets
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b; // names differing only in case keep one order
    });
    return names;
}
