#pragma once
// What an edit step restores: the objects with their layer rectangles in stacking
// order, the selection, the slider positions and the unsaved-changes state. The
// picture itself is not part of it; the steps that change it keep their own undo.
#include "adjust/PictureSteps.h"
#include "objects/ImageClasses.h"

#include <QRectF>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

struct EditState {
    struct Item {
        // Object records are shared between states while they are unchanged, so a
        // step costs one record for each object it changed and a pointer for the rest.
        std::shared_ptr<const TImageObject> object;
        QRectF location;
        const TImageObject* live = nullptr; // the object it was taken from, to find it again
    };
    std::vector<Item> items; // index 0 is the bottom
    int selected = -1;       // index into items, -1 for none
    std::array<int, 3> sliders{}; // brightness, contrast, saturation
    int counter = 0;
    bool apply = false;
    bool adjustmentUnsaved = false;
    PictureSteps pictureSteps; // the turns and crops since the picture was loaded or saved
    // The values the properties panel shows. They follow the rest, so they are kept
    // to be put back but make no step of their own.
    QVariantList panel;
};

// A copy of any object kind (a picture object shares its picture with the original).
std::unique_ptr<TImageObject> CloneObject(const TImageObject& object);

// Equal in every property the user can change; the measured size of a text, which
// painting fills in, is not compared.
bool SameObject(const TImageObject& a, const TImageObject& b);

// The item for the live object at index: the earlier state's record of the same
// object (or, after a restore, of the object at that index) when it is unchanged,
// else a new copy.
EditState::Item CaptureItem(const TImageObject& object, int index, const QRectF& location, const EditState& earlier);

bool SameObjects(const EditState& a, const EditState& b); // records, rectangles and order
bool SameState(const EditState& a, const EditState& b); // all but the panel
