#include "history/WindowState.h"

#include "adjust/AdjustmentPanel.h"
#include "app/Document.h"
#include "gallery/PictureObjects.h"
#include "objects/ObjectEditor.h"
#include "objects/PropertiesPanel.h"

EditState CaptureEditState(const WindowParts& parts, const EditState& earlier)
{
    EditState state;
    parts.objects.CaptureObjects(state, earlier);
    state.sliders = parts.adjustments.SliderPositions();
    state.counter = parts.document.changeCounter();
    state.apply = parts.document.modified();
    state.adjustmentUnsaved = parts.document.adjustmentUnsaved();
    state.pictureSteps = parts.document.pictureSteps();
    state.panel = parts.properties.CapturePanelValues();
    return state;
}

void RestoreEditState(const WindowParts& parts, const EditState& state, bool pictureChanged)
{
    parts.pictures.StopSizing();
    const std::vector<Layer*> layers = parts.objects.RestoreObjects(state);

    const bool slidersMoved = parts.adjustments.RestoreSliders(state.sliders);
    if (slidersMoved || pictureChanged) {
        parts.adjustments.ShowDerivedPicture();
        parts.adjustments.ShowImageSize();
    }

    if (state.selected >= 0 && state.selected < int(layers.size()))
        parts.objects.SelectObjectLayer(layers[size_t(state.selected)]);
    else
        parts.objects.ShowNothingSelected();
    // Picture layers get their image now, as a new picture object does.
    for (Layer* layer : layers)
        if (layer->type() == Layer::Type::Bitmap) {
            QImage none;
            parts.pictures.PaintPictureLayer(*layer, none, layer->location());
        }
    parts.pictures.StopSizing();
    // The values shown are those of the selected object already; with none selected
    // they are the values the next new object takes. Written as the program writes
    // them: no typed size becomes pending.
    parts.pictures.ProgramWrites([&] { parts.properties.RestorePanelValues(state.panel); });
    parts.document.setAdjustmentUnsaved(state.adjustmentUnsaved);
    parts.document.setPictureSteps(state.pictureSteps);
    parts.document.setChangeCounter(state.counter);
    parts.document.setModified(state.apply);
    parts.view.invalidate();
}
