#pragma once
// The last used properties of each kind of annotation, kept between runs under
// one registry key per kind. One table lays out every key and value; reading at
// start and writing at close both walk it, so the two can never drift apart.
#include "platform/VclColor.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <variant>
#include <vector>

class Registry;
class TImageArrow;
class TImageBitmap;
class TImageGrid;
class TImageHiddenRegion;
class TImageLine;
class TImageShape;
class TImageText;

// Every stored value in its stored form: colours as their 32-bit values, list
// choices as numbers, the text style as its bit sum. The initial values are the
// built-in defaults.
struct AnnotationDefaultValues {
    qint32 arrowFillColor = qint32(clYellow), arrowEdgeColor = qint32(clBlack), arrowWidth = 5, arrowDirection = 0,
           arrowHeadSize = 0, arrowDimW = 0, arrowDimH = 0;
    qint32 boxFillColor = qint32(clYellow), boxEdgeColor = qint32(clBlack), boxWidth = 5, boxDimW = 0, boxDimH = 0;
    qint32 circleFillColor = qint32(clYellow), circleEdgeColor = qint32(clBlack), circleWidth = 5, circleDimW = 0,
           circleDimH = 0;
    qint32 lineFillColor = qint32(clYellow), lineEdgeColor = qint32(clBlack), lineWidth = 5, lineDirection = 0,
           lineDimW = 0, lineDimH = 0;
    qint32 textColor = qint32(clYellow), textBkColor = qint32(clNone), textOutlineColor = qint32(clNone);
    QString textFont = QStringLiteral("Arial");
    qint32 textSize = 14, textStyle = 1;
    bool saveText = false;
    qint32 textDimW = 0, textDimH = 0;
    qint32 gridDimensions = 6, gridLineColor = qint32(clWhite), gridLineWidth = 2, gridHeadingStyleRows = 1,
           gridHeadingStyleColumns = 2, gridHeadingColor = qint32(clWhite);
    qint32 bitmapDimW = 100, bitmapDimH = 0;
    qint32 hiddenRegionStyle = 0, hiddenRegionBlockSize = 16, hiddenRegionBlurRadius = 16, hiddenRegionDimW = 0,
           hiddenRegionDimH = 0;
};

enum class StoredType { Integer, Boolean, String };

struct AnnotationDefaultsEntry {
    const char* key;  // full key path
    const char* name; // value name
    std::variant<qint32 AnnotationDefaultValues::*, bool AnnotationDefaultValues::*, QString AnnotationDefaultValues::*>
        field;
    // Turns what was read into what is kept; value before reading is the default.
    qint32 (*adjust)(qint32 read, qint32 before) = nullptr;
    // The choices the panel offers; a number read outside them is brought to the
    // nearer end.
    qint32 low = std::numeric_limits<qint32>::min(), high = std::numeric_limits<qint32>::max();

    StoredType type() const;
};

// The layout, in the order of reading.
const std::vector<AnnotationDefaultsEntry>& AnnotationDefaultsLayout();

// Reads every value over the current ones, each with the current one as its
// default; a missing number is written back at once, a missing "Font" is not.
// A value stored with another type keeps its default and goes into problems as a
// sentence naming key, value and what was stored; so does a number outside the
// choices the panel offers, which is brought into them. Reading goes on.
void ReadAnnotationDefaults(Registry& registry, AnnotationDefaultValues& values, QStringList& problems);
// Writes every value (failures are the registry's to report).
void WriteAnnotationDefaults(Registry& registry, const AnnotationDefaultValues& values);

// The defaults objects and the stored values, both ways.
struct AnnotationDefaultObjects {
    TImageArrow& arrow;
    TImageShape& box;
    TImageShape& circle;
    TImageLine& line;
    TImageText& text;
    TImageGrid& grid;
    TImageBitmap& bitmap;
    TImageHiddenRegion& hiddenRegion;
    bool& saveText;
};
AnnotationDefaultValues ValuesOfDefaults(const AnnotationDefaultObjects& objects);
void ApplyValuesToDefaults(const AnnotationDefaultValues& values, AnnotationDefaultObjects& objects);

// Holds a flag at 1 for its lifetime and puts it back to 0 whatever happens.
class FlagHold {
public:
    explicit FlagHold(int& flag) : m_flag(flag) { m_flag = 1; }
    ~FlagHold() { m_flag = 0; }
    FlagHold(const FlagHold&) = delete;
    FlagHold& operator=(const FlagHold&) = delete;

private:
    int& m_flag;
};
