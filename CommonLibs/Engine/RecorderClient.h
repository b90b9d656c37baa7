// The analysis program's side of a recorder: starting it (unless the board recorder already
// runs), knowing whether a recorder it started is still active, the messages of the recording,
// the files a finished recording left in the temporary folder, and the real-time feed (single
// values in messages, blocks of samples in the shared record map).
//
// States: idle until a successful Launch; active until "UVOEOA" has been handled, "UVOABORTACQ"
// arrived, or EndSession. While idle the recording messages are ignored (they belong to another
// program's recorder). Every recorder broadcasts its end and its abort to all programs with both
// parameters 0, so the parameters cannot say whose they are: the process that posted them can
// (the message bus has it from the kernel), and only this client's recorder's count.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordMap.h"
#include "RecorderCommandLine.h"
#include "WindowMessage.h"

namespace torvi::sys {
class FileMapping;
class NamedMutex;
}  // namespace torvi::sys

class RecorderClient {
 public:
  static constexpr unsigned kMapWaitMs = 5000;
  // How long the end of a session waits for a recorder just started to have its window.
  static constexpr unsigned kRecorderWindowMs = 10000;

  enum class LaunchResult { Started, RecorderRunning, StartFailed };
  enum class RecordAction { Beep, BroughtToTop, Launched, NotLaunched };
  // What a message means to this client (None: not a recording message, or not while active).
  enum class Event { None, EndOfAcquisition, Aborted, Value, Block, CalibrationEnded };

  RecorderClient();
  ~RecorderClient();
  RecorderClient(const RecorderClient&) = delete;
  RecorderClient& operator=(const RecorderClient&) = delete;

  bool IsActive() const { return active_; }
  // Whether the recorder this client started has ended without a word (it crashed or was
  // killed): the client is then idle again, so that the program can record again.
  bool RecorderVanished();
  void SetInactive() { active_ = false; }

  // Whether the board recorder runs ("KALIMORECORDERMUTEX" exists); the handle opened for the
  // test is closed at once, so the mutex disappears with the recorder.
  static bool BoardRecorderRuns();

  // Starts the recorder with the line's command line (split by the Windows rules, no shell) and
  // keeps the channels it asks for: only their files are taken at the end of the recording.
  // `client` (the program's title) and this process are handed to the recorder in its
  // environment, so that what it holds names the program it works for and it takes the settings
  // of this program alone.
  LaunchResult Launch(const RecorderCommandLine& line, int* systemError, const std::string& client = {});
  // Whether the message was posted by the recorder this client started last (running or gone).
  bool IsFromRecorder(const MSG& msg) const;
  // Whether the recorder this client started last still runs, whatever the session's state.
  bool RecorderRuns() const;
  // Waits at most `timeoutMs` for that recorder to end (one that has delivered its take quits
  // at once); true when it has.
  bool WaitForRecorderEnd(unsigned timeoutMs) const;
  // The record command: Beep when recording is forbidden; while active, broadcasts
  // "TORVIRECORDBRINGTOTOP" and starts nothing; else Launch. A recorder that vanished no longer
  // counts as active.
  RecordAction Record(bool forbidden, const RecorderCommandLine& line, int* systemError);
  // What the message is to this client; the caller acts on it (EndOfAcquisition: open the files,
  // then SetInactive; Aborted: already inactive; Block: ReadRecordMap). An end or an abort from
  // any other recorder is None.
  Event Classify(const MSG& msg);

  // The channels the running (or last) recorder was asked for, in command-line order.
  const std::vector<FOURCC>& RequestedChannels() const { return requested_; }
  // The recorded files of the requested channels that exist: "record" with the channel's
  // extension in the temporary folder (`temporaryFolder` ends with '/'). Channels without an
  // extension are skipped.
  std::vector<std::string> RecordedFiles(const std::string& temporaryFolder,
                                         const std::function<std::string(FOURCC)>& extensionOf) const;

  // The recorders' work files ("~uvorec<n>.raw" in the temporary folder, ending '/'): noted when
  // a recording starts, so that after a recorder vanished the files it wrote can be told from
  // older ones. KeepWorkFiles copies those it wrote (grown or new since noted, not empty) to
  // "unsaved-<stamp>-uvorec<n>.raw" beside them, where no recording overwrites them, and answers
  // the copies made.
  void NoteWorkFiles(const std::string& temporaryFolder);
  std::vector<std::string> KeepWorkFiles(const std::string& temporaryFolder, const std::string& stamp) const;

  // Copies the latest blocks of the record map into the slots. Answers 1 when the map was read,
  // 0 when it cannot be opened (the slot counts are then 0).
  int ReadRecordMap();
  std::uint32_t GetMapTimeStamp() const { return timeStamp_; }
  // The slot buffer of the code and its count; null when idle or the code has no slot.
  const short* GetRealtimeBuffer(FOURCC code, int* count) const;
  static int GetRealtimeSlot(FOURCC code) { return RecordMap::GetRealtimeSlot(code); }

  // Ends a real-time run: unmaps the record map, goes idle and broadcasts "TORVIRECORDENDPOLL".
  // 1 when a recorder was active. A recorder of this client's that still runs hears the end even
  // when the session was no longer active (its own end was lost), so none outlives the program's
  // Stop; the recorders end only on their own client's word.
  int EndSession();
  // Broadcasts "TORVIRECORDHARDWARESETTING" (option, code). Answers 1.
  static int SendHardwareSetting(FOURCC code, int option);

 private:
  bool active_ = false;
  int recorderPid_ = 0;
  std::vector<FOURCC> requested_;
  std::vector<std::pair<std::string, std::int64_t>> workFileSizes_;
  std::unique_ptr<torvi::sys::NamedMutex> realtimeMutex_;
  std::unique_ptr<torvi::sys::FileMapping> map_;
  RealtimeSlots slots_;
  std::uint32_t timeStamp_ = 0;
  UINT msgEndOfAcquisition_, msgAbort_, msgPoll_, msgCalibrationEnded_;
};
