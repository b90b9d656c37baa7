// The Shift key as a latch: "pressed since the last query". The frames feed it from the key
// events of their window; a recorder's idle pass asks it and so never misses a press made
// between two passes.
#pragma once

namespace torvi::ui {

// Notes a press of the Shift key.
void NoteShiftPressed();
// True when Shift was pressed since the last call; the latch opens again.
bool ShiftPressedSinceLastQuery();

}  // namespace torvi::ui
