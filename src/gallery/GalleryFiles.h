#pragma once
// Where the gallery's pictures come from and which files it lists.
#include <QString>
#include <QStringList>

// The folder "ImageObjects" beside the executable (JoinPath(AppFolder, "ImageObjects")),
// or the installed one when there is none beside it, unless a test has set a folder of its own.
QString GalleryFolder();
// Tests point the gallery at a folder they made; an empty folder restores the rule.
void SetGalleryFolderOverride(const QString& folder);

// The names of the picture files in folder, by name without regard to case (the
// order a file manager shows; the directory's own order is a hash on most Linux
// file systems, which no user can predict): files only (no folders, no hidden files, no "." or ".."), whose extension, in any
// case, names a format the picture loader reads. A missing folder lists nothing.
QStringList ListGalleryFiles(const QString& folder);
