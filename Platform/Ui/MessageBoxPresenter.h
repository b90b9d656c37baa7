// Message boxes on screen: the presenter every program installs at start-up when a display
// exists. A box is always shown on the user-interface thread; a worker that raises one waits
// there for the user's answer while the interface keeps running.
#pragma once

#include "UserMessage.h"

namespace torvi::ui {

// Shows the toolkit's modal box (caption, text, icon, buttons, default button) over the active
// window and answers the button pressed. Call on the user-interface thread.
int ShowToolkitMessageBox(const UserMessage& message);

// A presenter that runs `show` on the user-interface thread, from whatever thread the box is
// raised on, and hands its answer back. Without an application object it answers the default.
UserMessagePresenter MakeInterfaceThreadPresenter(UserMessagePresenter show = ShowToolkitMessageBox);

// True when boxes can be seen: a real display, not the offscreen or minimal platform.
bool CanShowMessageBoxes();

}  // namespace torvi::ui
