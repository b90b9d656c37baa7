// The editor's command, control and message numbers, shared by its frame, view and application.
#pragma once

#include "ConvertJob.h"
#include "WinTypes.h"

namespace chunkel {

constexpr UINT IDD_CHUNKEL_FORM = 101;

constexpr UINT ID_CONVERT = 32772;
constexpr UINT ID_SELECT_FOLDER = 32773;
constexpr UINT ID_INFORMATION = 32774;
constexpr UINT ID_PLAY = 32778;
constexpr UINT ID_CANCEL_BATCH = 32779;

constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_HELP = 57670;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;

// Form controls.
constexpr int IDC_BATCH_BAR = 1015;
constexpr int IDC_STATUS = 1016;
constexpr int IDC_PLAY_BAR = 1019;
constexpr int IDC_SOURCE_EXT = 1020;
constexpr int IDC_TARGET_EXT = 1021;
constexpr int IDC_SUFFIX = 1022;

// The frame's timer that follows a playback.
constexpr UINT kPlaybackTimer = 1;
constexpr UINT kPlaybackTimerMs = 50;

}  // namespace chunkel
