#include "app/AnnotationDefaults.h"

#include "app/Settings.h"
#include "objects/ImageClasses.h"
#include "platform/LumacetError.h"
#include "platform/Registry.h"

#include <algorithm>

namespace {

using V = AnnotationDefaultValues;

#define NOTES_KEY "\\Software\\Tamsel\\Lumacet\\Notes\\"
constexpr const char* Arrows = NOTES_KEY "Arrows";
constexpr const char* Boxes = NOTES_KEY "Boxes";
constexpr const char* Circles = NOTES_KEY "Circles";
constexpr const char* Lines = NOTES_KEY "Lines";
constexpr const char* Text = NOTES_KEY "Text";
constexpr const char* Grid = NOTES_KEY "Grid";
constexpr const char* Bitmap = NOTES_KEY "Bitmap";
constexpr const char* HiddenRegions = NOTES_KEY "HiddenRegions";
#undef NOTES_KEY

// A stored width of 0 would make the open-shape button draw closed shapes: it
// takes the open width held before reading.
qint32 OpenWidth(qint32 read, qint32 before) { return read == 0 ? before : read; }
// Only the four style bits mean anything.
qint32 StyleBits(qint32 read, qint32) { return read & 0x0F; }

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

QString Shown(const QString& text) { return u'"' + text + u'"'; }

// What a value of the wrong type holds, for the user.
QString StoredInstead(const Registry& registry, const QString& name, StoredType expected)
{
    try {
        if (expected == StoredType::String)
            return QStringLiteral("the number %1 where a text belongs").arg(registry.ReadInteger(name));
        return QStringLiteral("the text %1 where a number belongs").arg(Shown(registry.ReadString(name)));
    } catch (const LumacetError&) {
        return QStringLiteral("a value that cannot be read");
    }
}

} // namespace

StoredType AnnotationDefaultsEntry::type() const
{
    return std::visit(Overloaded{[](qint32 V::*) { return StoredType::Integer; },
                                 [](bool V::*) { return StoredType::Boolean; },
                                 [](QString V::*) { return StoredType::String; }},
                      field);
}

const std::vector<AnnotationDefaultsEntry>& AnnotationDefaultsLayout()
{
    static const std::vector<AnnotationDefaultsEntry> layout = {
        {Arrows, "FillColor", &V::arrowFillColor},
        {Arrows, "EdgeColor", &V::arrowEdgeColor},
        {Arrows, "Width", &V::arrowWidth, nullptr, 1, 20},
        {Arrows, "Direction", &V::arrowDirection, nullptr, 0, 3},
        {Arrows, "HeadSize", &V::arrowHeadSize, nullptr, 0, 2},
        {Arrows, "DimW", &V::arrowDimW},
        {Arrows, "DimH", &V::arrowDimH},
        {Boxes, "FillColor", &V::boxFillColor},
        {Boxes, "EdgeColor", &V::boxEdgeColor},
        {Boxes, "Width", &V::boxWidth, OpenWidth, 1, 20},
        {Boxes, "DimW", &V::boxDimW},
        {Boxes, "DimH", &V::boxDimH},
        {Circles, "FillColor", &V::circleFillColor},
        {Circles, "EdgeColor", &V::circleEdgeColor},
        {Circles, "Width", &V::circleWidth, OpenWidth, 1, 20},
        {Circles, "DimW", &V::circleDimW},
        {Circles, "DimH", &V::circleDimH},
        {Lines, "FillColor", &V::lineFillColor},
        {Lines, "EdgeColor", &V::lineEdgeColor},
        {Lines, "Width", &V::lineWidth, nullptr, 1, 20},
        {Lines, "Direction", &V::lineDirection, nullptr, 0, 3},
        {Lines, "DimW", &V::lineDimW},
        {Lines, "DimH", &V::lineDimH},
        {Text, "Color", &V::textColor},
        {Text, "BkColor", &V::textBkColor},
        {Text, "OutlineColor", &V::textOutlineColor},
        {Text, "Font", &V::textFont},
        {Text, "Size", &V::textSize},
        {Text, "Style", &V::textStyle, StyleBits},
        {Text, "SaveText", &V::saveText},
        {Text, "DimW", &V::textDimW},
        {Text, "DimH", &V::textDimH},
        {Grid, "Dimensions", &V::gridDimensions, nullptr, 2, 9},
        {Grid, "LineColor", &V::gridLineColor},
        {Grid, "LineWidth", &V::gridLineWidth, nullptr, 1, 10},
        {Grid, "HeadingStyleRows", &V::gridHeadingStyleRows, nullptr, 0, 2},
        {Grid, "HeadinStyleColumns", &V::gridHeadingStyleColumns, nullptr, 0, 2}, // the name has always been spelt so
        {Grid, "HeadingColor", &V::gridHeadingColor},
        {Bitmap, "DimW", &V::bitmapDimW},
        {Bitmap, "DimH", &V::bitmapDimH},
        {HiddenRegions, "Style", &V::hiddenRegionStyle, nullptr, 0, 1},
        {HiddenRegions, "BlockSize", &V::hiddenRegionBlockSize, nullptr, TImageHiddenRegion::MinBlockSize,
         TImageHiddenRegion::MaxBlockSize},
        {HiddenRegions, "BlurRadius", &V::hiddenRegionBlurRadius, nullptr, TImageHiddenRegion::MinBlurRadius,
         TImageHiddenRegion::MaxBlurRadius},
        {HiddenRegions, "DimW", &V::hiddenRegionDimW},
        {HiddenRegions, "DimH", &V::hiddenRegionDimH},
    };
    return layout;
}

void ReadAnnotationDefaults(Registry& registry, AnnotationDefaultValues& values, QStringList& problems)
{
    for (const AnnotationDefaultsEntry& e : AnnotationDefaultsLayout()) {
        const QString key = QString::fromLatin1(e.key);
        const QString name = QString::fromLatin1(e.name);
        registry.OpenKey(key, true);
        try {
            std::visit(Overloaded{[&](qint32 V::*f) {
                                      qint32 read = values.*f;
                                      ReadIntegerDef(registry, name, read, values.*f);
                                      read = e.adjust ? e.adjust(read, values.*f) : read;
                                      // A damaged extreme would paint a picture over in a line
                                      // colour or lose an arrow's head.
                                      values.*f = std::clamp(read, e.low, e.high);
                                      if (values.*f != read)
                                          problems << QStringLiteral("The setting %1 under %2 holds %3, outside %4 to %5; "
                                                                     "%6 is used.")
                                                          .arg(Shown(name), key, QString::number(read),
                                                               QString::number(e.low), QString::number(e.high),
                                                               QString::number(values.*f));
                                  },
                                  [&](bool V::*f) { ReadBoolDef(registry, name, values.*f, values.*f); },
                                  [&](QString V::*f) { ReadStringDef(registry, name, values.*f, values.*f); }},
                       e.field);
        } catch (const LumacetError&) {
            // A damaged value must not cost the rest of the settings or the picture.
            const QString builtIn = std::visit(
                Overloaded{[&](qint32 V::*f) { return QString::number(values.*f); },
                           [&](bool V::*f) { return QString::number(values.*f ? 1 : 0); },
                           [&](QString V::*f) { return Shown(values.*f); }},
                e.field);
            problems << QStringLiteral("The setting %1 under %2 holds %3; the built-in value %4 is used.")
                            .arg(Shown(name), key, StoredInstead(registry, name, e.type()), builtIn);
        }
    }
}

void WriteAnnotationDefaults(Registry& registry, const AnnotationDefaultValues& values)
{
    for (const AnnotationDefaultsEntry& e : AnnotationDefaultsLayout()) {
        const QString name = QString::fromLatin1(e.name);
        registry.OpenKey(QString::fromLatin1(e.key), true);
        std::visit(Overloaded{[&](qint32 V::*f) { registry.WriteInteger(name, values.*f); },
                              [&](bool V::*f) { registry.WriteBool(name, values.*f); },
                              [&](QString V::*f) { registry.WriteString(name, values.*f); }},
                   e.field);
    }
}

AnnotationDefaultValues ValuesOfDefaults(const AnnotationDefaultObjects& o)
{
    AnnotationDefaultValues v;
    v.arrowFillColor = qint32(o.arrow.FFillColor);
    v.arrowEdgeColor = qint32(o.arrow.FEdgeColor);
    v.arrowWidth = o.arrow.FWidth;
    v.arrowDirection = o.arrow.FDirection;
    v.arrowHeadSize = o.arrow.FHeadSize;
    v.arrowDimW = o.arrow.FDimW;
    v.arrowDimH = o.arrow.FDimH;
    const auto shapeOut = [](const TImageShape& s, qint32& fill, qint32& edge, qint32& width, qint32& w, qint32& h) {
        fill = qint32(s.FFillColor);
        edge = qint32(s.FEdgeColor);
        width = s.FWidth;
        w = s.FDimW;
        h = s.FDimH;
    };
    shapeOut(o.box, v.boxFillColor, v.boxEdgeColor, v.boxWidth, v.boxDimW, v.boxDimH);
    shapeOut(o.circle, v.circleFillColor, v.circleEdgeColor, v.circleWidth, v.circleDimW, v.circleDimH);
    v.lineFillColor = qint32(o.line.FFillColor);
    v.lineEdgeColor = qint32(o.line.FEdgeColor);
    v.lineWidth = o.line.FWidth;
    v.lineDirection = o.line.FDirection;
    v.lineDimW = o.line.FDimW;
    v.lineDimH = o.line.FDimH;
    v.textColor = qint32(o.text.FColor);
    v.textBkColor = qint32(o.text.FBkColor);
    v.textOutlineColor = qint32(o.text.FOutlineColor);
    v.textFont = o.text.FFontName;
    v.textSize = o.text.FSize;
    v.textStyle = o.text.FStyle;
    v.saveText = o.saveText;
    v.textDimW = o.text.FDimW;
    v.textDimH = o.text.FDimH;
    v.gridDimensions = o.grid.FDimensions;
    v.gridLineColor = qint32(o.grid.FLineColor);
    v.gridLineWidth = o.grid.FLineWidth;
    v.gridHeadingStyleRows = o.grid.FHeadingStyleRows;
    v.gridHeadingStyleColumns = o.grid.FHeadingStyleColumns;
    v.gridHeadingColor = qint32(o.grid.FHeadingColor);
    v.bitmapDimW = o.bitmap.FDimW;
    v.bitmapDimH = o.bitmap.FDimH;
    v.hiddenRegionStyle = o.hiddenRegion.FStyle;
    v.hiddenRegionBlockSize = o.hiddenRegion.FBlockSize;
    v.hiddenRegionBlurRadius = o.hiddenRegion.FBlurRadius;
    v.hiddenRegionDimW = o.hiddenRegion.FDimW;
    v.hiddenRegionDimH = o.hiddenRegion.FDimH;
    return v;
}

void ApplyValuesToDefaults(const AnnotationDefaultValues& v, AnnotationDefaultObjects& o)
{
    o.arrow.FFillColor = TColor(v.arrowFillColor);
    o.arrow.FEdgeColor = TColor(v.arrowEdgeColor);
    o.arrow.FWidth = v.arrowWidth;
    o.arrow.FDirection = v.arrowDirection;
    o.arrow.FHeadSize = v.arrowHeadSize;
    o.arrow.FDimW = v.arrowDimW;
    o.arrow.FDimH = v.arrowDimH;
    const auto shapeIn = [](TImageShape& s, qint32 fill, qint32 edge, qint32 width, qint32 w, qint32 h) {
        s.FFillColor = TColor(fill);
        s.FEdgeColor = TColor(edge);
        s.FWidth = width;
        s.FDimW = w;
        s.FDimH = h;
    };
    shapeIn(o.box, v.boxFillColor, v.boxEdgeColor, v.boxWidth, v.boxDimW, v.boxDimH);
    shapeIn(o.circle, v.circleFillColor, v.circleEdgeColor, v.circleWidth, v.circleDimW, v.circleDimH);
    o.line.FFillColor = TColor(v.lineFillColor);
    o.line.FEdgeColor = TColor(v.lineEdgeColor);
    o.line.FWidth = v.lineWidth;
    o.line.FDirection = v.lineDirection;
    o.line.FDimW = v.lineDimW;
    o.line.FDimH = v.lineDimH;
    o.text.FColor = TColor(v.textColor);
    o.text.FBkColor = TColor(v.textBkColor);
    o.text.FOutlineColor = TColor(v.textOutlineColor);
    o.text.FFontName = v.textFont;
    o.text.FSize = v.textSize;
    o.text.FStyle = std::uint8_t(v.textStyle); // the style bits were kept on reading
    o.saveText = v.saveText;
    o.text.FDimW = v.textDimW;
    o.text.FDimH = v.textDimH;
    o.grid.FDimensions = v.gridDimensions;
    o.grid.FLineColor = TColor(v.gridLineColor);
    o.grid.FLineWidth = v.gridLineWidth;
    o.grid.FHeadingStyleRows = v.gridHeadingStyleRows;
    o.grid.FHeadingStyleColumns = v.gridHeadingStyleColumns;
    o.grid.FHeadingColor = TColor(v.gridHeadingColor);
    o.bitmap.FDimW = v.bitmapDimW;
    o.bitmap.FDimH = v.bitmapDimH;
    o.hiddenRegion.FStyle = v.hiddenRegionStyle == hsBlur ? hsBlur : hsPixelate;
    o.hiddenRegion.FBlockSize = v.hiddenRegionBlockSize;
    o.hiddenRegion.FBlurRadius = v.hiddenRegionBlurRadius;
    o.hiddenRegion.FDimW = v.hiddenRegionDimW;
    o.hiddenRegion.FDimH = v.hiddenRegionDimH;
}
