#pragma once
// The recovery record taken from the parts of the window, and put back into them.
#include "history/WindowState.h"
#include "recovery/RecoveryRecord.h"

#include <optional>

namespace recovery {

// The edits since the last save on the file source describes; none when there are
// no unsaved changes, or when they can no longer be replayed onto the file (a save
// merged the objects but could not write them).
std::optional<Record> CaptureRecord(const WindowParts& parts, const SourceFile& source);

// Replays record onto the picture just opened from its file: the turns and crops,
// then the sliders and the objects; the result is unsaved, nothing selected.
void ReplayRecord(const WindowParts& parts, const Record& record);

} // namespace recovery
