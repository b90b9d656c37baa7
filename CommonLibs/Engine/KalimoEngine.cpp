// The engine object: construction, channels, errors, services and the message filter. The
// document side (signals, takes, keys) is in KalimoEngineDocuments.cpp.
#include "KalimoEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "CCmdUI.h"
#include "CKalimoMFCView.h"
#include "CPropertyPage.h"
#include "DebugAssert.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphBase.h"
#include "Joystick.h"
#include "LibFilePath.h"
#include "PlaybackClient.h"
#include "Process.h"
#include "ProgramName.h"
#include "RecorderClient.h"
#include "RegisteredMessages.h"
#include "ResourceStrings.h"
#include "Trace.h"
#include "WindowEndpoint.h"

namespace {

// Set by the constructor and cleared by the destructor. It does not own the engine, so whoever
// called CreateEngine still has to delete it.
KalimoEngine* gEngine = nullptr;
bool gUnattended = false;
KalimoEngine::InformationDialogRunner gInformationDialog = nullptr;

// The order must follow the Message enumeration, because the constructor stores the number of name
// i in messages_[i]. Inserting a name in one list and not in the other makes later messages reach
// the wrong handlers.
const char* const kMessageNames[KalimoEngine::kMessageCount] = {
    "UVOEOA",           "UVOABORTACQ",           "TORVIENDOFTHREAD",
    "TORVIBEGINOFTHREAD", "TORVIHEARSTART",      "TORVIHEARSTOP",
    "TORVIHEARPOLL",    "TORVIHEARABORT",        "TORVIRECORDPOLL",
    "TORVIRECORDENDPOLL", "TORVIRECORDBRINGTOTOP", "TORVIRECORDHARDWARESETTING",
    "TORVIRECORDINTENSITYCALIBRATEENDED", "TORVIHEARRESTART",
};

}  // namespace

// A loaded string is never handed to printf, so a stray conversion in a translated table cannot
// read past the arguments.
std::string KalimoEngine::FillPattern(const char* pattern, const char* argument) {
  std::string text = pattern ? pattern : "";
  // Just the first "%s" is replaced, and a pattern without one comes back unchanged. "File %s is
  // invalid" with "a.wav" gives "File a.wav is invalid"; a null argument leaves "File  is
  // invalid".
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument ? argument : "");
  return text;
}

namespace {

// A label's text, at most 511 characters as the display manager keeps them.
std::string FormatLabel(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  return text;
}

// The first declaration of one of these codes makes AddChannel start the playback server.
bool IsSpeechCode(FOURCC code) {
  return code == FourCC("wave") || code == FourCC("wav2") || code == FourCC("glo ");
}

}  // namespace

KalimoEngine* KalimoEngine::Get() { return gEngine; }

// The flag is static, so it can be set before the engine exists. It has to be set before the
// channels are declared, since AddChannel reads it when deciding whether to start the playback
// server.
void KalimoEngine::SetUnattended(bool unattended) { gUnattended = unattended; }

bool KalimoEngine::IsUnattended() { return gUnattended; }

void KalimoEngine::SetInformationDialogRunner(InformationDialogRunner runner) { gInformationDialog = runner; }

// Registers the object with Get() first, then creates the registry, which the steps after it read
// from. A derived constructor can therefore declare its channels straight away, with the registry,
// message numbers and menu flags already filled in.
KalimoEngine::KalimoEngine(const char* registryInstance, int registerApplication) {
  ASSERT(gEngine == nullptr);
  gEngine = this;
  registry_ = std::make_unique<LibRegistry>(registryInstance ? registryInstance : "Kalimo");
  if (registerApplication) {
    const std::string name = torvi::ProgramName();
    registry_->AddApplication((name + ".EXE").c_str(), name.c_str());
  }
  // Read here as well as in Initialize: programs declare their channels in their constructor,
  // long before Initialize, and the aerodynamic rule must already hold then.
  acousticOnly_ = registry_->GetMachineInt("UVO2AcousticOnly", 0);
  // An entry left at 0 counts as unregistered, and PreTranslateMessage does not match anything
  // against it.
  for (int i = 0; i < kMessageCount; ++i) messages_[i] = torvi::sys::RegisterWindowMessage(kMessageNames[i]);
  // The constructor's own GetMenuFlags answers: a derived override is not yet in place.
  KalimoEngine::GetMenuFlags(&menuFlags_);
}

// Derived parts are already gone here, so virtual calls made on this object during the teardown
// reach the base versions, not a program's overrides.
KalimoEngine::~KalimoEngine() {
  // As the program ends (Exit, or a signal from the desktop session): its live recorder and its
  // playback end with it rather than run on for no one.
  EndLiveSessionsOnExit();
  // Get() answers null from here on while members are still being released, so code reached from
  // the deletions below cannot rely on it. The live sessions are ended before this point, while
  // Get() still answers.
  if (gEngine == this) gEngine = nullptr;
  DropPlaybackCursor();
  DeleteAllSignals();
  DeleteMeasureCursor();
  measureCursorShown_ = 0;
  registry_.reset();
  channels_.clear();
  keys_.RemoveAll();
  patient_.Clear();
}

// None of these pointers is owned, and they must outlive their use by the engine. The view is kept
// twice, once as itself and once as the RecordTarget that receives the record command.
void KalimoEngine::AttachFrame(CMainFrame* frame, StatusPanes* panes, CKalimoMFCView* view, CWnd* viewWindow) {
  mainFrame_ = frame;
  panes_ = panes;
  view_ = view;
  recordTarget_ = view;
  viewWindow_ = viewWindow;
}

// ---- channels and document type ----

int KalimoEngine::AddChannel(FOURCC code, int state) {
  // Codes stay unique in channels_. A repeated declaration replaces the state and returns, so the
  // checks below run on a code's first declaration only.
  for (auto& channel : channels_) {
    if (channel.code == code) {
      channel.state = state;
      return 1;
    }
  }
  int result = 1;
  const bool aerodynamic = code == FourCC("oaf ") || code == FourCC("naf ") || code == FourCC("sgp ") ||
                           code == FourCC("iop ");
  // Only a required aerodynamic channel is refused; any other state passes. The refused channel is
  // still added below, so IsChannelUsed answers by its state although the result is 0.
  if (acousticOnly_ && aerodynamic && state == ChannelDeclaration::kRequired) {
    recordingForbidden_ = 1;
    SetError(2, "cannot use aerodynamic channels with UVO acoustic");
    result = 0;
  }
  channels_.push_back({code, state});
  // The launch result can replace the earlier one without hiding a refusal, because no speech code
  // is also an aerodynamic code.
  if (IsSpeechCode(code) && !IsUnattended() && !Playback().IsServerLaunched()) result = LaunchHearServer();
  return result;
}

void KalimoEngine::SetDocType(const char* extension, const char* filter) {
  ASSERT(extension && *extension);
  ASSERT(filter);
  // At most 19 characters of the extension and 254 of the filter are kept; the rest is cut. A null
  // becomes an empty text, which the getters report as an error.
  docExtension_.assign(extension ? extension : "", 0, 19);
  docFilter_.assign(filter ? filter : "", 0, 254);
}

// A negative state means declared but not used, and gives the same 0 as a code that was never
// declared. State 0 counts as used.
int KalimoEngine::IsChannelUsed(FOURCC code) const {
  for (const auto& channel : channels_) {
    if (channel.code == code) return channel.state >= 0 ? 1 : 0;
  }
  return 0;
}

// An empty extension is reported but still returned as an empty string, never null. The pointer
// holds until the next SetDocType.
const char* KalimoEngine::GetDocExtension() {
  if (docExtension_.empty()) SetError(2, "document is not fully initialized");
  return docExtension_.c_str();
}

const char* KalimoEngine::GetDocFilter() {
  if (docFilter_.empty()) SetError(2, "document is not fully initialized");
  return docFilter_.c_str();
}

// ---- errors and services ----

void KalimoEngine::SetError(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Text beyond 255 characters is cut. Do not pass GetErrorText() as an argument: the buffer would
  // be read while it is being written.
  std::vsnprintf(errorText_, sizeof errorText_, format ? format : "", args);
  va_end(args);
  errorCode_ = code;
  // Called last, so that a ReportError override already finds the new values in GetErrorCode and
  // GetErrorText.
  ReportError(code, errorText_);
}

const char* KalimoEngine::LoadResString(int id) {
  // A negative id is refused before the cast, which would turn -1 into 4294967295. The result is
  // never null: a missing string asserts and gives an empty text.
  if (id >= 0 && torvi::ui::LoadResourceString(static_cast<UINT>(id), resString_)) {
    if (resString_.size() > 1023) resString_.resize(1023);
    return resString_.c_str();
  }
  ASSERT(!"missing string resource");
  resString_.clear();
  return resString_.c_str();
}

// Uses no engine state, so it works before an engine exists, and it does not cut the text at 1023
// characters as LoadResString does.
std::string KalimoEngine::LoadText(int id) {
  std::string text;
  if (id < 0 || !torvi::ui::LoadResourceString(static_cast<UINT>(id), text)) {
    ASSERT(!"missing string resource");
    text.clear();
  }
  return text;
}

void KalimoEngine::GetPatient(LibPatientInfo* out) const {
  if (out) out->Copy(patient_);
}

// Only the stored patient changes. The modified flag and the status panes are left to the caller.
void KalimoEngine::SetPatient(const LibPatientInfo* patient) {
  if (patient) patient_.Copy(*patient);
}

void KalimoEngine::SetModified(int modified) {
  modified_ = modified ? 1 : 0;
  if (panes_) panes_->SetModifiedPane(modified_);
}

// ---- pages ----

DisplayManager* KalimoEngine::GetDisplayManager() const {
  // Falls back to the first registered manager until OnInitialUpdate has named a current one, or
  // after the current one was detached. Null when none is registered.
  return currentDisplayManager_ ? currentDisplayManager_
                                : (displayManagers_.empty() ? nullptr : displayManagers_.front());
}

DisplayManager* KalimoEngine::ManagerOrDefault(DisplayManager* dm) const { return dm ? dm : GetDisplayManager(); }

// Here null stands for the first registered manager, not the current one. With A and B registered
// in that order and B current, GetPageCount() answers for B while SetGraph places its graph in A,
// so pass the manager explicitly when there are several.
DisplayManager* KalimoEngine::FirstManager(DisplayManager* dm) const {
  return dm ? dm : (displayManagers_.empty() ? nullptr : displayManagers_.front());
}

// Answers -1 when there is no manager, which keeps that case apart from a count of 0.
int KalimoEngine::GetPageCount(DisplayManager* dm) const {
  dm = ManagerOrDefault(dm);
  return dm ? dm->GetPageCount() : -1;
}

int KalimoEngine::GetCurrentPage(DisplayManager* dm) const {
  dm = ManagerOrDefault(dm);
  return dm ? dm->GetCurrentPage() : -1;
}

int KalimoEngine::GetRowCount(int page, DisplayManager* dm) const {
  dm = ManagerOrDefault(dm);
  return dm ? dm->GetRowCount(page) : -1;
}

int KalimoEngine::AddPage(const char* title, int rows, int columns, BOOL withLabels, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  return dm ? dm->AddPage(title, rows, columns, withLabels) : -1;
}

int KalimoEngine::AddRow(int page, int columns, BOOL withLabels, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  return dm ? dm->AddRow(page, columns, withLabels, TRUE) : -1;
}

void KalimoEngine::SetPage(int page, const char* title, int rows, int columns, BOOL withLabels, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  if (dm) dm->SetPage(page, title, rows, columns, withLabels);
}

void KalimoEngine::SetRowLabel(int page, int row, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatLabel(format, args);
  va_end(args);
  // The text is already formatted, so it goes through "%s": a label such as "50% open" would
  // otherwise be parsed as a format a second time.
  if (DisplayManager* dm = GetDisplayManager()) dm->SetRowLabel(page, row, "%s", text.c_str());
}

void KalimoEngine::SetLabel(int page, int row, int column, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatLabel(format, args);
  va_end(args);
  if (DisplayManager* dm = GetDisplayManager()) dm->SetLabel(page, row, column, "%s", text.c_str());
}

int KalimoEngine::SetRowGraph(int page, int row, Graph* graph, DataSignal* signal, float heightFraction,
                              DisplayManager* dm) {
  return SetGraph(page, row, 0, graph, signal, heightFraction, -1.0f, dm);
}

int KalimoEngine::SetGraph(int page, int row, int column, Graph* graph, DataSignal* signal, float rowHeightFraction,
                           float columnWidthFraction, DisplayManager* dm) {
  dm = FirstManager(dm);
  if (!dm) return 0;
  // The old graph must be unlinked before the cell changes, since GetGraph would afterwards return
  // the new one. Placing the same graph again also drops its link, which comes back only if a
  // signal is given.
  if (Graph* shown = dm->GetGraph(page, row, column)) UnlinkGraph(shown);
  dm->SetGraph(page, row, column, graph, FALSE);
  if (columnWidthFraction >= 0) dm->SetColumnWidth(page, row, column, columnWidthFraction, FALSE);
  if (rowHeightFraction >= 0) dm->SetRowHeight(page, row, rowHeightFraction, FALSE);
  // A negative fraction leaves that size alone, and the page is laid out once after both are set.
  // SetRowGraph with 0.5 passes -1 as the width, so the row height alone changes before the
  // layout.
  if (columnWidthFraction >= 0 || rowHeightFraction >= 0) dm->LayoutPage(page);
  if (signal && graph) {
    LinkGraph(signal, graph);
    ApplyChannelScale(graph, signal);
  }
  return 1;
}

int KalimoEngine::SetSignalRow(int page, int row, Graph2D* graph, DataSignal* signal, float heightFraction,
                               const RowScale& scale, DisplayManager* dm) {
  // The null signal keeps SetGraph from linking the graph and applying the channel's stored scale;
  // both are done below from the given RowScale instead.
  if (!SetGraph(page, row, 0, graph, nullptr, heightFraction, -1.0f, dm)) return 0;
  // A null graph is accepted and counts as success, with nothing to link or scale.
  if (!graph) return 1;
  if (signal) LinkGraph(signal, graph);
  ScaleSignalGraph(graph, scale.code, signal, scale.stored, scale.unit ? scale.unit : "", scale.policy);
  graph->EnableSelection();
  return 1;
}

// ---- virtual operations: base behaviour ----

void KalimoEngine::Initialize(DisplayManager* dm) {
  // Initialize runs for each display manager, but this block runs once per engine. The part after
  // it registers the manager without looking for duplicates, so each one should be passed once.
  if (!initialised_) {
    initialised_ = 1;
    acousticOnly_ = registry_->GetMachineInt("UVO2AcousticOnly", 0);
    recordingForbidden_ = 0;
    if (torvi::audio::JoystickDeviceCount() > 0) CaptureJoystick();
  }
  ASSERT(dm != nullptr);
  if (!dm) return;
  displayManagers_.push_back(dm);
  dm->ResetPageGrid(0, 1, 1);
  dm->SetCurrentPage(0);
  // HasMenus is virtual, and by now the program's override answers, which it could not do in the
  // constructor.
  menusBuilt_ = HasMenus();
}

void KalimoEngine::OnInitialUpdate(DisplayManager* dm) {
  if (dm) currentDisplayManager_ = dm;
  UpdateTitles();
  // A document read before its window existed shows its patient and date once the panes are there.
  if (panes_) {
    for (auto set : {&StatusPanes::SetPatientPane, &StatusPanes::SetDatePane, &StatusPanes::SetCursorPane,
                     &StatusPanes::SetSelectionPane})
      (panes_->*set)("");
    panes_->SetModifiedPane(FALSE);
    if (!noPatientShown_) UpdatePanes();
  }
  // A graph is current from the start, so that the commands on the current graph (Properties,
  // zooms) act before the user has clicked a label.
  if (DisplayManager* shown = FirstManager(dm); shown && shown->GetPageCount() > 0) {
    // With no current page (below 0), page 0 is taken. If page 2 is current and already has a
    // selected row, the condition below fails and the user's selection stays.
    const int page = shown->GetCurrentPage() >= 0 ? shown->GetCurrentPage() : 0;
    if (shown->GetCurrentPage() < 0 || shown->GetSelectedRow(page) < 0) shown->SelectLabel(page, 0, 0, TRUE);
  }
}

void KalimoEngine::BuildPages() { UpdateTitles(); }

int KalimoEngine::DetachDisplayManager(DisplayManager* dm) {
  // Clearing the current manager makes GetDisplayManager fall back to the first one left. The
  // manager itself is not deleted; 0 means it was not registered.
  if (currentDisplayManager_ == dm) currentDisplayManager_ = nullptr;
  for (auto it = displayManagers_.begin(); it != displayManagers_.end(); ++it) {
    if (*it == dm) {
      displayManagers_.erase(it);
      return 1;
    }
  }
  return 0;
}

int KalimoEngine::HasMenus() { return 1; }
void KalimoEngine::GetMenuFlags(DWORD* out) {
  // 7999 is 0x1F3F, the union of all MenuFlag values: 0x3F for the menus File to About, 0xF00 for
  // recorder, playback, zoom and scale, and 0x1000 for measures.
  if (out) *out = 7999;
}

// The four size points are left untouched, so the caller must give them usable values beforehand.
void KalimoEngine::GetFrameLayout(int* showCommand, CRect* window, CPoint*, CPoint*, CPoint*, CPoint*) {
  if (showCommand) *showCommand = 3;
  if (window) *window = CRect(32, 32, 700, 500);
}


int KalimoEngine::SelectGraph(int page, int row, int column, int select, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  if (!dm) return 0;
  dm->SelectLabel(page, row, column, select);
  return 1;
}

int KalimoEngine::OnCurrentPageChanged(int page, DisplayManager*) {
  // Kept apart from GetCurrentPage, which asks the display manager. An override that does not call
  // this base version leaves currentPage_ at its old value.
  currentPage_ = page;
  return 1;
}

int KalimoEngine::OnViewRangeChanged(float, float) { return 1; }
int KalimoEngine::OnBeginOfThread(int, LPARAM) { return 1; }
int KalimoEngine::OnEndOfThread(int, LPARAM) { return 1; }

int KalimoEngine::ReportError(int code, const char* text) {
  torvi::TraceFormat("Error #%d : %s\n", code, text ? text : "");
  return 1;
}


int KalimoEngine::AddPropertyPages(CDlgKalimoPropertySheet*, int, int, int) { return 1; }
int KalimoEngine::OnPropertiesClosed(int, int, int, int) { return 1; }
int KalimoEngine::OnPropertiesApply(int, int, int) { return 1; }
// Goes through the virtual OnPropertiesApply, so a program that overrides Apply alone gets the
// same behaviour for OK.
int KalimoEngine::OnPropertiesOK(int page, int row, int column) { return OnPropertiesApply(page, row, column); }
int KalimoEngine::AddOptionPages(CDlgKalimoPropertySheet*) { return 1; }
int KalimoEngine::OnOptionsClosed(int) { return 1; }
int KalimoEngine::OnOptionsApply() { return 1; }
int KalimoEngine::OnCommand(WPARAM, LPARAM) { return 0; }
void KalimoEngine::OnSize(UINT, int, int, DisplayManager*) {}
int KalimoEngine::OnSetCursor(DisplayManager*, UINT, UINT) { return 0; }

void KalimoEngine::ShowPage1() {
  if (DisplayManager* dm = GetDisplayManager()) dm->SetCurrentPage(0);
}
void KalimoEngine::ShowPage2() {
  // Pages count from 0, so the second page exists only from a count of 2; with fewer the command
  // does nothing.
  if (DisplayManager* dm = GetDisplayManager(); dm && dm->GetPageCount() > 1) dm->SetCurrentPage(1);
}
void KalimoEngine::ShowPage3() {
  if (DisplayManager* dm = GetDisplayManager(); dm && dm->GetPageCount() > 2) dm->SetCurrentPage(2);
}

void KalimoEngine::OnInformation() {
  if (patient_.IsEmpty() || !gInformationDialog) return;
  RecordingInfo info;
  GetRecordingInfo(&info);
  // 1 is IDOK. The document is marked modified only when the dialog was accepted and the block
  // also says that something changed.
  if (gInformationDialog(&info, viewWindow_) == 1 && info.changed) SetModified(1);
}

void KalimoEngine::UpdateTitles() {}
void KalimoEngine::OnStop() {}
void KalimoEngine::OnStartRecording() {}
void KalimoEngine::OnStopRecording() {}
void KalimoEngine::OnPlay() {}
void KalimoEngine::OnCalibrateIntensity() {}
void KalimoEngine::OnRecallCalibration() {}
void KalimoEngine::OnProgramCommand(int) {}
// Enables every command it is asked about; a program that wants some greyed must override it.
void KalimoEngine::OnUpdateCommandUI(CCmdUI* state) {
  if (state) state->Enable(TRUE);
}

// ---- message filter ----

int KalimoEngine::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message == 0) return 0;
  const UINT m = msg->message;
  // The test against 0 keeps a message whose registration failed from matching.
  const auto is = [&](Message which) { return messages_[which] != 0 && m == messages_[which]; };
  // Recording and playback messages are offered first; once consumed, they never reach the tests
  // below.
  if (FilterClientMessage(*msg)) return 1;
  if (m == torvi::audio::MM_JOY1BUTTONDOWN) {
    constexpr WPARAM kChanged[] = {torvi::audio::JOY_BUTTON1CHG, torvi::audio::JOY_BUTTON2CHG,
                                   torvi::audio::JOY_BUTTON3CHG, torvi::audio::JOY_BUTTON4CHG};
    for (int button = 1; button <= 4; ++button) {
      const WPARAM state = WPARAM{1} << (button - 1);
      // One message can report several buttons, so all four are tested. The second argument is the
      // raw state bit, not 0 or 1: for button 3 the bit is 1 << 2, so a press arrives as
      // OnJoystickButton(3, 4).
      if (msg->wParam & kChanged[button - 1]) OnJoystickButton(button, static_cast<int>(msg->wParam & state));
    }
    return 1;
  }
  if (is(kBeginOfThread)) {
    // The message is consumed whatever the handler returns. wParam carries the id and lParam the
    // data, passed on as they are.
    OnBeginOfThread(static_cast<int>(msg->wParam), msg->lParam);
    return 1;
  }
  if (is(kEndOfThread)) {
    OnEndOfThread(static_cast<int>(msg->wParam), msg->lParam);
    return 1;
  }
  return 0;
}
