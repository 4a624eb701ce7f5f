#include "app/InstallPaths.h"

#include "app/Common.h"

#include <QDir>
#include <QFileInfo>

QString ShippedGalleryFolder(const QString& appFolder)
{
    const QString beside = JoinPath(appFolder, QStringLiteral("ImageObjects"));
    if (QFileInfo(beside).isDir())
        return beside;
    // Relative to the executable, so an install to any prefix finds its own data.
    const QString installed =
        QDir::cleanPath(JoinPath(appFolder, QStringLiteral("../share/lumacet/ImageObjects")));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}
