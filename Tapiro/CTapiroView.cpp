/*
 * Shows live gauges of the input and turns menu, joystick and remote requests into calls on the
 * document. Start-up offers the settings, starts the acquisition and only then hands the
 * application callbacks for idle time, hardware settings and message filtering. Input
 * notifications pass through the message filter to the document, and each idle pass reads the
 * results back into the gauges and, in values mode, posts them to a client window. A recording
 * ends by a stop or by a fault, and both paths quit the application. One flag keeps the end from
 * being announced twice, another keeps a second ending or a new start out while the first is in
 * progress.
 */
#include "CTapiroView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CCmdUI.h"
#include "CDlgTapiroSettings.h"
#include "CMainFrame.h"
#include "CTapiroApp.h"
#include "CTapiroDoc.h"
#include "Clock.h"
#include "DisplayManager.h"
#include "GraphBar.h"
#include "GraphText.h"
#include "GraphVUMeter.h"
#include "Joystick.h"
#include "LibRegistry.h"
#include "MciWaveIn.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "ResourceStrings.h"
#include "ShiftLatch.h"
#include "Trace.h"
#include "UserMessage.h"

namespace {

using tapiro::Command;

std::string Text(UINT id) { return torvi::ui::ResourceString(id); }

void Message(const std::string& text) {
  torvi::ShowUserMessage(text, "Tapiro", torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
}

// The first character sits in the lowest byte, so the code is unpacked from the low end upwards;
// trailing blanks such as those of "f0  " are kept.
std::string CodeText(FOURCC code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return text;
}

// A value as the 16-bit word of a single-value message, held to that range.
WPARAM Word(double value) {
  // The clamp comes before the rounding so that the cast to short cannot wrap: 40000 becomes
  // 32767. A negative value is sign-extended into the WPARAM, so only its low 16 bits are the
  // word.
  const long word = std::lround(std::clamp(value, -32768.0, 32767.0));
  return static_cast<WPARAM>(static_cast<short>(word));
}

CTapiroApp* App() { return dynamic_cast<CTapiroApp*>(CWinApp::GetApp()); }

}  // namespace

CTapiroView::CTapiroView() {
  msgEndOfAcquisition_ = torvi::sys::RegisterWindowMessage("UVOEOA");
  msgAbort_ = torvi::sys::RegisterWindowMessage("UVOABORTACQ");
  msgPoll_ = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
  msgEndPoll_ = torvi::sys::RegisterWindowMessage("TORVIRECORDENDPOLL");
  msgBringToTop_ = torvi::sys::RegisterWindowMessage("TORVIRECORDBRINGTOTOP");
  msgHardwareSetting_ = torvi::sys::RegisterWindowMessage("TORVIRECORDHARDWARESETTING");
}

// The gauges go first, while the view they draw in still exists. The application's callbacks
// capture this view, so they must be cleared before it is gone, but only if the application still
// points here; otherwise the callbacks of another view would be lost.
CTapiroView::~CTapiroView() {
  manager_.reset();
  if (registered_) {
    if (CTapiroApp* app = App(); app && app->GetCurrentView() == this) {
      app->SetCurrentView(nullptr);
      app->SetViewOperations({}, {});
    }
  }
  // An analysis program that asked for channels waits for the end of the acquisition: when no
  // recording was delivered, it must hear so (closed while recording, or nothing recordable).
  const CTapiroDoc* doc = GetTapiroDoc();
  // A delivered recording or an earlier abort has already set endTold_, so only a session that
  // ends without either is announced here.
  if (!endTold_ && doc && doc->GetCommandLine().GetCodesGiven()) Abort();
  // Abort releases the joystick itself, but it does not run on every path; a second release does
  // nothing.
  ReleaseJoystick();
}

CTapiroDoc* CTapiroView::GetTapiroDoc() const { return dynamic_cast<CTapiroDoc*>(GetDocument()); }

// ---- the page ----

std::vector<CTapiroView::Column> CTapiroView::PlanColumns(const CTapiroDoc& doc) {
  // The order mirrors the two channels around the middle of the page. With everything switched on
  // it reads level 1, intensity 1, F0 1, F0 2, intensity 2, level 2.
  std::vector<Column> columns;
  const std::string channel = Text(2125);
  if (doc.GetChannelCount() >= 1) columns.push_back({Gauge::LevelMeter1, channel + " #1:" + Text(2101)});
  if (doc.GetIntensitySwitch(1)) columns.push_back({Gauge::IntensityBar1, Text(2103) + " #1"});
  // Channel 1's F0 counts only when its switch is exactly 1, the same test that decides in
  // SaveSignals whether its F0 file is written. Other values give no bar.
  if (doc.GetF0Switch(1) == 1) columns.push_back({Gauge::F0Bar1, Text(2102) + " #1"});
  if (doc.GetF0Switch(2)) columns.push_back({Gauge::F0Bar2, Text(2102) + " #2"});
  if (doc.GetIntensitySwitch(2)) columns.push_back({Gauge::IntensityBar2, Text(2103) + " #2"});
  if (doc.GetChannelCount() >= 2) {
    columns.push_back({Gauge::LevelMeter2, channel + " #2:" + Text(doc.HasEgg() ? 2110 : 2101)});
  }
  return columns;
}

int CTapiroView::CellCount(const CTapiroDoc& doc) {
  // This sum must agree with the number of columns PlanColumns returns, because BuildPage sizes
  // the grid with it and then places one column per cell. The switches added as plain numbers
  // therefore have to be 0 or 1. A new gauge needs a change in both methods.
  return doc.GetChannelCount() + (doc.GetF0Switch(1) == 1 ? 1 : 0) + doc.GetIntensitySwitch(1) + doc.GetF0Switch(2) +
         doc.GetIntensitySwitch(2);
}

short CTapiroView::GaugeLevel(double value, double maximum) {
  // The negated comparison also turns away a maximum that is not a number, and the finite test is
  // needed because a clamp lets NaN through. The result is a share of full scale: 220 Hz against a
  // maximum of 440 gives 16383, the fraction being cut off. Values above the maximum stay at
  // 32767.
  if (!(maximum > 0.0) || !std::isfinite(value)) return 0;
  return static_cast<short>(std::clamp(value / maximum * 32767.0, 0.0, 32767.0));
}

void CTapiroView::OnUpdate(CView*, LPARAM, CObject*) {
  BuildPage();
  Invalidate();
}

void CTapiroView::BuildPage() {
  // These pointers only borrow gauges that the page owns. They are cleared together with the page,
  // so a gauge absent from the new plan stays null and the idle code skips it.
  meter1_ = meter2_ = nullptr;
  intensity1_ = intensity2_ = f01_ = f02_ = nullptr;
  manager_.reset();
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc) return;
  ++pageBuilds_;
  manager_ = std::make_unique<DisplayManager>(this, 1);
  // A session without channels still gets a grid of one empty column.
  const int cells = std::max(CellCount(*doc), 1);
  manager_->ResetPageGrid(0, 2, cells);
  manager_->SetGridRowHeightPixels(0, 0, kTitleHeight);
  int cell = 0;
  // The page's grid owns what is placed in it.
  for (const Column& column : PlanColumns(*doc)) {
    auto* title = new GraphText(column.title.c_str(), nullptr, 0, GraphText::kCentre, GraphText::kCentre);
    title->SetFramed(1);
    manager_->PlaceGraph(0, 0, cell, title);
    Graph* gauge = nullptr;
    // The typed pointer is kept for the idle updates, while the plain Graph pointer is what the
    // grid takes over.
    switch (column.gauge) {
      case Gauge::LevelMeter1: gauge = meter1_ = new GraphVUMeter(1); break;
      case Gauge::LevelMeter2: gauge = meter2_ = new GraphVUMeter(1); break;
      case Gauge::IntensityBar1: gauge = intensity1_ = new GraphBar(kLevelMaximum, "dB", 0); break;
      case Gauge::IntensityBar2: gauge = intensity2_ = new GraphBar(kLevelMaximum, "dB", 0); break;
      case Gauge::F0Bar1: gauge = f01_ = new GraphBar(kF0Maximum, "Hz", 0); break;
      case Gauge::F0Bar2: gauge = f02_ = new GraphBar(kF0Maximum, "Hz", 0); break;
    }
    manager_->PlaceGraph(0, 1, cell, gauge);
    ++cell;
  }
  // A page rebuilt after the first one keeps the F0 range the register or the voice gave it.
  if (f0Range_.Maximum() > 0.0) {
    // A maximum of 0 means that no register has been chosen yet; the bars then keep the kF0Maximum
    // they were built with.
    if (f01_) f01_->SetRange(f0Range_.Maximum(), "Hz", 0);
    if (f02_) f02_->SetRange(f0Range_.Maximum(), "Hz", 0);
  }
  CRect client;
  GetClientRect(&client);
  // A window that has no area yet is not laid out here; the next OnSize does it.
  if (client.Width() > 0 && client.Height() > 0) manager_->OnSize(0, client.Width(), client.Height());
  manager_->SetCurrentPage(0);
}

GraphBar* CTapiroView::GetBar(Gauge gauge) const {
  // The result is null for the level meters, and also for a bar that the current configuration
  // leaves off the page.
  switch (gauge) {
    case Gauge::IntensityBar1: return intensity1_;
    case Gauge::IntensityBar2: return intensity2_;
    case Gauge::F0Bar1: return f01_;
    case Gauge::F0Bar2: return f02_;
    default: return nullptr;
  }
}

GraphVUMeter* CTapiroView::GetMeter(int channel) const { return channel == 1 ? meter1_ : channel == 2 ? meter2_ : nullptr; }

void CTapiroView::OnDraw(CDC* pDC) {
  if (manager_) manager_->OnDraw(pDC);
}

void CTapiroView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A size message may arrive while there is no page, since BuildPage creates the manager.
  if (manager_) manager_->OnSize(type, cx, cy);
}

// ---- start-up ----

void CTapiroView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc) return;
  LibRegistry* registry = doc->GetRegistry();
  // Without a registry, or without a stored value, the dialog is shown. It comes before the
  // acquisition, so the chosen gain and buzzer values are in the document when the input starts.
  if (!registry || registry->GetProfileInt("HideRecSettings", 0) == 0) ShowSettings();
  // On failure the method leaves before any callback is registered, so no idle pass runs through
  // the application for this view. An analysis program that gave codes still hears of the end from
  // the destructor.
  if (doc->StartAcquisition(GetSafeHwnd()) != 0) {
    const std::string& why = doc->GetInputFailure();
    Message(why.empty() ? std::string("Cannot open multimedia system")
                        : "Cannot open multimedia system:\n" + why + ".");
    torvi::TraceText("CTapiroView : the sound input cannot be opened\n");
    PostQuitMessage(-2);
    return;
  }
  // Registers count from 0 for the low one, so the session begins with the second.
  SelectRegister(1);
  if (CTapiroApp* app = App()) {
    app->SetCurrentView(this);
    // All three callbacks hold a bare pointer to this view. Setting registered_ afterwards is what
    // makes the destructor take them back.
    app->SetViewOperations([this] { return OnIdle(); },
                           [this](FOURCC code, int option) { OnHardwareSetting(code, option); },
                           [this](MSG* msg) { return PreTranslateMessage(msg); });
    registered_ = true;
  }
  if (torvi::audio::JoystickDeviceCount() > 0) {
    // The flag records whether the capture succeeded; button messages are ignored and no release
    // is attempted without it.
    joystickCaptured_ = torvi::audio::CaptureJoystick(GetSafeHwnd(), torvi::audio::JOYSTICKID1, 100, true) ? TRUE : FALSE;
  }
}

// ---- idle ----

BOOL CTapiroView::OnIdle() {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!manager_ || !doc) return FALSE;
  if (intensity1_) intensity1_->SetLevel(GaugeLevel(doc->GetLevel(1), kLevelMaximum));
  // The peak is an absolute value, so a sample of -32768 gives 32768, which does not fit a short;
  // it is held to 32767.
  if (meter1_) meter1_->SetLevel(static_cast<short>(std::min(doc->GetPeak(1), 32767)));
  const double f0 = doc->GetF0(1);
  if (f01_) {
    // The range receives the current F0, the time and a way to apply the register's limit to the
    // document again, and reports whether its maximum changed. This runs only with an F0 bar for
    // channel 1; a bar for channel 2 alone keeps the maximum that SelectRegister gave it.
    const bool changed =
        f0Range_.Follow(f0, torvi::TickCountMs(), [this, doc] { return doc->SetF0Register(register_); });
    if (changed) {
      // Both F0 bars show their F0 against the same maximum, so both scales follow it.
      f01_->SetRange(f0Range_.Maximum(), "Hz", 0);
      if (f02_) f02_->SetRange(f0Range_.Maximum(), "Hz", 0);
    }
    f01_->SetLevel(GaugeLevel(f0, f0Range_.Maximum()));
  }
  if (doc->GetChannelCount() >= 2) {
    if (meter2_) meter2_->SetLevel(static_cast<short>(std::min(doc->GetPeak(2), 32767)));
    if (f02_) f02_->SetLevel(GaugeLevel(doc->GetF0(2), f0Range_.Maximum()));
    if (intensity2_) intensity2_->SetLevel(GaugeLevel(doc->GetLevel(2), kLevelMaximum));
  }
  if (doc->GetCommandLine().GetRealtimeMode() == CTapiroCommandLineInfo::kValues) PostPollValues();
  // The key is queried once for all the bars, so that they switch their value display together.
  if (torvi::ui::ShiftPressedSinceLastQuery()) {
    for (GraphBar* bar : {intensity1_, f01_, f02_, intensity2_}) {
      if (bar) bar->SwitchValueDisplay();
    }
  }
  ShowLostInput();
  // The error text alone is not enough: the document must also have left the recording state.
  // Later idle passes can get here again, and finishing_ stops them inside the call.
  if (!doc->GetRecordingError().empty() && !doc->IsRecording()) FinishAfterFault();
  return manager_ ? manager_->OnIdle() : FALSE;
}

void CTapiroView::PostPollValues() {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc || doc->GetChannelCount() < 1) return;
  const HWND client = doc->GetCommandLine().GetClientWindow();
  double f0 = 0.0, level = 0.0;
  // F0 and level are fetched in one call so that the pair describes the same block; two separate
  // reads could straddle a new analysis.
  doc->GetF0AndLevel(1, &f0, &level);
  if (doc->GetF0Switch(1) == 1) {
    // F0 travels in tenths of a hertz, so 220.4 Hz is sent as 2204 and anything above 3276.7 Hz is
    // held at 32767. The code in the second parameter tells the client which value it received.
    torvi::sys::MessageBus::PostMessage(client, msgPoll_, Word(f0 * 10.0), static_cast<LPARAM>(FourCC("f0  ")));
  }
  if (doc->GetIntensitySwitch(1)) {
    // The level travels in hundredths of a decibel: 85.5 dB is sent as 8550.
    torvi::sys::MessageBus::PostMessage(client, msgPoll_, Word(level * 100.0), static_cast<LPARAM>(FourCC("int ")));
  }
  // The peak is sent whatever the switches say, and without scaling.
  torvi::sys::MessageBus::PostMessage(client, msgPoll_, static_cast<WPARAM>(doc->GetPeak(1)),
                                      static_cast<LPARAM>(FourCC("wave")));
}

// Frames dropped by the input stay in view until the next recording starts.
void CTapiroView::ShowLostInput() {
  CTapiroDoc* doc = GetTapiroDoc();
  CFrameWnd* frame = GetParentFrame();
  if (!doc || !frame) return;
  const std::uint64_t lost = doc->GetLostFrames();
  // The pane is written only when the count changes, not on every idle pass. A count back at 0
  // after a loss puts the ready text back.
  if (lost == lostShown_) return;
  lostShown_ = lost;
  if (lost == 0) {
    frame->SetPaneText(0, "Ready");
    return;
  }
  char text[160];
  // A frame holds one sample of each channel, so the duration does not depend on the channel
  // count: 2205 lost frames are 100 ms.
  std::snprintf(text, sizeof text, "Input lost while recording: %llu samples (%.0f ms) are missing",
                static_cast<unsigned long long>(lost), static_cast<double>(lost) * 1000.0 / CTapiroDoc::kSamplingRate);
  frame->SetPaneText(0, text);
}

// ---- messages ----

BOOL CTapiroView::PreTranslateMessage(MSG* msg) {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!msg || !doc) return FALSE;
  // The window is compared as well, so that a notification meant for another window is left alone.
  // Returning TRUE marks the message as handled.
  if (msg->message == kWaveInDataMessage && msg->hwnd == GetSafeHwnd()) {
    doc->OnInputData();
    return TRUE;
  }
  if (msg->message == torvi::audio::MM_JOY1BUTTONDOWN && joystickCaptured_) {
    const WPARAM w = msg->wParam;
    // A button must be both changed and down. Holding button 1 while pressing button 2 therefore
    // triggers only the second, and letting a button go triggers nothing.
    const auto pressed = [w](WPARAM changed, WPARAM down) { return (w & changed) != 0 && (w & down) != 0; };
    if (pressed(torvi::audio::JOY_BUTTON1CHG, torvi::audio::JOY_BUTTON1)) OnCommand(tapiro::kCmdStart, 0);
    if (pressed(torvi::audio::JOY_BUTTON2CHG, torvi::audio::JOY_BUTTON2)) OnCommand(tapiro::kCmdStop, 0);
    if (pressed(torvi::audio::JOY_BUTTON4CHG, torvi::audio::JOY_BUTTON4)) OnCommand(tapiro::kCmdCalibrate, 0);
    return TRUE;
  }
  return FALSE;
}

void CTapiroView::OnHardwareSetting(FOURCC code, int option) {
  // Options 0 to 4 choose a register and 5 starts a calibration; any other code or option is
  // traced and dropped.
  if (code != FourCC("f0  ") || option < 0 || option > 5) {
    torvi::TraceFormat("CTapiroView : hardware setting %d for \"%s\" ignored\n", option, CodeText(code).c_str());
    return;
  }
  if (option <= 4) {
    // Going through OnCommand applies the same condition as the menu: without an F0 switch on
    // either channel the register stays as it is. The addition relies on the five register
    // commands having consecutive numbers.
    OnCommand(tapiro::kCmdRegisterLow + static_cast<UINT>(option), 0);
  } else {
    StartCalibration();
  }
  // The page is built anew, but f0Range_ lives outside it, so the F0 scale survives.
  OnUpdate(nullptr, 0, nullptr);
}

// ---- commands ----

BOOL CTapiroView::OnCommand(WPARAM wParam, LPARAM) {
  CTapiroDoc* doc = GetTapiroDoc();
  const UINT id = static_cast<UINT>(wParam & 0xFFFF);
  if (!doc) return FALSE;
  switch (id) {
    case tapiro::kCmdStart:
      StartRecording();
      return TRUE;
    case tapiro::kCmdStop:
      // A stop ends the whole session and not just the take, so it is ignored while nothing is
      // being recorded.
      if (doc->IsRecording()) StopAndFinish();
      return TRUE;
    case tapiro::kCmdCalibrate:
      StartCalibration();
      return TRUE;
    case tapiro::kCmdRecall:
      doc->RecallCalibration();
      return TRUE;
    case tapiro::kCmdProperties:
      ShowSettings();
      return TRUE;
    default:
      break;
  }
  // A register command counts as handled even when no channel measures F0 and nothing is changed.
  if (id >= tapiro::kCmdRegisterLow && id <= tapiro::kCmdRegisterSoprano) {
    if (doc->GetF0Switch(1) || doc->GetF0Switch(2)) SelectRegister(static_cast<int>(id - tapiro::kCmdRegisterLow));
    return TRUE;
  }
  return FALSE;
}

BOOL CTapiroView::OnUpdateCmdUI(CCmdUI* state) {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!state || !doc) return FALSE;
  const UINT id = state->m_nID;
  const bool recording = doc->IsRecording() != FALSE;
  switch (id) {
    case tapiro::kCmdStart:
      // Start and stop act as a pair: the one that matches the present state is checked and
      // disabled, the other can be chosen.
      state->Enable(!recording);
      state->SetCheck(recording ? 1 : 0);
      return TRUE;
    case tapiro::kCmdStop:
      state->Enable(recording);
      state->SetCheck(recording ? 0 : 1);
      return TRUE;
    case tapiro::kCmdCalibrate:
      state->Enable(doc->GetIntensitySwitch(1) || doc->GetIntensitySwitch(2));
      state->SetCheck(doc->IsCalibrating() ? 1 : 0);
      return TRUE;
    case tapiro::kCmdRecall:
      // Recall needs an earlier calibration value above 0 and an intensity on channel 1.
      state->Enable(doc->GetLastCalibrationValue() > 0.0f && doc->GetIntensitySwitch(1));
      return TRUE;
    case tapiro::kCmdProperties:
      state->Enable(TRUE);
      return TRUE;
    default:
      break;
  }
  if (id >= tapiro::kCmdRegisterLow && id <= tapiro::kCmdRegisterSoprano) {
    state->Enable(doc->GetF0Switch(1) || doc->GetF0Switch(2));
    // While a calibration runs no register is shown as checked; the selected one gets its mark
    // back afterwards because register_ is not touched.
    state->SetCheck(!doc->IsCalibrating() && static_cast<int>(id - tapiro::kCmdRegisterLow) == register_ ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

void CTapiroView::SelectRegister(int index) {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc) return;
  register_ = index;
  // The document returns the limit that belongs to the register, and that limit becomes the full
  // scale of both F0 bars. The index is kept because the idle pass passes it to the document again
  // when the range asks for it.
  f0Range_.Set(doc->SetF0Register(index));
  if (f01_) f01_->SetRange(f0Range_.Maximum(), "Hz", 0);
  if (f02_) f02_->SetRange(f0Range_.Maximum(), "Hz", 0);
}

void CTapiroView::StartRecording() {
  CTapiroDoc* doc = GetTapiroDoc();
  // Once an ending has begun, a start is refused without a message, since the application is about
  // to quit and a new take would reuse the work files.
  if (!doc || doc->IsRecording() || finishing_) return;
  if (!doc->StartRecording()) {
    Message("Tapiro cannot record now: " + doc->GetStartRefusal() +
            ", and the two recordings would overwrite each other.\nStop that recording first, then start again.");
  }
}

void CTapiroView::StartCalibration() {
  if (CTapiroDoc* doc = GetTapiroDoc()) doc->StartCalibration();
}

// The recording becomes the analysis program's new document: the files are written before it
// is told, and the joystick is released first, since the program captures it on "UVOEOA".
void CTapiroView::StopAndFinish() {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc || finishing_) return;
  // Set before anything else, so that a second stop, or a fault noticed during an idle pass,
  // cannot begin another ending while this one saves or shows a message.
  finishing_ = true;
  doc->StopRecording();
  const int saved = doc->SaveSignals();
  // SaveSignals also returns 0 when there was no sample to write, so this case must be tested
  // before the plain success below.
  if (saved == 0 && doc->NothingRecorded()) {
    // No file was written: the program hears that no recording comes, as when closed unused.
    Message("Nothing was recorded: the recording was stopped before any sound reached it.");
    Abort();
  } else if (saved == 0) {
    ReleaseJoystick();
    Broadcast(msgEndOfAcquisition_);
    // Marks the end as announced; otherwise the destructor would send an abort after the
    // successful delivery.
    endTold_ = true;
  } else {
    // A partial set would open as the new document: the program hears that none comes, and
    // the user where the recording still is.
    std::string files;
    for (const std::string& name : doc->GetFailedFiles()) files += (files.empty() ? "" : ", ") + name;
    std::string work = "~uvorec0.raw";
    if (doc->GetChannelCount() >= 2) work += " and ~uvorec1.raw";
    Message("The recording could not be saved: " + files +
            " could not be written.\nIt stays in the work files " + work +
            " of the temporary folder until the next recording.");
    Abort();
  }
  // All three outcomes quit, and the quit is posted last so that the messages and the broadcast
  // come before it.
  PostQuitMessage(0);
}

// The recording stopped by itself (a failed work-file write, the input lost): no file set is
// delivered, and the user learns why and where the recording is.
void CTapiroView::FinishAfterFault() {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc || finishing_) return;
  // OnIdle calls this for as long as the error text stands, so the flag must be set before the
  // message is shown.
  finishing_ = true;
  std::string work = "~uvorec0.raw";
  if (doc->GetChannelCount() >= 2) work += " and ~uvorec1.raw";
  if (doc->GetRecordedBytes() == 0) {
    // The work files were never made, or hold nothing: there is nowhere to point the user to.
    Message("Nothing could be recorded: " + doc->GetRecordingError() + ".");
  } else {
    Message("The recording stopped: " + doc->GetRecordingError() + ".\nWhat was recorded stays in the work files " +
            work + " of the temporary folder until the next recording.");
  }
  Abort();
  PostQuitMessage(0);
}

void CTapiroView::ShowSettings() {
  CTapiroDoc* doc = GetTapiroDoc();
  if (!doc) return;
  LibRegistry* registry = doc->GetRegistry();
  CDlgTapiroSettings dialog(doc->GetBuzzerFreq(), doc->GetBuzzerdB(), doc->GetInputGain());
  dialog.SetNeverShow(registry && registry->GetProfileInt("HideRecSettings", 0) != 0);
  // Leaving the dialog any other way than with OK changes neither the session nor the registry.
  if (dialog.DoModal() != IDOK) return;
  doc->SetBuzzerFreq(dialog.GetBuzzerFreq());
  doc->SetBuzzerdB(dialog.GetBuzzerdB());
  doc->SetInputGain(dialog.GetInputGain());
  if (!registry) return;
  registry->WriteProfileInt("HideRecSettings", dialog.GetNeverShow() ? 1 : 0);
  char gain[64];
  // The gain is stored as text with six decimals, so 1.5 becomes "1.500000".
  std::snprintf(gain, sizeof gain, "%f", dialog.GetInputGain());
  // Machine-wide values need an administrator: refused, they still apply to this session.
  bool saved = registry->SetMachineInt("BuzzerFreq", dialog.GetBuzzerFreq()) != 0;
  // The write stands to the left of the && so that it is carried out even when an earlier one was
  // refused; the other way round, one refusal would skip the rest. A single message then covers
  // all three values.
  saved = registry->SetMachineInt("BuzzerdB", dialog.GetBuzzerdB()) != 0 && saved;
  saved = registry->SetMachineString("InputGain", gain) != 0 && saved;
  if (!saved) Message(Text(130));
}

void CTapiroView::Abort() {
  // The flag makes this safe to call from several endings: a fault that has already announced the
  // abort is not announced again by the destructor.
  if (endTold_) return;
  ReleaseJoystick();
  Broadcast(msgAbort_);
  endTold_ = true;
}

void CTapiroView::ReleaseJoystick() {
  // Only a capture this view obtained is given back, and only once, which lets the endings and the
  // destructor call this freely.
  if (!joystickCaptured_) return;
  torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  joystickCaptured_ = FALSE;
}

// The message carries no parameters and is posted, not sent, so this view does not wait for a
// receiver to act on it.
void CTapiroView::Broadcast(UINT message) { torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, message, 0, 0); }
