// The command numbers every analysis program shares, their status-bar prompts, which state rule
// each command follows, and the engine's key tables (15999 for the analysis programs, 17000 for
// the digital tape).
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"

class KalimoEngine;

namespace torvi::engine {

enum Command : UINT {
  kCmdRecord = 5001,
  kCmdPlayback = 5002,
  kCmdZoomIn = 5020,
  kCmdZoomOut = 5021,
  kCmdFullPage = 5022,
  kCmdMoveLeft = 5023,
  kCmdMoveRight = 5024,
  kCmdMoveUp = 5025,
  kCmdMoveDown = 5026,
  kCmdScaleIn = 5030,
  kCmdScaleOut = 5031,
  kCmdFullScale = 5032,
  kCmdPage1 = 5040,
  kCmdPage2 = 5041,
  kCmdPage3 = 5042,
  kCmdInformation = 5045,
  kCmdMeasures = 5050,
  kCmdOptions = 5106,
  kCmdProgramFirst = 5200,
  kCmdProgramLast = 5232,
  kCmdProperties = 5300,
  kCmdManualZone = 5310,
  kCmdStartRecording = 5320,
  kCmdStopRecording = 5321,
  kCmdStop = 5325,
  kCmdPlay = 5326,
  kCmdCalibrateIntensity = 5328,
  kCmdRecallCalibration = 5329,
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileSave = 57603,
  kCmdFileSaveAs = 57604,
  kCmdPrintSetup = 57606,
  kCmdPrint = 57607,
  kCmdPrintPreview = 57609,
  kCmdRecentFile = 57616,  // to 57631
  kCmdCopy = 57634,
  kCmdCut = 57635,
  kCmdPaste = 57637,
  kCmdAbout = 57664,
  kCmdExit = 57665,
  kCmdToolbar = 59392,
  kCmdStatusBar = 59393,
};

enum class StateRule {
  kNone,           // not an engine command
  kCommandUI,      // asks KalimoEngine::OnUpdateCommandUI
  kPageSwitch,     // asks KalimoEngine::OnUpdatePageSwitchUI
  kAlwaysEnabled,  // no state rule
};

// A key of a command: a virtual key with its modifiers (FCONTROL, FSHIFT), none when 0.
struct CommandKey {
  UINT key = 0;
  UINT modifiers = 0;
};

// One row per command (or per range of commands): what the menus show, the status-bar prompt
// and tool tip ("prompt\ntip"), the state rule, the engine operation that runs it, its keys in
// the analysis programs' key table (15999) and in the frame's accelerators. The menus, the
// toolbar's tips, the view, the frame and the key tables all read these rows.
struct CommandRow {
  UINT first, last;
  const char* menuText;  // null: each program words it
  const char* prompt;    // null: none
  StateRule rule;
  void (*run)(KalimoEngine& engine, UINT command);  // null: the view, document or application runs it
  CommandKey keys[2];
  CommandKey frameKeys[2];
};
const std::vector<CommandRow>& CommandRows();
// The row of a command; null for a command of no row.
const CommandRow* FindCommand(UINT command);

// The status-bar prompt and tool tip ("prompt\ntip"), or null for a command without one.
const char* CommandPrompt(UINT command);
// The menu item's text ("&New\tCtrl+N"), or null when each program words it.
const char* CommandMenuText(UINT command);
StateRule CommandStateRule(UINT command);

// Runs the engine operation of a command; false when the command is not the engine's.
bool RunEngineCommand(KalimoEngine& engine, UINT command);

// Key tables: every entry is a virtual key, possibly with Ctrl.
constexpr UINT kVkEscape = 0x1B;
constexpr UINT kVkLeft = 0x25;
constexpr UINT kVkUp = 0x26;
constexpr UINT kVkRight = 0x27;
constexpr UINT kVkDown = 0x28;
constexpr UINT kVkNumpad0 = 0x60;
constexpr UINT kVkMultiply = 0x6A;
constexpr UINT kVkAdd = 0x6B;
constexpr UINT kVkSubtract = 0x6D;
constexpr int kAnalysisKeyTable = 15999;
constexpr int kDigitalTapeKeyTable = 17000;

struct KeyEntry {
  UINT key;
  bool control;
  UINT command;
  bool alt = false;
};
// The table's entries: the program's own when it set them, else the suite's; empty for an
// unknown table.
const std::vector<KeyEntry>& KeyTable(int table);
// The view keys every measurement program's table carries: keypad + - * (zoom in, out, full
// page), the same with Ctrl (vertical scale in, out, full) and the four arrows (moves).
const std::vector<KeyEntry>& ViewKeys();
// A program's own entries for a table id (programs carry variants of one id, some with Alt);
// they replace the suite's for that id in this process. No entries restore the suite's.
void SetProgramKeyTable(int table, std::vector<KeyEntry> entries);
// The frame's accelerators (resource 128 of every analysis program).
struct FrameKeyEntry {
  UINT modifiers;
  UINT key;
  UINT command;
};
const std::vector<FrameKeyEntry>& FrameKeyTable();

// Where the key was typed. Keypad keys arrive as keypad keys only while Num Lock is on, as the
// keyboard itself reports them; otherwise they are arrows and page keys.
struct KeyContext {
  bool mainWindowActive = true;
  bool mainWindowEnabled = true;
  bool focusInDialogOrText = false;
};
// The command of a key, or 0. Keys without Ctrl (letters, digits, arrows) act only while the
// main window is active and enabled and no dialog or text field holds the focus: a letter typed
// into a field must never start a recorder. Keys with Alt match only entries with Alt.
UINT TranslateKey(int table, UINT key, bool control, const KeyContext& context, bool alt = false);

}  // namespace torvi::engine
