/*
 * Runs an analysis program's recording sessions with a recorder in a separate process. Launch or
 * Record starts the process, Classify sorts the messages that come back, ReadRecordMap fetches
 * live samples for GetRealtimeBuffer, and RecordedFiles finds the results of the channels noted at
 * the launch. active_ tells whether a session is on, while recorderPid_ goes on naming the last
 * recorder started after the session is over, so that its messages and its process can still be
 * recognised. NoteWorkFiles has to run before a recording for KeepWorkFiles to tell new work files
 * from old ones.
 */
#include "RecorderClient.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "DebugAssert.h"
#include "FileIo.h"
#include "FileLookup.h"
#include "FileMapping.h"
#include "LibRecorderClaim.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "WindowHandles.h"

using torvi::sys::RegisterWindowMessage;

RecorderClient::RecorderClient()
    : msgEndOfAcquisition_(RegisterWindowMessage("UVOEOA")),
      msgAbort_(RegisterWindowMessage("UVOABORTACQ")),
      msgPoll_(RegisterWindowMessage("TORVIRECORDPOLL")),
      msgCalibrationEnded_(RegisterWindowMessage("TORVIRECORDINTENSITYCALIBRATEENDED")) {}

RecorderClient::~RecorderClient() = default;

bool RecorderClient::BoardRecorderRuns() { return torvi::sys::NamedMutex::Open("KALIMORECORDERMUTEX") != nullptr; }

RecorderClient::LaunchResult RecorderClient::Launch(const RecorderCommandLine& line, int* systemError,
                                                    const std::string& client) {
  if (systemError) *systemError = 0;
  if (BoardRecorderRuns()) return LaunchResult::RecorderRunning;
  ASSERT(!active_);
  const std::string commandLine = line.Build();
  // Build answers an empty line when the recorder path is empty or contains a quote; nothing is
  // started then.
  if (commandLine.empty()) {
    if (systemError) *systemError = 2;
    return LaunchResult::StartFailed;
  }
  // Taken from the finished line, not from the channel list, so channels named in free-form
  // arguments count too.
  requested_ = RecorderCommandLine::RequestedChannels(commandLine);
  std::vector<std::string> environment;
  if (!client.empty()) environment.push_back(std::string(LibRecorderClaim::kClientVariable) + "=" + client);
  environment.push_back(std::string(LibRecorderClaim::kClientProcessVariable) + "=" +
                        std::to_string(torvi::sys::CurrentProcessId()));
  const int error = torvi::sys::StartProgram(line.recorderPath, commandLine, {}, &recorderPid_, environment);
  if (error != 0) {
    if (systemError) *systemError = error;
    return LaunchResult::StartFailed;
  }
  active_ = true;
  return LaunchResult::Started;
}

RecorderClient::RecordAction RecorderClient::Record(bool forbidden, const RecorderCommandLine& line,
                                                    int* systemError) {
  if (forbidden) return RecordAction::Beep;
  // RecorderVanished also clears active_ when the process is gone, which is what lets Launch below
  // pass its assertion.
  if (active_ && !RecorderVanished()) {
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIRECORDBRINGTOTOP"), 0, 0);
    return RecordAction::BroughtToTop;
  }
  // NotLaunched covers two cases: *systemError is 0 when the board recorder already runs and
  // non-zero when the start failed.
  return Launch(line, systemError) == LaunchResult::Started ? RecordAction::Launched
                                                                              : RecordAction::NotLaunched;
}

// Answers true once per lost recorder, because it ends the session itself; later calls see an idle
// client and answer false.
bool RecorderClient::RecorderVanished() {
  if (!active_ || recorderPid_ <= 0 || torvi::sys::IsProcessRunning(recorderPid_)) return false;
  active_ = false;
  // Dropped so that the next ReadRecordMap opens the mapping afresh.
  map_.reset();
  return true;
}

bool RecorderClient::IsFromRecorder(const MSG& msg) const {
  // Before the first launch recorderPid_ is 0 and no message matches.
  return recorderPid_ > 0 && msg.senderProcess == static_cast<DWORD>(recorderPid_);
}

bool RecorderClient::RecorderRuns() const { return recorderPid_ > 0 && torvi::sys::IsProcessRunning(recorderPid_); }

bool RecorderClient::WaitForRecorderEnd(unsigned timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The process is checked before the deadline, so a time-out of 0 still answers true for a
  // recorder that has ended. The calling thread is blocked between checks.
  while (RecorderRuns()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

RecorderClient::Event RecorderClient::Classify(const MSG& msg) {
  // Registering a message gives 0 on failure, so a null message could otherwise match one of the
  // identifiers below.
  if (msg.message == 0) return Event::None;
  // Tested before active_, so the end of a calibration is reported even while idle.
  if (msg.message == msgCalibrationEnded_) return Event::CalibrationEnded;
  if (!active_) return Event::None;
  // Another program's recorder ending its own take or session.
  if ((msg.message == msgEndOfAcquisition_ || msg.message == msgAbort_) && !IsFromRecorder(msg)) return Event::None;
  // active_ stays set here, unlike for an abort: the caller ends the session once it has dealt
  // with the files.
  if (msg.message == msgEndOfAcquisition_) return Event::EndOfAcquisition;
  if (msg.message == msgAbort_) {
    active_ = false;
    return Event::Aborted;
  }
  // Only the low 32 bits decide: zero announces blocks in the record map, anything else is a
  // single value.
  if (msg.message == msgPoll_) return static_cast<std::uint32_t>(msg.lParam) == 0 ? Event::Block : Event::Value;
  return Event::None;
}

namespace {

// Answers bare names without the folder; a folder that cannot be listed gives an empty list.
std::vector<std::string> WorkFileNames(const std::string& temporaryFolder) {
  std::vector<torvi::sys::FolderEntry> entries;
  std::vector<std::string> names;
  if (!torvi::sys::ListFolder(temporaryFolder, "~uvorec*.raw", entries)) return names;
  for (const torvi::sys::FolderEntry& entry : entries) {
    if (!entry.isDirectory) names.push_back(entry.name);
  }
  return names;
}

}  // namespace

void RecorderClient::NoteWorkFiles(const std::string& temporaryFolder) {
  workFileSizes_.clear();
  for (const std::string& name : WorkFileNames(temporaryFolder)) {
    workFileSizes_.emplace_back(name, torvi::io::FileSize(temporaryFolder + name));
  }
}

std::vector<std::string> RecorderClient::KeepWorkFiles(const std::string& temporaryFolder,
                                                       const std::string& stamp) const {
  std::vector<std::string> kept;
  for (const std::string& name : WorkFileNames(temporaryFolder)) {
    const std::string path = temporaryFolder + name;
    const std::int64_t size = torvi::io::FileSize(path);
    if (size <= 0) continue;
    const auto noted = std::find_if(workFileSizes_.begin(), workFileSizes_.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    // Compares for equality: a file noted at 1000 bytes and still at 1000 is skipped, while one
    // now at 5000, or at 400, is copied, as is one that was not noted.
    if (noted != workFileSizes_.end() && noted->second == size) continue;
    std::string contents;
    if (!torvi::io::ReadAll(path, contents)) continue;
    // "~uvorec0.raw" -> "unsaved-<stamp>-uvorec0.raw"
    const std::string copy = temporaryFolder + "unsaved-" + stamp + "-" + name.substr(1);
    auto file = torvi::io::AtomicFile::Create(copy, nullptr, 0600);
    // A copy is listed only once it is fully written and committed; a failure skips this file and
    // goes on with the others.
    if (!file || file->Write(contents.data(), contents.size()) != contents.size() || !file->Commit()) continue;
    kept.push_back(copy);
  }
  return kept;
}

std::vector<std::string> RecorderClient::RecordedFiles(const std::string& temporaryFolder,
                                                       const std::function<std::string(FOURCC)>& extensionOf) const {
  std::vector<std::string> files;
  for (FOURCC code : requested_) {
    // Without a callback every extension is empty and the answer is an empty list.
    const std::string extension = extensionOf ? extensionOf(code) : std::string();
    if (extension.empty()) continue;
    const std::string path = temporaryFolder + "record." + extension;
    if (torvi::io::Exists(path)) files.push_back(path);
  }
  return files;
}

int RecorderClient::ReadRecordMap() {
  // Cleared first, so a map that cannot be opened leaves counts of 0 and not those of the previous
  // read.
  slots_.Clear();
  // The handle is kept between calls; if opening failed, the next call tries again.
  if (!realtimeMutex_) {
    realtimeMutex_ = torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME");
    ASSERT(realtimeMutex_ != nullptr);
  }
  // After a time-out the read goes on without the mutex, so it is released only when acquired.
  const bool acquired = realtimeMutex_ && realtimeMutex_->Wait(kMapWaitMs) == torvi::sys::WaitResult::Acquired;
  if (!map_) map_ = torvi::sys::FileMapping::Open("KALIMORECORDMAP", false);
  if (!map_) {
    if (acquired) realtimeMutex_->Release();
    return 0;
  }
  // The number of blocks is not passed on: the answer is 1 even when the map held none.
  RecordMap::Read(map_->Data(), map_->Size(), &slots_, &timeStamp_);
  if (acquired) realtimeMutex_->Release();
  return 1;
}

// The pointer leads into slots_, so the next ReadRecordMap overwrites what it shows. An active
// client whose channel had no block gets a valid pointer with count 0.
const short* RecorderClient::GetRealtimeBuffer(FOURCC code, int* count) const {
  const int slot = RecordMap::GetRealtimeSlot(code);
  if (!active_ || slot == 0) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = slots_.counts[slot - 1];
  return slots_.buffers[slot - 1].data();
}

int RecorderClient::EndSession() {
  // Noted before active_ is cleared, since both the broadcast and the answer depend on it.
  const bool wasActive = active_;
  map_.reset();
  active_ = false;
  if (wasActive || RecorderRuns()) {
    // A session ended right after its start: the recorder, still without its window, would miss
    // the end and go on holding the input.
    if (RecorderRuns()) torvi::sys::WaitForProcessWindow(recorderPid_, kRecorderWindowMs);
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIRECORDENDPOLL"), 0, 0);
  }
  return wasActive ? 1 : 0;
}

// Works without a session; the 1 does not tell whether a recorder heard the message.
int RecorderClient::SendHardwareSetting(FOURCC code, int option) {
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIRECORDHARDWARESETTING"),
                                      static_cast<WPARAM>(option), static_cast<LPARAM>(code));
  return 1;
}
