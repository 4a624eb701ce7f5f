#pragma once
// Where the installed program finds what it ships with.
#include <QString>

// The picture gallery's folder: "ImageObjects" beside the executable when it exists
// (a build tree, or a copy of the program with its pictures), else the installed
// data folder share/lumacet/ImageObjects next to the executable's bin/ folder, else
// the folder beside the executable. appFolder: the executable's folder.
QString ShippedGalleryFolder(const QString& appFolder);
