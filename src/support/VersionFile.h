#pragma once
// The version file of the maker's web server and the comparison with the running
// version: plain functions on plain data.
#include "app/Common.h"

#include <QByteArray>
#include <QString>

// The four numbers of the section "Lumacet" of an INI text. Section and key names
// match without regard to case; a missing key, or a value that is not a decimal
// integer, reads as -1.
TVersionNumbers ReadVersionFile(const QByteArray& iniText);

// "1.6.A" for a release (build 0 or less, so a missing build too), "1.6.b5" for a beta.
QString FormatVersion(qint32 major, qint32 minor, qint32 maintenance, qint32 build);

// True when remote names a later version than running, comparing the four numbers
// in order as signed integers.
bool IsNewerVersion(const TVersionNumbers& running, const TVersionNumbers& remote);
