/*
 * Turns the window's unsaved edits into a recovery record and back: capture reads the edit state
 * and keeps its objects, sliders and picture steps with the source file and a UTC time; replay
 * puts the picture steps back first, then rebuilds an edit state from the record and restores it.
 */
#include "recovery/RecoveryState.h"

#include "adjust/AdjustmentPanel.h"
#include "app/Document.h"
#include "objects/PropertiesPanel.h"

namespace recovery {

std::optional<Record> CaptureRecord(const WindowParts& parts, const SourceFile& source)
{
    // No record when no file is described, nothing is modified, or a save merged the objects
    // without writing them.
    if (source.path.isEmpty() || !parts.document.modified() || parts.document.mergedUnwritten())
        return std::nullopt;
    const EditState state = CaptureEditState(parts, EditState());
    Record record;
    record.source = source;
    record.made = QDateTime::currentDateTimeUtc();
    record.sliders = state.sliders;
    record.steps = state.pictureSteps;
    record.items.reserve(state.items.size());
    for (const EditState::Item& item : state.items)
        record.items.push_back({item.object, item.location});
    return record;
}

void ReplayRecord(const WindowParts& parts, const Record& record)
{
    parts.adjustments.ReplayPictureSteps(record.steps);
    EditState state;
    for (const Record::Item& item : record.items)
        state.items.push_back({item.object, item.location, nullptr});
    state.sliders = record.sliders;
    const bool adjusted = !record.steps.empty() || record.sliders != std::array<int, 3>{};
    // Any count above nothing: what the user did is unsaved.
    state.counter = int(record.items.size() + record.steps.size()) + (adjusted ? 1 : 0);
    // An empty record (no objects, no steps, sliders all zero) gives 0 above, raised to 1 here;
    // two objects and one step give 2 + 1 + 1 = 4.
    state.counter = std::max(state.counter, 1);
    state.apply = true;
    state.adjustmentUnsaved = adjusted;
    state.pictureSteps = record.steps;
    // The panel values come from the properties panel as it is now, not from the record.
    state.panel = parts.properties.CapturePanelValues();
    RestoreEditState(parts, state, true);
}

} // namespace recovery
