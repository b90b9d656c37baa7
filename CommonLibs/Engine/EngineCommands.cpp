#include "EngineCommands.h"

#include "KalimoEngine.h"

namespace torvi::engine {

namespace {

struct Prompt {
  UINT command;
  const char* text;
};
const Prompt kPrompts[] = {
    {kCmdRecord, "Start recorder\nRecord"},
    {kCmdPlayback, "Playback\nPlayback"},
    {kCmdZoomIn, "Zoom in\nZoom in"},
    {kCmdZoomOut, "Zoom out\nZoom out"},
    {kCmdFullPage, "Complete view\nFull page"},
    {kCmdMoveLeft, "View move left\nLeft"},
    {kCmdMoveRight, "View move right\nRight"},
    {kCmdMoveUp, "View move up\nUp"},
    {kCmdMoveDown, "View move down\nDown"},
    {kCmdScaleIn, "Vertical scale precision increased\nIncrease precision"},
    {kCmdScaleOut, "Vertical scale precision decreased\nDecrease precision"},
    {kCmdFullScale, "Full scale\nFull scale"},
    {kCmdInformation, "Information on recording\nInfos"},
    {kCmdMeasures, "Get measures\nMeasures"},
    {kCmdOptions, "Software options"},
    {kCmdManualZone, "Define manually analysis zone\nManual zone"},
    {kCmdStartRecording, "Start recording\nStart"},
    {kCmdStopRecording, "Stop recording\nStop"},
    {kCmdStop, "Stop\nStop"},
    {kCmdPlay, "Playback\nPlayback"},
    {kCmdCalibrateIntensity, "Calibrate intensity\nCalibrate"},
    {kCmdRecallCalibration, "Recall last intensity calibration value\nRecall"},
    {kCmdCopy, "Copy the selection and put it on the Clipboard\nCopy"},
};

bool InRange(UINT command, UINT first, UINT last) { return command >= first && command <= last; }

std::vector<KeyEntry> AnalysisTable() {
  std::vector<KeyEntry> table = {
      {'1', false, kCmdPage1},  {kVkNumpad0 + 1, false, kCmdPage1},
      {'2', false, kCmdPage2},  {kVkNumpad0 + 2, false, kCmdPage2},
      {'3', false, kCmdPage3},  {kVkNumpad0 + 3, false, kCmdPage3},
      {'A', false, 5201},       {'M', false, kCmdMeasures},
      {'O', false, kCmdOptions}, {'P', false, kCmdPlayback},
      {'R', false, kCmdRecord}, {'S', false, kCmdManualZone},
      {kVkAdd, false, kCmdZoomIn},        {kVkAdd, true, kCmdScaleIn},
      {kVkSubtract, false, kCmdZoomOut},  {kVkSubtract, true, kCmdScaleOut},
      {kVkMultiply, false, kCmdFullPage}, {kVkMultiply, true, kCmdFullScale},
      {kVkLeft, false, kCmdMoveLeft},     {kVkRight, false, kCmdMoveRight},
      {kVkUp, false, kCmdMoveUp},         {kVkDown, false, kCmdMoveDown},
  };
  return table;
}

std::vector<KeyEntry> DigitalTapeTable() {
  std::vector<KeyEntry> table;
  for (UINT i = 0; i < 5; ++i) {
    table.push_back({'1' + i, false, kCmdProgramFirst + i});
    table.push_back({kVkNumpad0 + 1 + i, false, kCmdProgramFirst + i});
  }
  table.push_back({'O', false, kCmdOptions});
  table.push_back({'P', false, kCmdPlay});
  table.push_back({'R', false, kCmdStartRecording});
  table.push_back({kVkEscape, false, kCmdStop});
  return table;
}

}  // namespace

const char* CommandPrompt(UINT command) {
  for (const Prompt& prompt : kPrompts) {
    if (prompt.command == command) return prompt.text;
  }
  return nullptr;
}

StateRule CommandStateRule(UINT command) {
  switch (command) {
    case kCmdFileNew: case kCmdFileSave: case kCmdFileSaveAs: case kCmdPrintSetup: case kCmdPrint:
    case kCmdPrintPreview: case kCmdRecord: case kCmdPlayback: case kCmdFullScale: case kCmdScaleIn:
    case kCmdScaleOut: case kCmdInformation: case kCmdMeasures: case kCmdManualZone:
    case kCmdStartRecording: case kCmdStopRecording: case kCmdStop: case kCmdPlay:
    case kCmdCalibrateIntensity: case kCmdRecallCalibration:
      return StateRule::kCommandUI;
    case kCmdPage1: case kCmdPage2: case kCmdPage3:
      return StateRule::kPageSwitch;
    case kCmdOptions: case kCmdProperties: case kCmdCopy:
      return StateRule::kAlwaysEnabled;
    default:
      break;
  }
  if (InRange(command, kCmdZoomIn, kCmdMoveDown) || InRange(command, kCmdProgramFirst, kCmdProgramLast)) {
    return StateRule::kCommandUI;
  }
  return StateRule::kNone;
}

bool RunEngineCommand(KalimoEngine& engine, UINT command) {
  if (InRange(command, kCmdProgramFirst, kCmdProgramLast)) {
    engine.OnProgramCommand(static_cast<int>(command - kCmdProgramFirst));
    return true;
  }
  switch (command) {
    case kCmdRecord: engine.RecordIntoNewDocument(); return true;
    case kCmdPlayback: engine.OnPlayback(); return true;
    case kCmdZoomIn: engine.ZoomIn(); return true;
    case kCmdZoomOut: engine.ZoomOut(); return true;
    case kCmdFullPage: engine.FullPage(); return true;
    case kCmdMoveLeft: engine.MoveLeft(); return true;
    case kCmdMoveRight: engine.MoveRight(); return true;
    case kCmdMoveUp: engine.MoveUp(); return true;
    case kCmdMoveDown: engine.MoveDown(); return true;
    case kCmdScaleIn: engine.ScaleIn(); return true;
    case kCmdScaleOut: engine.ScaleOut(); return true;
    case kCmdFullScale: engine.FullScale(); return true;
    case kCmdPage1: engine.ShowPage1(); return true;
    case kCmdPage2: engine.ShowPage2(); return true;
    case kCmdPage3: engine.ShowPage3(); return true;
    case kCmdInformation: engine.OnInformation(); return true;
    case kCmdMeasures: engine.OnMeasures(); return true;
    case kCmdOptions: engine.OnOptions(); return true;
    case kCmdProperties: engine.OnProperties(); return true;
    case kCmdManualZone: engine.OnManualZone(); return true;
    case kCmdStartRecording: engine.OnStartRecording(); return true;
    case kCmdStopRecording: engine.OnStopRecording(); return true;
    case kCmdStop: engine.OnStop(); return true;
    case kCmdPlay: engine.OnPlay(); return true;
    case kCmdCalibrateIntensity: engine.OnCalibrateIntensity(); return true;
    case kCmdRecallCalibration: engine.OnRecallCalibration(); return true;
    case kCmdCopy: engine.OnCopy(); return true;
    default: return false;
  }
}

const std::vector<KeyEntry>& KeyTable(int table) {
  static const std::vector<KeyEntry> analysis = AnalysisTable();
  static const std::vector<KeyEntry> tape = DigitalTapeTable();
  static const std::vector<KeyEntry> none;
  if (table == kAnalysisKeyTable) return analysis;
  if (table == kDigitalTapeKeyTable) return tape;
  return none;
}

UINT TranslateKey(int table, UINT key, bool control, const KeyContext& context) {
  if (!context.mainWindowActive || !context.mainWindowEnabled) return 0;
  if (!control && context.focusInDialogOrText) return 0;
  for (const KeyEntry& entry : KeyTable(table)) {
    if (entry.key == key && entry.control == control) return entry.command;
  }
  return 0;
}

}  // namespace torvi::engine
