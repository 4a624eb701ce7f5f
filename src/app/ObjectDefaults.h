#pragma once
// The properties the next new object of each kind takes where the panel does not
// say (sizes, the text style, the picture objects' size) and the "save text"
// choice: eight defaults objects, read from the registry when the window shows and
// written back when it closes.
#include "app/AnnotationDefaults.h"
#include "objects/ImageClasses.h"

#include <functional>
#include <memory>

class ObjectDefaults {
public:
    ObjectDefaults(); // the built-in values

    TImageArrow& arrow() { return *FArrowDefaults; }
    TImageText& text() { return *FTextDefaults; }
    TImageShape& box() { return *FBoxDefaults; }
    TImageShape& circle() { return *FCircleDefaults; }
    TImageLine& line() { return *FLineDefaults; }
    TImageGrid& grid() { return *FGridDefaults; }
    TImageBitmap& bitmap() { return *FBitmapDefaults; }
    TImageHiddenRegion& hiddenRegion() { return *FHiddenRegionDefaults; }
    bool& saveText() { return FSaveText; }

    AnnotationDefaultObjects DefaultObjects();

    // Reads the stored values over the built-in ones; values of the wrong type go into problems.
    void LoadAnnotationDefaults(Registry& registry, QStringList& problems);
    // Writes the defaults; shown puts in what the window's controls show now, which
    // wins over the defaults objects.
    void StoreAnnotationDefaults(Registry& registry, const std::function<void(AnnotationDefaultValues&)>& shown);

private:
    std::unique_ptr<TImageArrow> FArrowDefaults;
    std::unique_ptr<TImageText> FTextDefaults;
    std::unique_ptr<TImageBox> FBoxDefaults;
    std::unique_ptr<TImageCircle> FCircleDefaults;
    std::unique_ptr<TImageLine> FLineDefaults;
    std::unique_ptr<TImageGrid> FGridDefaults;
    std::unique_ptr<TImageBitmap> FBitmapDefaults;
    std::unique_ptr<TImageHiddenRegion> FHiddenRegionDefaults;
    bool FSaveText = false;
};
