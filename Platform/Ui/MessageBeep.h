// The system's simple beep.
#pragma once

namespace torvi::ui {

void MessageBeep();

}  // namespace torvi::ui
