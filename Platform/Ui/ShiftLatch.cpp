/*
 * Keeps one atomic flag that a query reads and clears in one step.
 */
#include "ShiftLatch.h"

#include <atomic>

namespace torvi::ui {
namespace {

std::atomic<bool> gShiftPressed{false};

}  // namespace

void NoteShiftPressed() { gShiftPressed.store(true); }

bool ShiftPressedSinceLastQuery() { return gShiftPressed.exchange(false); }

}  // namespace torvi::ui
