#pragma once
// Fonts on the picture. Objects keep the face name the user chose, including the
// common Windows names ("Arial", "Times New Roman", "Courier New"), which are drawn
// in an installed family with the same metrics. Sizes in points become pixels at a
// fixed 96 per inch, so the picture never depends on the screen that drew it.
#include <QFont>
#include <QString>
#include <QStringList>

// A face, a size in points and the style bits (bold 1, italic 2, underline 4, strike-out 8).
struct TextFont {
    QString face;
    int points = 10;
    int style = 0;
};

// The largest pixel size a text is drawn at.
constexpr int MaxFontPixels = 12000;

// Points to pixels at 96 per inch, halves away from zero (at least 1 pixel, at most
// MaxFontPixels).
int PointsToPixels(int points);

// The installed family that stands in for a Windows face name, or an empty string
// when the face itself is installed or no stand-in is.
QString MetricSubstitute(const QString& face);

// The installed families plus every Windows face name whose stand-in is installed,
// sorted without regard to case.
QStringList OfferedFontFaces();

// Counts the changes of the installed fonts that the program has been told of
// (fonts added or removed while it runs); whatever was looked up or measured under
// another count is out of date. Needs the application object to notice changes.
quint64 FontGeneration();

// The font that draws a TextFont on the picture.
QFont PictureFont(const TextFont& font);
