/*
 * Constructors for the annotation object kinds, and the owning list that keeps them in stacking
 * order. Each constructor passes its kind to the base, which also fills FKindName from KindName;
 * the size fields are then set in the body. Some constructors mask or clamp their inputs.
 * TImageObjectList holds unique pointers and throws std::out_of_range for a bad index given to
 * Items, Move or Delete.
 */
#include "objects/ImageClasses.h"

#include <algorithm>
#include <stdexcept>

QString KindName(TImageObjectKind kind)
{
    switch (kind) {
    case okArrow: return QStringLiteral("Arrow");
    case okText: return QStringLiteral("Text");
    case okBox: return QStringLiteral("Rectangle");
    case okCircle: return QStringLiteral("Circle");
    case okLine: return QStringLiteral("Line");
    case okGrid: return QStringLiteral("Grid");
    case okBitmap: return QStringLiteral("Image Object");
    case okHiddenRegion: return QStringLiteral("Hidden Region");
    }
    // A kind outside the enum gets an empty name.
    return {};
}

TImageObject::TImageObject(TImageObjectKind kind) : FKind(kind), FKindName(KindName(kind)) {}

TImageArrow::TImageArrow(qint32 direction, TColor fillColor, TColor edgeColor, qint32 width,
                         qint32 headSize, qint32 dimW, qint32 dimH)
    : TImageObject(okArrow), FDirection(direction), FFillColor(fillColor), FEdgeColor(edgeColor),
      FWidth(width), FHeadSize(headSize)
{
    // Base members cannot appear in a derived initialiser list, so the sizes are assigned here.
    FDimW = dimW;
    FDimH = dimH;
}

// Only the four low style bits are kept: 0x13 becomes 0x03, bold and italic.
TImageText::TImageText(const QString& text, const QString& fontName, qint32 size, TColor color,
                       TColor bkColor, TColor outlineColor, std::uint8_t style, qint32 dimW, qint32 dimH)
    : TImageObject(okText), FText(text), FFontName(fontName), FColor(color), FBkColor(bkColor),
      FOutlineColor(outlineColor), FSize(size), FStyle(style & 0x0F)
{
    FDimW = dimW;
    FDimH = dimH;
}

TImageShape::TImageShape(TImageObjectKind kind, TColor fillColor, TColor edgeColor, qint32 width,
                         qint32 dimW, qint32 dimH)
    : TImageObject(kind), FFillColor(fillColor), FEdgeColor(edgeColor), FWidth(width)
{
    FDimW = dimW;
    FDimH = dimH;
}

TImageLine::TImageLine(qint32 direction, TColor fillColor, TColor edgeColor, qint32 width, qint32 dimW,
                       qint32 dimH)
    : TImageObject(okLine), FDirection(direction), FFillColor(fillColor), FEdgeColor(edgeColor),
      FWidth(width)
{
    FDimW = dimW;
    FDimH = dimH;
}

// A grid takes no size, so FDimW and FDimH stay 0.
TImageGrid::TImageGrid(qint32 dimensions, TColor lineColor, qint32 lineWidth, std::uint8_t headingStyleRows,
                       std::uint8_t headingStyleColumns, TColor headingColor)
    : TImageObject(okGrid), FDimensions(dimensions), FLineColor(lineColor), FLineWidth(lineWidth),
      FHeadingStyleRows(headingStyleRows), FHeadingStyleColumns(headingStyleColumns),
      FHeadingColor(headingColor)
{
}

// A null source gives an empty picture.
TImageBitmap::TImageBitmap(const QImage* source, TColor transparentColor, qint32 dimW, qint32 dimH)
    : TImageObject(okBitmap), FPicture(source ? *source : QImage()),
      FTransparentColor(transparentColor)
{
    FDimW = dimW;
    FDimH = dimH;
}

// Any style other than hsBlur becomes hsPixelate. Both strengths are clamped, so a block size of
// 100 becomes 64 and one of 2 becomes 8.
TImageHiddenRegion::TImageHiddenRegion(std::uint8_t style, qint32 blockSize, qint32 blurRadius, qint32 dimW,
                                       qint32 dimH)
    : TImageObject(okHiddenRegion), FStyle(style == hsBlur ? hsBlur : hsPixelate),
      FBlockSize(std::clamp(blockSize, MinBlockSize, MaxBlockSize)),
      FBlurRadius(std::clamp(blurRadius, MinBlurRadius, MaxBlurRadius))
{
    FDimW = dimW;
    FDimH = dimH;
}

TImageObject* TImageObjectList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds");
    return m_items[size_t(index)].get();
}

int TImageObjectList::Add(std::unique_ptr<TImageObject> object)
{
    m_items.push_back(std::move(object));
    // The new object is always last, so its index is Count() - 1.
    return Count() - 1;
}

// The target index refers to the list after removal. Moving 0 to 2 in [A,B,C] removes A to leave
// [B,C], then inserts it at 2, giving [B,C,A].
void TImageObjectList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        throw std::out_of_range("List index out of bounds");
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
}

void TImageObjectList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds");
    // Erasing the unique pointer destroys the object.
    m_items.erase(m_items.begin() + index);
}
