#include "LibRecorderClaim.h"

#include <cstdlib>
#include <utility>

#include "FileIo.h"
#include "LockFile.h"
#include "Trace.h"
#include "WindowHandles.h"

namespace {

// Probes of other programs take the lock for an instant: a claim waits that long for them.
constexpr unsigned kProbeAllowanceMs = 300;

std::string UseWord(LibRecorderClaim::Use use) {
  switch (use) {
    case LibRecorderClaim::Use::Live: return "live";
    case LibRecorderClaim::Use::StandAlone: return "alone";
    case LibRecorderClaim::Use::Recording: break;
  }
  return "recording";
}

// Another program's note is read, however it came to be: never more than this.
constexpr std::size_t kLongestNote = 4096;

LibRecorderClaim::Holder ReadNote(const std::string& path) {
  std::string text;
  if (torvi::io::FileSize(path) > static_cast<std::int64_t>(kLongestNote) || !torvi::io::ReadAll(path, text)) return {};
  return LibRecorderClaim::ParseNote(text);
}

std::string LockPath(const std::string& folder, const std::string& what) { return folder + "~" + what + ".lck"; }
std::string NotePath(const std::string& folder, const std::string& what) { return folder + "~" + what + ".own"; }

}  // namespace

LibRecorderClaim::LibRecorderClaim(std::unique_ptr<torvi::sys::LockFile> lock, std::string note)
    : lock_(std::move(lock)), note_(std::move(note)) {}

LibRecorderClaim::~LibRecorderClaim() {
  // The note goes first: once the lock is free, a stale note would name the wrong holder.
  if (!note_.empty()) torvi::io::Remove(note_);
  lock_->Unlock();
}

std::unique_ptr<LibRecorderClaim> LibRecorderClaim::Take(const std::string& folder, const std::string& what,
                                                         const Holder& me, Holder* other) {
  if (other) *other = Holder();
  auto lock = std::make_unique<torvi::sys::LockFile>(LockPath(folder, what));
  if (!lock->IsOpen()) {
    // Nothing can be guarded in a folder that cannot be written: what the recorder writes there
    // next fails too, and says why; another program is not to blame.
    torvi::TraceFormat("LibRecorderClaim : %s cannot be locked, not claimed\n", LockPath(folder, what).c_str());
    return std::unique_ptr<LibRecorderClaim>(new LibRecorderClaim(std::move(lock), std::string()));
  }
  if (!lock->LockExclusiveWithin(kProbeAllowanceMs)) {
    if (other) *other = ReadNote(NotePath(folder, what));
    return nullptr;
  }
  const std::string note = NotePath(folder, what);
  // Without its note the claim still holds: only the name in a refusal is lost. Private, as the
  // exchange files are.
  const std::string text = NoteText(me);
  auto file = torvi::io::AtomicFile::Create(note, nullptr, 0600);
  if (!file || file->Write(text.data(), text.size()) != text.size() || !file->Commit()) {
    torvi::TraceFormat("LibRecorderClaim : cannot write %s\n", note.c_str());
  }
  return std::unique_ptr<LibRecorderClaim>(new LibRecorderClaim(std::move(lock), note));
}

bool LibRecorderClaim::IsHeld(const std::string& folder, const std::string& what, Holder* holder) {
  if (holder) *holder = Holder();
  torvi::sys::LockFile lock(LockPath(folder, what));
  if (!lock.IsOpen()) return false;
  if (lock.TryLockExclusive()) {
    lock.Unlock();
    return false;
  }
  if (holder) *holder = ReadNote(NotePath(folder, what));
  return true;
}

std::string LibRecorderClaim::Describe(const Holder& holder) {
  const std::string recorder = holder.recorder.empty() ? std::string("the recorder") : holder.recorder;
  if (holder.client.empty()) {
    if (holder.recorder.empty()) return "another program is recording";
    return holder.use == Use::Recording ? recorder + " is recording" : recorder + " runs on its own";
  }
  switch (holder.use) {
    case Use::Live: return holder.client + " uses " + recorder + " for its live display";
    case Use::StandAlone: return recorder + " runs on its own";
    case Use::Recording: break;
  }
  return holder.client + " is recording with " + recorder;
}

// One "key=value" line per field; a value never holds a line break.
std::string LibRecorderClaim::NoteText(const Holder& holder) {
  const auto line = [](const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return clean;
  };
  return "recorder=" + line(holder.recorder) + "\nclient=" + line(holder.client) + "\nuse=" + UseWord(holder.use) + "\n";
}

LibRecorderClaim::Holder LibRecorderClaim::ParseNote(const std::string& text) {
  Holder holder;
  if (text.size() > kLongestNote) return holder;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "recorder") holder.recorder = value;
    if (key == "client") holder.client = value;
    if (key == "use") holder.use = value == "live" ? Use::Live : value == "alone" ? Use::StandAlone : Use::Recording;
  }
  return holder;
}

std::string LibRecorderClaim::ClientOfThisRecorder() {
  const char* client = std::getenv(kClientVariable);
  return client ? std::string(client) : std::string();
}

bool LibRecorderClaim::IsFromClient(unsigned sender, unsigned clientWindow) {
  if (clientWindow != 0) return torvi::sys::WindowBelongsToProcess(clientWindow, sender);
  const char* text = std::getenv(kClientProcessVariable);
  const unsigned long client = text ? std::strtoul(text, nullptr, 10) : 0;
  return client == 0 || client == sender;
}
