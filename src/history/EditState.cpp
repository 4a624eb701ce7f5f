/*
 * Copies, compares and reuses annotation object records for undo steps. CloneObject and SameObject
 * both dispatch on FKind and cast to the class of that kind, so an object's kind must match its
 * class. CaptureItem reuses an unchanged record from the earlier state, found first by the live
 * object's address and then by index, and clones only when neither matches. SameObjects and
 * SameState then compare two states, skipping the deep comparison wherever two items already share
 * one record.
 */
#include "history/EditState.h"

namespace {
// An unchecked downcast: FKind must already have been tested against T.
template <class T>
const T& as(const TImageObject& o)
{
    return static_cast<const T&>(o);
}

template <class T>
std::unique_ptr<TImageObject> copyOf(const TImageObject& o)
{
    // Uses T's copy constructor, so the copy carries every field of the derived class, not only
    // the base part.
    return std::make_unique<T>(as<T>(o));
}
} // namespace

std::unique_ptr<TImageObject> CloneObject(const TImageObject& object)
{
    switch (object.FKind) {
    case okArrow: return copyOf<TImageArrow>(object);
    case okText: return copyOf<TImageText>(object);
    case okBox: return copyOf<TImageBox>(object);
    case okCircle: return copyOf<TImageCircle>(object);
    case okLine: return copyOf<TImageLine>(object);
    case okGrid: return copyOf<TImageGrid>(object);
    case okBitmap: return copyOf<TImageBitmap>(object);
    case okHiddenRegion: return copyOf<TImageHiddenRegion>(object);
    }
    // A kind outside the listed ones yields no copy.
    return nullptr;
}

bool SameObject(const TImageObject& a, const TImageObject& b)
{
    // The base fields are tested first, and a kind mismatch returns here, so every cast below is
    // on two objects of the same class.
    if (a.FKind != b.FKind || a.FDimW != b.FDimW || a.FDimH != b.FDimH || a.FKindName != b.FKindName)
        return false;
    switch (a.FKind) {
    case okArrow: {
        const auto &x = as<TImageArrow>(a), &y = as<TImageArrow>(b);
        return x.FDirection == y.FDirection && x.FFillColor == y.FFillColor && x.FEdgeColor == y.FEdgeColor
            && x.FWidth == y.FWidth && x.FHeadSize == y.FHeadSize;
    }
    case okText: {
        const auto &x = as<TImageText>(a), &y = as<TImageText>(b);
        return x.FText == y.FText && x.FFontName == y.FFontName && x.FColor == y.FColor && x.FBkColor == y.FBkColor
            && x.FOutlineColor == y.FOutlineColor && x.FSize == y.FSize && x.FStyle == y.FStyle;
    }
    // Box and circle share TImageShape's fields, so one comparison serves both; their kinds are
    // already known to be equal.
    case okBox:
    case okCircle: {
        const auto &x = as<TImageShape>(a), &y = as<TImageShape>(b);
        return x.FFillColor == y.FFillColor && x.FEdgeColor == y.FEdgeColor && x.FWidth == y.FWidth;
    }
    case okLine: {
        const auto &x = as<TImageLine>(a), &y = as<TImageLine>(b);
        return x.FDirection == y.FDirection && x.FFillColor == y.FFillColor && x.FEdgeColor == y.FEdgeColor
            && x.FWidth == y.FWidth;
    }
    case okGrid: {
        const auto &x = as<TImageGrid>(a), &y = as<TImageGrid>(b);
        return x.FDimensions == y.FDimensions && x.FLineColor == y.FLineColor && x.FLineWidth == y.FLineWidth
            && x.FHeadingStyleRows == y.FHeadingStyleRows && x.FHeadingStyleColumns == y.FHeadingStyleColumns
            && x.FHeadingColor == y.FHeadingColor;
    }
    case okHiddenRegion: {
        const auto &x = as<TImageHiddenRegion>(a), &y = as<TImageHiddenRegion>(b);
        return x.FStyle == y.FStyle && x.FBlockSize == y.FBlockSize && x.FBlurRadius == y.FBlurRadius;
    }
    case okBitmap: {
        const auto &x = as<TImageBitmap>(a), &y = as<TImageBitmap>(b);
        // Pictures are never changed in place: the same buffer is the same picture.
        return x.FTransparentColor == y.FTransparentColor
            && (x.FPicture.cacheKey() == y.FPicture.cacheKey() || x.FPicture == y.FPicture);
    }
    }
    // Only an unlisted kind reaches this, and it counts as changed.
    return false;
}

EditState::Item CaptureItem(const TImageObject& object, int index, const QRectF& location, const EditState& earlier)
{
    // Matching by address finds an object again after it has moved in the stack, so a reordered
    // but unchanged object keeps its record.
    for (const EditState::Item& e : earlier.items)
        if (e.live == &object && e.object && SameObject(*e.object, object))
            return {e.object, location, &object};
    // After a restore the live objects are fresh clones whose addresses match no earlier item. An
    // equal record at the same index is reused instead: for example, the live object at index 1 is
    // compared with earlier.items[1].
    if (index >= 0 && index < int(earlier.items.size()) && earlier.items[index].object
        && SameObject(*earlier.items[index].object, object))
        return {earlier.items[index].object, location, &object};
    // Neither match holds, so a new record is made; the live pointer is kept for the next capture
    // to find.
    return {std::shared_ptr<const TImageObject>(CloneObject(object)), location, &object};
}

bool SameObjects(const EditState& a, const EditState& b)
{
    if (a.items.size() != b.items.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        const EditState::Item &x = a.items[i], &y = b.items[i];
        // Items sharing one record skip the deep comparison; the rectangles must match exactly.
        if (x.location != y.location || (x.object != y.object && !SameObject(*x.object, *y.object)))
            return false;
    }
    return true;
}

bool SameState(const EditState& a, const EditState& b)
{
    // pictureSteps is compared too, so a turn or crop alone makes the states differ.
    return SameObjects(a, b) && a.selected == b.selected && a.sliders == b.sliders && a.counter == b.counter
        && a.apply == b.apply && a.adjustmentUnsaved == b.adjustmentUnsaved && a.pictureSteps == b.pictureSteps;
}
