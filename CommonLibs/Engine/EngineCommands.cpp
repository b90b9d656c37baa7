/*
 * Most answers given here come from one static list of command rows: prompts, menu texts, state
 * rules, the engine call behind a command, the analysis keys and the frame's accelerators.
 * FindCommand matches an id against the rows' ranges, and the small lookups build on it. For a
 * key, TranslateKey searches the table that KeyTable picks, a program's own entries before the
 * suite's, and hands back a command id without running it. The suite's tables are built at first
 * use and then stay as they are; only the programs' own tables can change later.
 */
#include "EngineCommands.h"

#include <map>

#include "CFrameWnd.h"
#include "KalimoEngine.h"

namespace torvi::engine {

namespace {

using Engine = KalimoEngine;
constexpr UINT kCtrl = FCONTROL;
constexpr UINT kShift = FSHIFT;
constexpr UINT kVkDelete = 0x2E;
constexpr UINT kVkInsert = 0x2D;

// The ids of two rows must not overlap, since FindCommand stops at the first row that holds the
// id. A null run makes RunEngineCommand return false, which leaves the command to its other
// handlers.
std::vector<CommandRow> MakeRows() {
  const StateRule ui = StateRule::kCommandUI, page = StateRule::kPageSwitch, always = StateRule::kAlwaysEnabled,
                  none = StateRule::kNone;
  // The program commands take three rows because a key leads to its row's first id: 5201 needs a
  // row of its own to be reached by A. The row from 5202 to 5232 shares one handler that works
  // from the offset, so 5207 calls OnProgramCommand with 7. Within the first key list a key and
  // its Ctrl state should occur once: the keypad plus zooms in alone and scales in with Ctrl.
  return {
      {kCmdRecord, kCmdRecord, "Start &Recorder\tR", "Start recorder\nRecord", ui,
       [](Engine& e, UINT) { e.RecordIntoNewDocument(); }, {{'R'}}, {}},
      {kCmdPlayback, kCmdPlayback, "&Playback\tP", "Playback\nPlayback", ui, [](Engine& e, UINT) { e.OnPlayback(); },
       {{'P'}}, {}},
      {kCmdZoomIn, kCmdZoomIn, "Zoom In\t[+]", "Zoom in\nZoom in", ui, [](Engine& e, UINT) { e.ZoomIn(); },
       {{kVkAdd}}, {}},
      {kCmdZoomOut, kCmdZoomOut, "Zoom Out\t[-]", "Zoom out\nZoom out", ui, [](Engine& e, UINT) { e.ZoomOut(); },
       {{kVkSubtract}}, {}},
      {kCmdFullPage, kCmdFullPage, "Full page\t[*]", "Complete view\nFull page", ui,
       [](Engine& e, UINT) { e.FullPage(); }, {{kVkMultiply}}, {}},
      {kCmdMoveLeft, kCmdMoveLeft, "Move Left\t[<-]", "View move left\nLeft", ui,
       [](Engine& e, UINT) { e.MoveLeft(); }, {{kVkLeft}}, {}},
      {kCmdMoveRight, kCmdMoveRight, "Move Right\t[->]", "View move right\nRight", ui,
       [](Engine& e, UINT) { e.MoveRight(); }, {{kVkRight}}, {}},
      {kCmdMoveUp, kCmdMoveUp, "Move Up\t[arrow up]", "View move up\nUp", ui, [](Engine& e, UINT) { e.MoveUp(); },
       {{kVkUp}}, {}},
      {kCmdMoveDown, kCmdMoveDown, "Move Down\t[arrow down]", "View move down\nDown", ui,
       [](Engine& e, UINT) { e.MoveDown(); }, {{kVkDown}}, {}},
      {kCmdScaleIn, kCmdScaleIn, "Scale In\tCtrl+[+]", "Vertical scale precision increased\nIncrease precision", ui,
       [](Engine& e, UINT) { e.ScaleIn(); }, {{kVkAdd, kCtrl}}, {}},
      {kCmdScaleOut, kCmdScaleOut, "Scale Out\tCtrl+[-]", "Vertical scale precision decreased\nDecrease precision",
       ui, [](Engine& e, UINT) { e.ScaleOut(); }, {{kVkSubtract, kCtrl}}, {}},
      {kCmdFullScale, kCmdFullScale, "Full scale\tCtrl+[*]", "Full scale\nFull scale", ui,
       [](Engine& e, UINT) { e.FullScale(); }, {{kVkMultiply, kCtrl}}, {}},
      // The page switches are worded by each program.
      {kCmdPage1, kCmdPage1, nullptr, nullptr, page, [](Engine& e, UINT) { e.ShowPage1(); },
       {{'1'}, {kVkNumpad0 + 1}}, {}},
      {kCmdPage2, kCmdPage2, nullptr, nullptr, page, [](Engine& e, UINT) { e.ShowPage2(); },
       {{'2'}, {kVkNumpad0 + 2}}, {}},
      {kCmdPage3, kCmdPage3, nullptr, nullptr, page, [](Engine& e, UINT) { e.ShowPage3(); },
       {{'3'}, {kVkNumpad0 + 3}}, {}},
      {kCmdInformation, kCmdInformation, "&Information\tCrtl+I", "Information on recording\nInfos", ui,
       [](Engine& e, UINT) { e.OnInformation(); }, {}, {{'I', kCtrl}}},
      {kCmdMeasures, kCmdMeasures, "&Measures\tM", "Get measures\nMeasures", ui,
       [](Engine& e, UINT) { e.OnMeasures(); }, {{'M'}}, {}},
      {kCmdOptions, kCmdOptions, "&Options...\tO", "Software options", always, [](Engine& e, UINT) { e.OnOptions(); },
       {{'O'}}, {}},
      // The programs' own commands, worded by each program; the second is the analysis zone's.
      {kCmdProgramFirst, kCmdProgramFirst, nullptr, nullptr, ui,
       [](Engine& e, UINT id) { e.OnProgramCommand(static_cast<int>(id - kCmdProgramFirst)); }, {}, {}},
      {kCmdProgramFirst + 1, kCmdProgramFirst + 1, nullptr, nullptr, ui,
       [](Engine& e, UINT id) { e.OnProgramCommand(static_cast<int>(id - kCmdProgramFirst)); }, {{'A'}}, {}},
      {kCmdProgramFirst + 2, kCmdProgramLast, nullptr, nullptr, ui,
       [](Engine& e, UINT id) { e.OnProgramCommand(static_cast<int>(id - kCmdProgramFirst)); }, {}, {}},
      {kCmdProperties, kCmdProperties, "Properties...", nullptr, always, [](Engine& e, UINT) { e.OnProperties(); }, {},
       {}},
      {kCmdManualZone, kCmdManualZone, nullptr, "Define manually analysis zone\nManual zone", ui,
       [](Engine& e, UINT) { e.OnManualZone(); }, {{'S'}}, {}},
      {kCmdStartRecording, kCmdStartRecording, nullptr, "Start recording\nStart", ui,
       [](Engine& e, UINT) { e.OnStartRecording(); }, {}, {}},
      {kCmdStopRecording, kCmdStopRecording, nullptr, "Stop recording\nStop", ui,
       [](Engine& e, UINT) { e.OnStopRecording(); }, {}, {}},
      {kCmdStop, kCmdStop, nullptr, "Stop\nStop", ui, [](Engine& e, UINT) { e.OnStop(); }, {}, {}},
      {kCmdPlay, kCmdPlay, nullptr, "Playback\nPlayback", ui, [](Engine& e, UINT) { e.OnPlay(); }, {}, {}},
      {kCmdCalibrateIntensity, kCmdCalibrateIntensity, nullptr, "Calibrate intensity\nCalibrate", ui,
       [](Engine& e, UINT) { e.OnCalibrateIntensity(); }, {}, {}},
      {kCmdRecallCalibration, kCmdRecallCalibration, nullptr, "Recall last intensity calibration value\nRecall", ui,
       [](Engine& e, UINT) { e.OnRecallCalibration(); }, {}, {}},
      // The framework's commands: the document, the view and the application run them.
      {kCmdFileNew, kCmdFileNew, "&New\tCtrl+N", nullptr, ui, nullptr, {}, {{'N', kCtrl}}},
      {kCmdFileOpen, kCmdFileOpen, "&Open...\tCtrl+O", nullptr, none, nullptr, {}, {{'O', kCtrl}}},
      {kCmdFileSave, kCmdFileSave, "&Save\tCrtl+S", nullptr, ui, nullptr, {}, {{'S', kCtrl}}},
      {kCmdFileSaveAs, kCmdFileSaveAs, "Save &As...", nullptr, ui, nullptr, {}, {}},
      {kCmdPrintSetup, kCmdPrintSetup, "P&rint Setup...", nullptr, ui, nullptr, {}, {}},
      {kCmdPrint, kCmdPrint, "&Print...\tCtrl+P", nullptr, ui, nullptr, {}, {{'P', kCtrl}}},
      {kCmdPrintPreview, kCmdPrintPreview, "Print Pre&view", nullptr, ui, nullptr, {}, {}},
      {kCmdRecentFile, kCmdRecentFile + 15, "Recent File", nullptr, none, nullptr, {}, {}},
      {kCmdCopy, kCmdCopy, "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard\nCopy", always,
       [](Engine& e, UINT) { e.OnCopy(); }, {}, {{'C', kCtrl}, {kVkInsert, kCtrl}}},
      {kCmdCut, kCmdCut, nullptr, nullptr, none, nullptr, {}, {{kVkDelete, kShift}, {'X', kCtrl}}},
      {kCmdPaste, kCmdPaste, nullptr, nullptr, none, nullptr, {}, {{'V', kCtrl}, {kVkInsert, kShift}}},
      {kCmdAbout, kCmdAbout, "&About...", nullptr, none, nullptr, {}, {}},
      {kCmdExit, kCmdExit, "E&xit", nullptr, none, nullptr, {}, {}},
      {kCmdToolbar, kCmdToolbar, "&Toolbar", nullptr, none, nullptr, {}, {}},
      {kCmdStatusBar, kCmdStatusBar, "&Status Bar", nullptr, none, nullptr, {}, {}},
  };
}

// Only the Ctrl modifier is carried over. KeyEntry has no field for Shift, so a row key marked
// with Shift would act as the bare key here.
std::vector<KeyEntry> AnalysisTable() {
  std::vector<KeyEntry> table;
  for (const CommandRow& row : CommandRows()) {
    for (const CommandKey& key : row.keys) {
      // Unused slots of the two-key array are zero and must not become entries.
      if (key.key != 0) table.push_back({key.key, (key.modifiers & kCtrl) != 0, row.first});
    }
  }
  return table;
}

// The tape's keys are listed by hand because they mean other commands than in the analysis table:
// R gives 5320 instead of 5001, and P gives 5326 instead of 5002.
std::vector<KeyEntry> DigitalTapeTable() {
  std::vector<KeyEntry> table;
  for (UINT i = 0; i < 5; ++i) {
    table.push_back({'1' + i, false, kCmdProgramFirst + i});
    // The keypad constant is the zero key, hence the extra 1: at i = 2 both the digit 3 and keypad
    // 3 (0x63) give 5202.
    table.push_back({kVkNumpad0 + 1 + i, false, kCmdProgramFirst + i});
  }
  table.push_back({'O', false, kCmdOptions});
  table.push_back({'P', false, kCmdPlay});
  table.push_back({'R', false, kCmdStartRecording});
  table.push_back({kVkEscape, false, kCmdStop});
  return table;
}

}  // namespace

// The rows live until the program ends and are not changed, so pointers from FindCommand may be
// kept.
const std::vector<CommandRow>& CommandRows() {
  static const std::vector<CommandRow> rows = MakeRows();
  return rows;
}

// Both ends of a range count: 57620 finds the recent file row (57616 to 57631), while 5100 lies in
// no row and gives null.
const CommandRow* FindCommand(UINT command) {
  for (const CommandRow& row : CommandRows()) {
    if (command >= row.first && command <= row.last) return &row;
  }
  return nullptr;
}

// Null covers both an unknown command and a row without a prompt; the frame then words the page
// switches itself.
const char* CommandPrompt(UINT command) {
  const CommandRow* row = FindCommand(command);
  return row != nullptr ? row->prompt : nullptr;
}

const char* CommandMenuText(UINT command) {
  const CommandRow* row = FindCommand(command);
  return row != nullptr ? row->menuText : nullptr;
}

// An unknown command gets the same answer as a row marked kNone, so the two cannot be told apart
// here.
StateRule CommandStateRule(UINT command) {
  const CommandRow* row = FindCommand(command);
  return row != nullptr ? row->rule : StateRule::kNone;
}

// The state rule is not consulted, so a caller that must respect a disabled command has to ask
// first, as the frame does for typed keys. True means the operation was called, not that it
// succeeded.
bool RunEngineCommand(KalimoEngine& engine, UINT command) {
  const CommandRow* row = FindCommand(command);
  if (row == nullptr || row->run == nullptr) return false;
  // The command itself is passed, not the row's first id, because the program commands compute
  // their offset from it.
  row->run(engine, command);
  return true;
}

const std::vector<FrameKeyEntry>& FrameKeyTable() {
  static const std::vector<FrameKeyEntry> table = [] {
    std::vector<FrameKeyEntry> keys;
    for (const CommandRow& row : CommandRows()) {
      for (const CommandKey& key : row.frameKeys) {
        // The modifiers are kept whole here, since Shift alone separates paste from copy on the
        // Insert key.
        if (key.key != 0) keys.push_back({key.modifiers, key.key, row.first});
      }
    }
    return keys;
  }();
  return table;
}

// Picks ten entries by command number: 5020 to 5026 and 5030 to 5032. A new command numbered
// inside these ranges joins as soon as its row has an analysis key. The source is the suite's
// table, not KeyTable, so a program's own entries never alter this list.
const std::vector<KeyEntry>& ViewKeys() {
  static const std::vector<KeyEntry> keys = [] {
    std::vector<KeyEntry> table;
    for (const KeyEntry& entry : AnalysisTable()) {
      const bool view = (entry.command >= kCmdZoomIn && entry.command <= kCmdMoveDown) ||
                        (entry.command >= kCmdScaleIn && entry.command <= kCmdFullScale);
      if (view) table.push_back(entry);
    }
    return table;
  }();
  return keys;
}

namespace {
// Being local to a function, the map is constructed at the first call, so a table may be set even
// during static initialization.
std::map<int, std::vector<KeyEntry>>& ProgramKeyTables() {
  static std::map<int, std::vector<KeyEntry>> tables;
  return tables;
}
}  // namespace

// The new entries replace the earlier ones whole and are not merged. A reference obtained from
// KeyTable for this id must not be used across the call, since its entries are replaced or erased.
void SetProgramKeyTable(int table, std::vector<KeyEntry> entries) {
  if (entries.empty()) {
    // Erasing, rather than storing an empty table, is what lets KeyTable fall back to the suite's.
    ProgramKeyTables().erase(table);
  } else {
    ProgramKeyTables()[table] = std::move(entries);
  }
}

const std::vector<KeyEntry>& KeyTable(int table) {
  // The search comes before the known ids are compared, so a program can also supply a table under
  // an id the suite does not have.
  if (const auto own = ProgramKeyTables().find(table); own != ProgramKeyTables().end()) return own->second;
  static const std::vector<KeyEntry> analysis = AnalysisTable();
  static const std::vector<KeyEntry> tape = DigitalTapeTable();
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<KeyEntry> none;
  if (table == kAnalysisKeyTable) return analysis;
  if (table == kDigitalTapeKeyTable) return tape;
  return none;
}

UINT TranslateKey(int table, UINT key, bool control, const KeyContext& context, bool alt) {
  // This holds for Ctrl and Alt combinations too: with the main window disabled, no key of the
  // table acts.
  if (!context.mainWindowActive || !context.mainWindowEnabled) return 0;
  // Ctrl or Alt lifts only the focus test, so Ctrl with keypad plus still scales while a text
  // field has the focus.
  if (!control && !alt && context.focusInDialogOrText) return 0;
  for (const KeyEntry& entry : KeyTable(table)) {
    // Ctrl and Alt must both match exactly, so Alt+R does not find the entry of the bare R. The
    // first match wins.
    if (entry.key == key && entry.control == control && entry.alt == alt) return entry.command;
  }
  return 0;
}

}  // namespace torvi::engine
