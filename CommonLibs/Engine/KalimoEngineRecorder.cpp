// The engine's side of a recorder: the record command, the recorder's command line and start,
// the end of an ordinary recording (the recorded files become the new document), the real-time
// values and blocks, the end of a real-time run, and the recording messages of the filter.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "CKalimoMFCDoc.h"
#include "CWinApp.h"
#include "CMainFrame.h"
#include "CWnd.h"
#include "Clock.h"
#include "Cp1252.h"
#include "DebugAssert.h"
#include "EngineCommands.h"
#include "Joystick.h"
#include "KalimoEngine.h"
#include "LibFilePath.h"
#include "LibRecorderClaim.h"
#include "MessageBus.h"
#include "Process.h"
#include "PlaybackClient.h"
#include "RecorderClient.h"
#include "RecorderCommandLine.h"
#include "Trace.h"
#include "UserMessage.h"
#include "WindowEndpoint.h"

namespace {

void BroadcastMessage(UINT message) { torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, message, 0, 0); }

// The front ends deliver fixed-point counts; the programs work in physical units.
float ScaledValue(FOURCC code, WPARAM raw) {
  const float value = static_cast<float>(static_cast<short>(raw & 0xFFFF));
  if (code == FourCC("f0  ")) return value / 10.0f;
  if (code == FourCC("oaf ") || code == FourCC("naf ")) return value / 1000.0f;
  if (code == FourCC("sgp ") || code == FourCC("iop ") || code == FourCC("int ")) return value / 100.0f;
  return value;
}

}  // namespace

RecorderClient& KalimoEngine::Recorder() {
  if (!recorder_) recorder_ = std::make_unique<RecorderClient>();
  return *recorder_;
}

HWND KalimoEngine::GetMainWindowHandle() {
  // The main frame when the framework made one; an engine without one gets a window of its own
  // that stands for it. What reaches either goes through the application's message filter.
  if (CWinApp* app = CWinApp::GetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
    return app->m_pMainWnd->GetSafeHwnd();
  if (!messageWindow_) messageWindow_ = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});
  return messageWindow_ ? messageWindow_->Handle() : 0;
}

// ---- the record command ----

void KalimoEngine::RecordIntoNewDocument() {
  if (recordTarget_ == nullptr) {
    OnRecord();
    return;
  }
  // As from the menu: the program's own handler first, then the view's save prompt and new
  // document named "Record".
  if (!OnCommand(torvi::engine::kCmdRecord, 0)) recordTarget_->RecordIntoNewDocument();
}

void KalimoEngine::OnRecord() { RecordWith(nullptr); }

void KalimoEngine::RecordWith(const char* arguments) {
  if (recordingForbidden_) {
    torvi::TraceText("MessageBeep\n");
    return;
  }
  StartRecorder(0, arguments);
}

void KalimoEngine::StartRealtimeRecorder() { StartRecorder(1); }

void KalimoEngine::StartRecorder(int mode, const char* arguments) {
  // A recorder that ended without a word (it crashed or was killed) no longer holds the program.
  // One that ended with a word may have left it waiting in the queue: it is read first, so that
  // it closes this session (its recording opens) and not the one about to start.
  if (recorderActive_ && Recorder().RecorderVanished()) {
    torvi::sys::MessageBus::DispatchPending();
    if (!recorderActive_) return;
    recorderActive_ = 0;
  }
  if (recorderActive_) {
    BroadcastMessage(messages_[kRecordBringToTop]);
    return;
  }
  LaunchRecorder(arguments, mode);
}

namespace {

// True when the program at `path` is installed; otherwise the user is told what is missing.
bool ProgramInstalled(const std::string& path, const char* role) {
  if (!torvi::sys::ResolveProgram(path).empty()) return true;
  const std::string text = std::string("The ") + role + " cannot be started: the program " +
                           torvi::sys::StartFailureReason(path, ENOENT) + ".";
  torvi::TraceFormat("%s\n", text.c_str());
  torvi::ShowUserMessage(text, KalimoEngine::GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
  return false;
}

}  // namespace

std::string KalimoEngine::RecorderBusyReason(int mode) {
  const std::string folder = TemporaryFolderSlash();
  // This program's own last recorder, its take delivered, may still be on its way out: it holds
  // the board and the files until it has gone.
  if (recorder_ && !recorderActive_ && Recorder().RecorderRuns()) Recorder().WaitForRecorderEnd(kRecorderEndMs);
  LibRecorderClaim::Holder holder;
  if (RecorderClient::BoardRecorderRuns()) {
    // One board recorder at a time: the program that holds it is named when its note says.
    LibRecorderClaim::IsHeld(folder, LibRecorderClaim::kBoard, &holder);
    if (holder.recorder.empty() && holder.client.empty()) {
      return "The board recorder is in use by another program's recording or live session: end that one first.";
    }
    return "The board recorder is in use: " + LibRecorderClaim::Describe(holder) + ". End that first, then try again.";
  }
  // The recorders write their takes under fixed names: a second ordinary recording would write
  // into the first one's files.
  if (mode == RecorderCommandLine::kOrdinary && LibRecorderClaim::IsHeld(folder, LibRecorderClaim::kExchangeFiles, &holder)) {
    return "No recording can start now: " + LibRecorderClaim::Describe(holder) +
           ", and the two recordings would overwrite each other. Stop that recording first, then try again.";
  }
  return {};
}

void KalimoEngine::ReportRecorderBusy(const std::string& text) {
  torvi::TraceFormat("%s\n", text.c_str());
  torvi::ShowUserMessage(text, KalimoEngine::GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
}

bool KalimoEngine::CanStartRecorder() {
  if (recordingForbidden_ || recorderActive_) return true;
  // The open document is not given up for a recording that cannot start.
  if (const std::string busy = RecorderBusyReason(RecorderCommandLine::kOrdinary); !busy.empty()) {
    ReportRecorderBusy(busy);
    return false;
  }
  LibFilePath path;
  registry_->GetRecorderPath(&path);
  return ProgramInstalled(path.GetFullPath(), "recorder");
}

bool KalimoEngine::CanStartHearServer() {
  // The server this program started takes its mutex, then makes its window, and a request
  // broadcast before the window exists is lost: a play command right after start-up waits for
  // that server rather than start a second one or lose its request.
  Playback().WaitForServer(kHearServerStartMs);
  if (PlaybackClient::ServerRuns()) return true;
  LibFilePath path;
  registry_->GetListenerPath(&path);
  if (!ProgramInstalled(path.GetFullPath(), "playback server")) return false;
  // The server started with the program has ended (closed or crashed): started again as at
  // start-up, and waited for, since a request broadcast before its window exists is lost.
  std::string why;
  if (!LaunchHearServer()) {
    why = GetErrorText();
  } else if (!Playback().WaitForServer(kHearServerStartMs)) {
    why = "it did not start within " + std::to_string(kHearServerStartMs / 1000) + " seconds";
  } else {
    return true;
  }
  const std::string text = "Nothing can be played: the playback server \"" +
                           torvi::sys::ExecutableName(path.GetFullPath()) + "\" could not be started (" + why + ").";
  torvi::TraceFormat("%s\n", text.c_str());
  torvi::ShowUserMessage(text, KalimoEngine::GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
  return false;
}

void KalimoEngine::StopRealtimeRecorder() { EndRecorderSession(); }

int KalimoEngine::LaunchRecorder(const char* arguments, int mode) {
  if (IsUnattended()) return 0;
  if (const std::string busy = RecorderBusyReason(mode); !busy.empty()) {
    ReportRecorderBusy(busy);
    return 0;
  }
  ASSERT(!recorderActive_);
  RecorderCommandLine line;
  LibFilePath path;
  registry_->GetRecorderPath(&path);
  line.recorderPath = path.GetFullPath();
  line.firstGeneration = registry_->GetMachineInt("Uvo2Recorder", 1) == 0;
  if (line.firstGeneration) {
    line.firstGenerationRate = static_cast<unsigned>(registry_->GetMachineInt("Uvo1RecorderSamplingFreq", 100000));
  }
  line.acousticOnly = registry_->GetMachineInt("UVO2AcousticOnly", 0) != 0;
  line.hasArguments = arguments != nullptr;
  if (arguments) line.arguments = arguments;
  ASSERT(arguments || !channels_.empty());
  for (const ChannelDeclaration& channel : channels_) line.channels.push_back({channel.code, channel.state});
  line.mode = mode;
  if (mode != RecorderCommandLine::kOrdinary) line.window = GetMainWindowHandle();
  // The recorder captures the joystick while it records (button 1 starts, button 2 stops).
  const bool lendJoystick = mode == RecorderCommandLine::kOrdinary && joystickCaptured_;
  if (lendJoystick) torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  int error = 0;
  const RecorderClient::LaunchResult launched = Recorder().Launch(line, &error, GetProgramTitle());
  // No recorder to hand it to: the program keeps it.
  if (lendJoystick && launched != RecorderClient::LaunchResult::Started) CaptureJoystick();
  switch (launched) {
    case RecorderClient::LaunchResult::Started:
      if (mode == RecorderCommandLine::kOrdinary) Recorder().NoteWorkFiles(TemporaryFolderSlash());
      recorderActive_ = 1;
      recorderMode_ = mode;
      launchedRecorder_ = path.GetFileName();
      recordedChannels_ = Recorder().RequestedChannels();
      return 1;
    case RecorderClient::LaunchResult::RecorderRunning:
      return 0;
    case RecorderClient::LaunchResult::StartFailed:
      break;
  }
  SetError(5, "Process creation error, could not launch %s", line.recorderPath.c_str());
  // Nothing records: the user hears why, a missing program as such.
  if (ProgramInstalled(line.recorderPath, "recorder")) {
    const std::string text = "The recorder cannot be started: \"" + torvi::sys::ExecutableName(line.recorderPath) +
                             "\" (" + std::strerror(error != 0 ? error : EINVAL) + ").";
    torvi::TraceFormat("%s\n", text.c_str());
    torvi::ShowUserMessage(text, GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
  }
  return 0;
}

unsigned KalimoEngine::SpeechRateOfRecorder(const std::string& recorderFile) {
  const std::size_t slash = recorderFile.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? recorderFile : recorderFile.substr(slash + 1);
  const bool soundCard =
      torvi::Cp1252CompareNoCase(name, "Tapiro.exe") == 0 || torvi::Cp1252CompareNoCase(name, "Tapiro") == 0;
  return soundCard ? kSoundCardSpeechRate : kBoardSpeechRate;
}

unsigned KalimoEngine::GetRealtimeSpeechRate() {
  if (!launchedRecorder_.empty()) return SpeechRateOfRecorder(launchedRecorder_);
  LibFilePath path;
  registry_->GetRecorderPath(&path);
  return SpeechRateOfRecorder(path.GetFileName());
}

std::string KalimoEngine::TemporaryFolderSlash() {
  LibFilePath folder;
  registry_->GetTemporaryPath(&folder);
  std::string path = folder.GetFolder();
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

void KalimoEngine::CheckRecorderIdle() {
  if (!recorderActive_ || !recorder_) return;
  // Looking at the process costs a file read: a few times a second is soon enough.
  const unsigned now = torvi::TickCountMs();
  if (now - recorderCheckedAt_ < 250) return;
  recorderCheckedAt_ = now;
  if (!Recorder().RecorderVanished()) return;
  // A recorder that ended after its last word: the word is read first and ends the session.
  torvi::sys::MessageBus::DispatchPending();
  if (!recorderActive_) return;
  recorderActive_ = 0;
  recordedChannels_.clear();
  const std::string recorder = torvi::sys::ExecutableName(launchedRecorder_);
  std::string text;
  if (recorderMode_ != RecorderCommandLine::kOrdinary) {
    text = "The recorder \"" + recorder + "\" has ended unexpectedly: the live display receives nothing more.";
  } else {
    char stamp[32] = {};
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (const std::tm* at = std::localtime(&seconds)) local = *at;
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::vector<std::string> kept = Recorder().KeepWorkFiles(TemporaryFolderSlash(), stamp);
    text = "The recorder \"" + recorder + "\" has ended unexpectedly, without delivering its recording.\n";
    if (kept.empty()) {
      text += "Nothing it had recorded was kept.";
    } else {
      text += "What it had recorded is kept as raw 16-bit samples (no header) in:";
      for (const std::string& path : kept) text += "\n" + path;
    }
  }
  torvi::TraceFormat("%s\n", text.c_str());
  torvi::ShowUserMessage(text, GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
}

void KalimoEngine::WatchClients() {
  const bool awaited = recorderActive_ != 0 || IsPlaying() != 0;
  if (awaited == watching_ || mainFrame_ == nullptr || !mainFrame_->GetSafeHwnd()) return;
  if (awaited) {
    watching_ = mainFrame_->SetTimer(kWatchTimerId, 500) != 0;
  } else {
    mainFrame_->KillTimer(kWatchTimerId);
    watching_ = false;
  }
}

void KalimoEngine::EndLiveSessionsOnExit() {
  if (recorder_ && recorderMode_ != RecorderCommandLine::kOrdinary) EndRecorderSession();
  if (playback_ && IsPlaying()) AbortPlayback();
}

int KalimoEngine::EndRecorderSession() {
  const int wasActive = recorderActive_;
  recorderActive_ = 0;
  // A live recorder of this program's that still runs is ended whatever the session's state:
  // the recorders take the end from their own client alone, so no other program's is touched.
  const bool liveRecorderRuns =
      recorder_ && recorderMode_ != RecorderCommandLine::kOrdinary && Recorder().RecorderRuns();
  if (!wasActive && !liveRecorderRuns) return 0;
  // The client broadcasts the end itself when it started the recorder.
  if (!Recorder().EndSession() && wasActive && !liveRecorderRuns) BroadcastMessage(messages_[kRecordEndPoll]);
  return wasActive;
}

// ---- an ordinary recording's end ----

int KalimoEngine::OnEndOfAcquisition() {
  ASSERT(recorderActive_);
  ASSERT(document_ != nullptr);
  ASSERT(!channels_.empty());
  LibFilePath record;
  registry_->GetTemporaryPath(&record);
  record.SetName("record");
  int opened = 0;
  if (channels_.size() > 1) {
    opened = OpenDocument(record.GetFullPath(), 1);
  } else if (!channels_.empty()) {
    record.SetExt(GetSignalFileExtension(channels_.front().code));
    opened = OpenDocument(record.GetFullPath(), 0);
  }
  recordedChannels_.clear();
  if (!opened) {
    SetError(6, "unable to open recorded data");
    return 0;
  }
  BuildPages();
  SetModified(1);
  if (document_) document_->UpdateAllViews(nullptr);
  if (panes_) panes_->SetPatientPane(LoadResString(3531));
  if (mainFrame_) mainFrame_->ShowWindow(SW_SHOW);
  if (joystickCaptured_) CaptureJoystick();
  return 1;
}

int KalimoEngine::CaptureJoystick() {
  joystickCaptured_ = torvi::audio::CaptureJoystick(GetMainWindowHandle(), torvi::audio::JOYSTICKID1, 100, false) ? 1 : 0;
  return joystickCaptured_;
}

// ---- real-time feed ----

int KalimoEngine::OnRealtimeValue(FOURCC, float) { return 1; }
int KalimoEngine::OnRealtimeBlock() { return 1; }
int KalimoEngine::OnIntensityCalibrationEnded() { return 1; }

int KalimoEngine::GetRealtimeSlot(FOURCC code) { return RecorderClient::GetRealtimeSlot(code); }

int KalimoEngine::ReadRecordMap() {
  if (!Recorder().ReadRecordMap()) return 0;
  return OnRealtimeBlock();
}

const short* KalimoEngine::GetRealtimeBuffer(FOURCC code, int* count) {
  if (!recorderActive_) {
    if (count) *count = 0;
    return nullptr;
  }
  return Recorder().GetRealtimeBuffer(code, count);
}

int KalimoEngine::SendRecorderHardwareSetting(FOURCC code, int option) {
  return RecorderClient::SendHardwareSetting(code, option);
}

// ---- the recording and playback messages of the filter ----

int KalimoEngine::FilterClientMessage(const MSG& msg) {
  const UINT m = msg.message;
  const auto is = [&](Message which) { return messages_[which] != 0 && m == messages_[which]; };
  const bool clientMessage = is(kRecordPoll) || is(kEndOfAcquisition) || is(kAbortAcquisition) ||
                             is(kIntensityCalibrated) || is(kHearPoll) || is(kHearStop) || is(kHearRestart);
  if (!clientMessage) return 0;
  // A broadcast reaches every top-level window of the program, and the copies may be read apart:
  // only the main window's copy is acted on, so a late copy of one recorder's end cannot end the
  // next recording.
  if (msg.hwnd != 0 && msg.hwnd != GetMainWindowHandle()) return 1;
  if (is(kRecordPoll)) {
    // Another program's recorder: consumed, not ours to read.
    if (!recorderActive_) return 1;
    const FOURCC code = static_cast<FOURCC>(msg.lParam);
    if (code == 0) {
      ReadRecordMap();
    } else {
      OnRealtimeValue(code, ScaledValue(code, msg.wParam));
    }
    return 1;
  }
  // Every recorder broadcasts its end and its abort: only the recorder this program started ends
  // this program's session (another program's take is not this one's, and a live session ending
  // elsewhere leaves this one running).
  const bool ownRecorder = recorder_ && Recorder().IsFromRecorder(msg);
  if (is(kEndOfAcquisition) && recorderActive_ && ownRecorder) {
    OnEndOfAcquisition();
    recorderActive_ = 0;
    Recorder().SetInactive();
    return 1;
  }
  if (is(kAbortAcquisition) && recorderActive_ && ownRecorder) {
    recorderActive_ = 0;
    Recorder().SetInactive();
    return 1;
  }
  if (is(kIntensityCalibrated)) {
    OnIntensityCalibrationEnded();
    return 1;
  }
  if (is(kHearPoll)) {
    // A poll with no playback running has no rate to convert with: it is ignored.
    if (IsPlaying()) {
      Playback().Heard();
      OnHearPoll(Playback().PositionMs(static_cast<std::int32_t>(msg.lParam)));
    }
    return 1;
  }
  if (is(kHearStop)) {
    if (IsPlaying()) {
      const bool refused = Playback().Refused(static_cast<int>(msg.lParam));
      OnHearStop(static_cast<int>(msg.lParam));
      // Idle again even when a program's OnHearStop does not call the base.
      Playback().Stopped();
      if (refused) ReportPlaybackRefused();
    }
    return 1;
  }
  if (is(kHearRestart)) {
    RestartHearServer();
    return 1;
  }
  return 0;
}
