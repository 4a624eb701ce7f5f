/*
 * Keeps one built-in object of each annotation kind, whose properties serve as the defaults for
 * the next new object of that kind. The registry is reached through AnnotationDefaultValues, a
 * flat set of values. Loading takes the values out of the objects, lets the registry read over
 * them and puts the result back. Storing takes the values out of the objects, lets the caller
 * overwrite those the window's controls show, and writes them all.
 */
#include "app/ObjectDefaults.h"

ObjectDefaults::ObjectDefaults()
    : FArrowDefaults(std::make_unique<TImageArrow>(0, clYellow, clBlack, 5, 0, 0, 0)),
      FTextDefaults(std::make_unique<TImageText>(QString(), QStringLiteral("Arial"), 14, clYellow, clNone, clNone, 1, 0, 0)),
      FBoxDefaults(std::make_unique<TImageBox>(clYellow, clBlack, 5, 0, 0)),
      FCircleDefaults(std::make_unique<TImageCircle>(clYellow, clBlack, 5, 0, 0)),
      FLineDefaults(std::make_unique<TImageLine>(0, clYellow, clBlack, 5, 0, 0)),
      FGridDefaults(std::make_unique<TImageGrid>(6, clWhite, 2, 1, 2, clWhite)),
      FBitmapDefaults(std::make_unique<TImageBitmap>(nullptr, clWhite, 100, 0)),
      FHiddenRegionDefaults(std::make_unique<TImageHiddenRegion>(hsPixelate, TImageHiddenRegion::DefaultStrength,
                                                                 TImageHiddenRegion::DefaultStrength, 0, 0))
{
}

AnnotationDefaultObjects ObjectDefaults::DefaultObjects()
{
    return {*FArrowDefaults, *FBoxDefaults, *FCircleDefaults, *FLineDefaults,
            *FTextDefaults,  *FGridDefaults, *FBitmapDefaults, *FHiddenRegionDefaults, FSaveText};
}

void ObjectDefaults::LoadAnnotationDefaults(Registry& registry, QStringList& problems)
{
    AnnotationDefaultObjects objects = DefaultObjects();
    // The values start as the objects' own, so ReadAnnotationDefaults only has to change what it
    // finds stored; ApplyValuesToDefaults then carries the result back into the same objects.
    AnnotationDefaultValues values = ValuesOfDefaults(objects);
    ReadAnnotationDefaults(registry, values, problems);
    ApplyValuesToDefaults(values, objects);
}

void ObjectDefaults::StoreAnnotationDefaults(Registry& registry,
                                             const std::function<void(AnnotationDefaultValues&)>& shown)
{
    // Sizes, the text style, the save option and what the panel cannot hold come
    // from the defaults objects; the rest is what the panel shows now.
    AnnotationDefaultValues values = ValuesOfDefaults(DefaultObjects());
    // shown runs after the values are taken from the objects, so whatever it sets replaces the
    // objects' value.
    shown(values);
    WriteAnnotationDefaults(registry, values);
}
