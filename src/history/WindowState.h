#pragma once
// The window's state as undo and redo see it: taken from the parts of the window
// as an EditState, and put back into them.
#include "history/EditState.h"

class AdjustmentPanel;
class Document;
class LayeredView;
class ObjectEditor;
class PictureObjects;
class PropertiesPanel;

struct WindowParts {
    Document& document;
    AdjustmentPanel& adjustments;
    ObjectEditor& objects;
    PropertiesPanel& properties;
    PictureObjects& pictures;
    LayeredView& view;
};

// earlier lends the records of unchanged objects.
EditState CaptureEditState(const WindowParts& parts, const EditState& earlier);
// pictureChanged: the working picture was replaced, so the shown picture is derived again.
void RestoreEditState(const WindowParts& parts, const EditState& state, bool pictureChanged);
