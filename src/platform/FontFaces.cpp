#include "platform/FontFaces.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

struct Substitute {
    const char* face;
    const char* standIns[2];
};

// Families drawn with the metrics of the Windows faces, so texts keep their size.
constexpr Substitute Substitutes[] = {
    {"Arial", {"Liberation Sans", "Arimo"}},
    {"Times New Roman", {"Liberation Serif", "Tinos"}},
    {"Courier New", {"Liberation Mono", "Cousine"}},
};

quint64 generation = 0;

} // namespace

quint64 FontGeneration()
{
    // Watched from the first question on, once per application object.
    static QPointer<QGuiApplication> watched;
    if (qGuiApp && watched != qGuiApp) {
        watched = qGuiApp;
        ++generation;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ++generation; });
    }
    return generation;
}

int PointsToPixels(int points)
{
    const long long scaled = (static_cast<long long>(points) * 96 * 2 + 72) / 144;
    // Font metrics wrap round once a font's ascent passes 16,384 pixels (about 18,000
    // pixels of Arial): larger sizes are drawn at the largest size that measures right.
    return int(std::clamp<long long>(points > 0 ? scaled : 1, 1, MaxFontPixels));
}

QString MetricSubstitute(const QString& face)
{
    for (const Substitute& s : Substitutes) {
        if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) != 0)
            continue;
        // Every paint asks; the installed families are listed once per name and
        // again after fonts were installed or removed.
        static QHash<QString, QString> known;
        static quint64 listedIn = FontGeneration();
        if (listedIn != FontGeneration()) {
            known.clear();
            listedIn = FontGeneration();
        }
        const QString key = QLatin1String(s.face);
        if (auto it = known.constFind(key); it != known.constEnd())
            return *it;
        QString found;
        const QStringList installed = QFontDatabase::families();
        if (!installed.contains(key, Qt::CaseInsensitive))
            for (const char* standIn : s.standIns)
                if (installed.contains(QLatin1String(standIn), Qt::CaseInsensitive)) {
                    found = QLatin1String(standIn);
                    break;
                }
        known.insert(key, found);
        return found;
    }
    return QString();
}

QStringList OfferedFontFaces()
{
    QStringList faces = QFontDatabase::families();
    // Private families (names beginning with a dot) are not for the user.
    faces.erase(std::remove_if(faces.begin(), faces.end(), [](const QString& f) { return f.startsWith(u'.'); }),
                faces.end());
    for (const Substitute& s : Substitutes) {
        const QString face = QLatin1String(s.face);
        if (!faces.contains(face, Qt::CaseInsensitive) && !MetricSubstitute(face).isEmpty())
            faces.append(face);
    }
    std::sort(faces.begin(), faces.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return faces;
}

QFont PictureFont(const TextFont& font)
{
    QFont f;
    const QString standIn = MetricSubstitute(font.face);
    f.setFamilies(standIn.isEmpty() ? QStringList{font.face} : QStringList{font.face, standIn});
    f.setPixelSize(PointsToPixels(font.points));
    f.setBold(font.style & 1);
    f.setItalic(font.style & 2);
    f.setUnderline(font.style & 4);
    f.setStrikeOut(font.style & 8);
    return f;
}
