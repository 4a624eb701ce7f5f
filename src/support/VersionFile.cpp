/*
 * Parses the INI-style version file line by line into four signed numbers, using ParseDecimal to
 * accept each value, and compares two versions field by field.
 */
#include "support/VersionFile.h"

#include <QList>

namespace {

// A decimal integer with an optional sign and blanks around it; nothing else.
bool ParseDecimal(const QByteArray& text, qint32& value)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A sign is allowed only in front, and a sign alone is not a number: "+7" gives 7, while "-",
    // "1.5" and "7 ;x" fail.
    const int digitsFrom = (t.at(0) == '-' || t.at(0) == '+') ? 1 : 0;
    if (digitsFrom == t.size())
        return false;
    for (int i = digitsFrom; i < t.size(); ++i)
        if (t.at(i) < '0' || t.at(i) > '9')
            return false;
    bool ok = false;
    value = t.toInt(&ok, 10); // fails on overflow
    return ok;
}

} // namespace

TVersionNumbers ReadVersionFile(const QByteArray& iniText)
{
    TVersionNumbers v{-1, -1, -1, -1};
    bool found[4] = {false, false, false, false};
    static const QByteArray keys[4] = {"majorversion", "minorversion", "maintenance", "build"};
    qint32* fields[4] = {&v.Major, &v.Minor, &v.Maintenance, &v.Build};

    QByteArray text = iniText;
    // Without this, a leading UTF-8 byte order mark would stay on the first line and hide a
    // section header there.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    bool inSection = false;
    bool sectionSeen = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed(); // also drops the CR of CR LF
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            // A header without a closing bracket gives an empty name, which ends the current
            // section.
            const QByteArray name = close > 0 ? line.mid(1, close - 1).trimmed().toLower() : QByteArray();
            // Only the first section of that name counts, as the first key of a name does.
            inSection = !sectionSeen && name == "lumacet";
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inSection || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower();
        for (int i = 0; i < 4; ++i) {
            if (key != keys[i] || found[i])
                continue;
            // The key is marked found before its value is parsed, so a bad first value leaves -1,
            // and later lines with the same key are still ignored.
            found[i] = true;
            qint32 value = 0;
            if (ParseDecimal(line.mid(eq + 1), value))
                *fields[i] = value;
        }
    }
    return v;
}

QString FormatVersion(qint32 major, qint32 minor, qint32 maintenance, qint32 build)
{
    return VersionString({major, minor, maintenance, build});
}

bool IsNewerVersion(const TVersionNumbers& running, const TVersionNumbers& remote)
{
    if (running.Major != remote.Major)
        return running.Major < remote.Major;
    if (running.Minor != remote.Minor)
        return running.Minor < remote.Minor;
    if (running.Maintenance != remote.Maintenance)
        return running.Maintenance < remote.Maintenance;
    // Because the comparison is signed, a missing remote field (-1) is never newer: a running
    // build 0 against a missing remote build gives false.
    return running.Build < remote.Build;
}
