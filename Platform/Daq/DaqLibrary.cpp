// The simulated board behind the library's calls. One lock guards the tables; each running
// analog subsystem has a pacing thread that follows the millisecond clock (real, a multiple of
// it, or a test's virtual clock): input fills only buffers the driver queued, output consumes
// them, and both post their board messages outside the lock.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Clock.h"
#include "DaqSimulation.h"
#include "FileIo.h"
#include "LockFile.h"
#include "MessageBus.h"
#include "RuntimeNames.h"
#include "Trace.h"

namespace torvi::daq {
namespace {

// The cap of 4,194,304 samples, which AllocateBuffer enforces, is 8 MiB at two bytes a sample.
constexpr long kMaxBufferSamples = 1L << 22;

// The state says who may touch a buffer. PutBuffer moves it from Driver to Queued. An input run
// takes it through Filling to Done, while an output run goes straight from Queued to Done as it
// plays from the queue. GetBuffer brings it back to Driver.
struct Buffer {
  enum class State { Driver, Queued, Filling, Done };
  // Sized once by AllocateBuffer and not resized after, so the pointer from GetBufferPointer holds
  // until FreeBuffer.
  std::vector<std::int16_t> data;
  // Counts samples, not frames. An input run sets it to the whole buffer, and for output the
  // caller sets it through SetValidSamples before queueing.
  long valid = 0;
  State state = State::Driver;
  // Set by PutBuffer and kept through the done queue until GetBuffer clears it, so that releasing
  // a subsystem finds both its waiting and its completed buffers. Zero means no owner.
  SubsystemHandle owner = 0;
};

struct Device {
  std::string boardName;
  int boardType = 4;
  BoardTraits traits{};
  // Once set, FindSubsystem refuses the board's subsystems. ReleaseSubsystem and TerminateBoard
  // look their handles up directly and still work, so a lost board can be cleaned up.
  bool lost = false;
};

// Held by shared pointer because a call that halts the pacer gives up the global lock while it
// waits, and the pacing thread needs the object as long as it runs.
struct Subsystem {
  DeviceHandle device = 0;
  int type = 0;
  int element = 0;
  std::unique_ptr<sys::LockFile> lock;
  BoardTraits traits{};
  // Concerns input only; DecodeOutput takes D/A samples as offset binary whatever this says.
  bool offsetBinary = false;
  int channelType = kChannelSingleEnded;
  std::vector<int> list;  // physical channel of each entry, -1 unset
  std::vector<double> gains;
  // Samples a second over the whole list for input, but frames a second for output. An input clock
  // of 1000 with two list entries samples each entry 500 times a second.
  double clock = 0;
  int dma = 100;
  HWND window = 0;
  int wrap = kWrapNone;
  int flow = kFlowContinuous;
  // Start demands this. Changing the list or the clock clears it, so Configure must come after
  // those calls.
  bool configured = false;
  bool running = false;
  std::deque<BufferHandle> queued;
  std::deque<BufferHandle> done;
  // The pacing thread and what it shares with the callers.
  std::thread pacer;
  bool stopRequested = false;
  bool abortRequested = false;
  std::condition_variable wake;
  std::uint32_t startMs = 0;
  std::uint64_t produced = 0;           // input samples produced, output frames consumed
  // Times the overrun when the queue is empty: the board halts only when another buffer of this
  // size would have been due.
  std::uint64_t lastBufferSamples = 8192;  // input: the size of the last buffer filled
  long buffersDone = 0;
  // Indexed by physical channel, not by position in the list, so entries that name the same
  // channel share one source.
  std::vector<std::unique_ptr<Source>> sources;  // one per physical channel (input)
  std::vector<std::int16_t> sink;                // decoded output frames, interleaved
  std::string sinkPath;
  std::uint64_t currentFrame = 0;                // output: frames of the front buffer played
};

// Messages are gathered in these while the lock is held and sent by PostAll once it is released.
struct Posting {
  HWND window;
  UINT message;
  WPARAM wParam;
};

// Not recursive: code that holds it must not call a public function of the library, which would
// lock it again. Helpers whose names end in Locked expect it to be held already.
std::mutex gMutex;
Settings gSettings;
bool gSettingsLoaded = false;
// When set, it replaces the faults from the settings as a whole; the two are not merged.
std::optional<Faults> gInjected;
std::map<DeviceHandle, std::unique_ptr<Device>> gDevices;
std::map<SubsystemHandle, std::shared_ptr<Subsystem>> gSubsystems;
std::map<BufferHandle, std::unique_ptr<Buffer>> gBuffers;
// Devices, subsystems and buffers draw from this one counter, so a handle of one kind is not found
// in another kind's table. Starting at 1 leaves zero free to mean none.
std::uint32_t gNextHandle = 1;

void LoadLocked() {
  gSettings = LoadSettings();
  gSettingsLoaded = true;
}
const Settings& SettingsLocked() {
  if (!gSettingsLoaded) LoadLocked();
  return gSettings;
}
// The reference points into the shared state and holds only while the lock does. RunInput copies
// the faults because it unlocks while filling.
const Faults& FaultsLocked() { return gInjected ? *gInjected : SettingsLocked().faults; }

// The chosen status of an injected failing call, else 0.
DaqStatus InjectedLocked(const char* operation) {
  const Faults& f = FaultsLocked();
  return !f.failCall.empty() && f.failCall == operation ? f.failStatus : kStatusOk;
}

void PostAll(const std::vector<Posting>& postings) {
  for (const auto& p : postings) {
    if (p.window != 0) sys::MessageBus::PostMessage(p.window, p.message, p.wParam, 0);
  }
}

Buffer* FindBuffer(BufferHandle handle) {
  const auto it = gBuffers.find(handle);
  return it == gBuffers.end() ? nullptr : it->second.get();
}

// The subsystem of a handle, checked against its board; null with the status otherwise.
Subsystem* FindSubsystem(SubsystemHandle handle, DaqStatus& status) {
  // An unknown handle is reported before a lost board. The pointer returned is owned by the table,
  // so callers that release the lock also keep a shared pointer.
  const auto it = gSubsystems.find(handle);
  if (it == gSubsystems.end()) {
    status = kStatusBadHandle;
    return nullptr;
  }
  const auto dev = gDevices.find(it->second->device);
  if (dev != gDevices.end() && dev->second->lost) {
    status = kStatusBoardLost;
    return nullptr;
  }
  status = kStatusOk;
  return it->second.get();
}

// Converter value in a board's raw input form.
std::int16_t RawInput(double value, double gain, bool offsetBinary) {
  // Clamping comes before rounding, so a large gain saturates instead of wrapping: 20000 at gain 2
  // gives 32767, not 40000 folded into a negative number.
  const long v = std::lround(std::clamp(value * gain, -32768.0, 32767.0));
  const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  // Adding 0x8000 modulo 65536 shifts the scale for offset binary: -32768 becomes 0x0000, 0
  // becomes 0x8000 and 32767 becomes 0xFFFF.
  return static_cast<std::int16_t>(offsetBinary ? static_cast<std::uint16_t>(bits + 0x8000u) : bits);
}

// A D/A sample back to 16 bits.
std::int16_t DecodeOutput(std::int16_t raw, bool twelveBit) {
  const auto bits = static_cast<std::uint16_t>(raw);
  // Only the low twelve bits count. They are centred on 2048 and scaled by 16 to the 16-bit range:
  // 0 gives -32768, 2048 gives 0 and 4095 gives 32752.
  if (twelveBit) return static_cast<std::int16_t>((static_cast<int>(bits & 0x0FFF) - 2048) * 16);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits - 0x8000u));
}

// Appends the low bytes of a value, least significant first, as WAVE files need on any host:
// 0x1234 in two bytes becomes 34 12.
void PutLe(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The output of one run as a 16-bit PCM WAVE file, replacing the last run's once complete.
void WriteSink(const std::string& path, const std::vector<std::int16_t>& frames, int channels, double clock) {
  std::vector<std::uint8_t> b;
  const auto dataBytes = static_cast<std::uint32_t>(frames.size() * 2);
  const auto rate = static_cast<std::uint32_t>(std::lround(clock));
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first eight bytes. The rest of the header is 36 bytes: 4 for
  // the WAVE tag, 24 for the format chunk and 8 for the data chunk's head.
  PutLe(b, 36 + dataBytes, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(b, 16, 4);
  PutLe(b, 1, 2);
  PutLe(b, static_cast<std::uint32_t>(channels), 2);
  PutLe(b, rate, 4);
  // Bytes a second, then bytes a frame. At 8000 Hz with two channels these are 32000 and 4.
  PutLe(b, rate * 2 * static_cast<std::uint32_t>(channels), 4);
  PutLe(b, 2 * static_cast<std::uint32_t>(channels), 2);
  PutLe(b, 16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  PutLe(b, dataBytes, 4);
  for (const std::int16_t s : frames) PutLe(b, static_cast<std::uint16_t>(s), 2);
  auto file = io::AtomicFile::Create(path);
  // Commit is reached only after every byte was written, so a failed write does not replace the
  // last run's file. The failure is traced and the run's callers are not told.
  if (!file || !file->Stream().WriteAll(b.data(), b.size()) || !file->Commit()) {
    TraceFormat("DAQ: the output sink %s cannot be written\n", path.c_str());
  }
}

// Samples (input) or frames (output) due since the start.
std::uint64_t DueSince(std::uint32_t startMs, double clock, double speed) {
  // Unsigned subtraction stays right when the millisecond counter wraps: a start at 0xFFFFFF00 and
  // a reading of 0x00000100 give 512 ms.
  const std::uint32_t elapsed = TickCountMs() - startMs;
  // Counted from the start each time, so rounding does not add up over a run. 250 ms at speed 1
  // and 8000 Hz give 2000. The small addend keeps a product that lands just under a whole number
  // from losing one.
  return static_cast<std::uint64_t>(std::floor(elapsed * speed * clock / 1000.0 + 1e-9));
}

// Output frames [from, to) of a buffer, decoded into the run's sink.
void PlayFrames(Subsystem& sub, const Buffer& buffer, std::uint64_t from, std::uint64_t to) {
  // The sink holds one sample per list entry in list order, the same interleaving as the buffer,
  // where channel c of frame f stands at f * channels + c.
  const std::size_t channels = sub.list.size();
  for (std::uint64_t f = from; f < to; ++f) {
    for (std::size_t c = 0; c < channels; ++c) {
      sub.sink.push_back(DecodeOutput(buffer.data[f * channels + c], sub.traits.twelveBitDac));
    }
  }
}

// The pacing thread of an input run. Each pass fills as many queued buffers as the clock says are
// complete, posts their messages unlocked, then sleeps briefly. It ends on a stop request or when
// it halts the board itself.
void RunInput(std::shared_ptr<Subsystem> sub, SubsystemHandle handle) {
  std::unique_lock<std::mutex> lock(gMutex);
  // Read once, so a settings reload in mid-run does not make the due count jump.
  const double speed = SettingsLocked().speed;
  const std::size_t listSize = sub->list.size();
  while (!sub->stopRequested) {
    std::vector<Posting> postings;
    const std::uint64_t due = DueSince(sub->startMs, sub->clock, speed);
    bool halted = false;
    while (!sub->stopRequested && !halted) {
      const Faults faults = FaultsLocked();
      // The next buffer to fill; it must be complete by now before it is handed back. Faults
      // show when it is due, as they would on the board.
      Buffer* buffer = sub->queued.empty() ? nullptr : FindBuffer(sub->queued.front());
      // A buffer is filled in one go, once its last sample is due. With 8000 samples produced and
      // a 4000-sample buffer in front, nothing happens until 12000 are due. After a delay the
      // inner loop catches up over several buffers.
      if (sub->produced + (buffer ? buffer->data.size() : sub->lastBufferSamples) > due) break;
      if (faults.lostAfterBuffers >= 0 && sub->buffersDone >= faults.lostAfterBuffers) {
        if (const auto device = gDevices.find(sub->device); device != gDevices.end()) device->second->lost = true;
        postings.push_back({sub->window, kMessageBoardError, handle});
        halted = true;
        break;
      }
      // An overrun also comes from an injected fault while buffers are still queued; those stay in
      // the queue.
      if (!buffer || (faults.overrunAfterBuffers >= 0 && sub->buffersDone >= faults.overrunAfterBuffers)) {
        // Nothing to fill: the board halts.
        postings.push_back({sub->window, kMessageOverrun, handle});
        halted = true;
        break;
      }
      const std::uint64_t n = buffer->data.size();
      sub->lastBufferSamples = n;
      const BufferHandle bh = sub->queued.front();
      // Taken off the queue before unlocking. The Filling state makes PutBuffer and FreeBuffer
      // refuse it, so it can be neither queued twice nor freed while this thread writes into it.
      sub->queued.pop_front();
      buffer->state = Buffer::State::Filling;
      // Filled outside the lock: the buffer is the producer's alone while it fills it.
      lock.unlock();
      for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t k = sub->produced + i;
        // The position in the list follows the run's sample count, not the buffer's. With three
        // entries and buffers of eight samples, the second buffer starts at sample 8, which is
        // entry 2.
        const std::size_t entry = static_cast<std::size_t>(k % listSize);
        const double t = static_cast<double>(k) / sub->clock;
        const Source* source = sub->sources[static_cast<std::size_t>(sub->list[entry])].get();
        // A channel without a source reads as zero. The gain belongs to the list entry, so the
        // same channel can appear at two gains.
        buffer->data[i] = RawInput(source ? source->At(t) : 0.0, sub->gains[entry], sub->offsetBinary);
      }
      lock.lock();
      // A stop that arrives during the fill puts the buffer back at the front, uncounted and
      // without a message, so the queue keeps its order.
      if (sub->stopRequested) {
        buffer->state = Buffer::State::Queued;
        sub->queued.push_front(bh);
        break;
      }
      sub->produced += n;
      buffer->valid = static_cast<long>(n);
      buffer->state = Buffer::State::Done;
      sub->done.push_back(bh);
      ++sub->buffersDone;
      postings.push_back({sub->window, kMessageBufferDone, handle});
      // Equality, not at least, so the extra message goes out once in a run, right after that
      // buffer's own message.
      if (faults.postMessage != 0 && sub->buffersDone == faults.postAfterBuffers) {
        postings.push_back({sub->window, faults.postMessage, handle});
      }
    }
    // Cleared under the lock before the messages go, so a window that reacts to the halt finds the
    // subsystem stopped. The ended thread stays joinable until Start or HaltLocked joins it.
    if (halted) sub->running = false;
    lock.unlock();
    PostAll(postings);
    lock.lock();
    if (halted) return;
    // Polling every 2 ms also follows a clock that does not run with real time. The predicate ends
    // the wait at once on a stop request, even one made before the wait began.
    sub->wake.wait_for(lock, std::chrono::milliseconds(2), [&] { return sub->stopRequested; });
  }
}

// The pacing thread of an output run. Unlike input it works in partial buffers, decoding just the
// frames due into the sink, and it ends the run itself when the queue is used up.
void RunOutput(std::shared_ptr<Subsystem> sub, SubsystemHandle handle) {
  std::unique_lock<std::mutex> lock(gMutex);
  const double speed = SettingsLocked().speed;
  const std::size_t channels = sub->list.size();
  while (!sub->stopRequested) {
    std::vector<Posting> postings;
    const std::uint64_t due = DueSince(sub->startMs, sub->clock, speed);
    bool dry = false;
    while (sub->produced < due) {
      Buffer* buffer = sub->queued.empty() ? nullptr : FindBuffer(sub->queued.front());
      if (!buffer) {
        dry = true;
        break;
      }
      const std::uint64_t frames = static_cast<std::uint64_t>(buffer->valid) / channels;
      // Plays the lesser of what is left in the buffer and what is due. With 1000 frames, 900
      // played and 300 due, it takes 100, and the loop takes the other 200 from the next buffer.
      const std::uint64_t take = std::min(frames - sub->currentFrame, due - sub->produced);
      PlayFrames(*sub, *buffer, sub->currentFrame, sub->currentFrame + take);
      sub->currentFrame += take;
      sub->produced += take;
      if (sub->currentFrame >= frames) {
        buffer->state = Buffer::State::Done;
        sub->done.push_back(sub->queued.front());
        sub->queued.pop_front();
        sub->currentFrame = 0;
        ++sub->buffersDone;
        postings.push_back({sub->window, kMessageBufferDone, handle});
      }
    }
    // The run ends as soon as its last queued buffer is finished, without waiting for a further
    // frame to fall due. To keep it going, the caller must queue the next buffer before that.
    if (dry || (sub->queued.empty() && sub->buffersDone > 0)) {
      dry = true;
      sub->running = false;
      postings.push_back({sub->window, kMessageQueueDone, handle});
    }
    std::vector<std::int16_t> frames;
    if (dry) frames = sub->sink;
    lock.unlock();
    // Written before the messages are posted, so the attempt to write the file is over when a
    // window hears that the queue is done.
    if (dry) WriteSink(sub->sinkPath, frames, static_cast<int>(channels), sub->clock);
    PostAll(postings);
    lock.lock();
    if (dry) return;
    sub->wake.wait_for(lock, std::chrono::milliseconds(2), [&] { return sub->stopRequested; });
  }
}

// Halts a subsystem's pacing thread. Called with the lock held (released while waiting).
void HaltLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Subsystem>& sub, bool atOnce) {
  // The flag is set before the wake-up, so the pacer sees it whether it is sleeping, filling or
  // about to wait.
  sub->stopRequested = true;
  sub->abortRequested = atOnce;
  sub->wake.notify_all();
  if (sub->pacer.joinable()) {
    std::thread pacer = std::move(sub->pacer);
    // The pacer needs this lock to see the flag and leave its loop, so joining with the lock held
    // would deadlock.
    lock.unlock();
    pacer.join();
    lock.lock();
  }
  // Still running here means the output did not end by itself; a run that went dry has cleared the
  // flag and written its sink already. A subsystem that was never started writes nothing either.
  if (sub->type == kAnalogOutput && sub->running) {
    // Stopping at the end plays the rest of the buffer being played.
    if (!atOnce && sub->currentFrame > 0 && !sub->queued.empty()) {
      // A queued buffer cannot be freed, so the lookup finds it. If 300 of 1000 frames were
      // played, frames 300 to 999 follow now regardless of the clock, and later buffers stay
      // queued.
      Buffer* buffer = FindBuffer(sub->queued.front());
      PlayFrames(*sub, *buffer, sub->currentFrame, static_cast<std::uint64_t>(buffer->valid) / sub->list.size());
      buffer->state = Buffer::State::Done;
      sub->done.push_back(sub->queued.front());
      sub->queued.pop_front();
    }
    // Copied because the file is written with the lock released, when other calls may change the
    // subsystem.
    const auto frames = sub->sink;
    const std::string path = sub->sinkPath;
    const int channels = static_cast<int>(sub->list.size());
    const double clock = sub->clock;
    lock.unlock();
    WriteSink(path, frames, channels, clock);
    lock.lock();
  }
  sub->currentFrame = 0;
  sub->running = false;
  sub->stopRequested = false;
}

// Traces failures and hands the status through unchanged, so a return can be wrapped in it.
DaqStatus Checked(DaqStatus status, const char* operation) {
  if (status != kStatusOk) TraceFormat("DAQ: %s answers %d (%s)\n", operation, status, StatusText(status).c_str());
  return status;
}

// The common head of the subsystem calls: the injected failure, then the handle.
#define DAQ_SUBSYSTEM(name)                                   \
  std::unique_lock<std::mutex> lock(gMutex);                  \
  if (DaqStatus injected = InjectedLocked(name)) return Checked(injected, name); \
  DaqStatus status = kStatusOk;                               \
  Subsystem* sub = FindSubsystem(subsystem, status);          \
  if (!sub) return Checked(status, name)

// Halts every pacing thread before the tables go, for a program that ends without releasing.
struct Shutdown {
  // Defined after the tables, this object is destroyed before them. A thread still joinable when
  // its subsystem is destroyed would terminate the program.
  ~Shutdown() {
    std::unique_lock<std::mutex> lock(gMutex);
    for (auto& [handle, sub] : gSubsystems) {
      auto held = sub;
      held->running = false;  // no sink is written while the program's statics go
      HaltLocked(lock, held, true);
    }
  }
} gShutdown;

// A copy of one board's names, so that EnumerateBoards can run its callbacks without the lock,
// even if they cause the settings to be reloaded.
struct EnumerationEntry {
  std::string board, driver;
};

}  // namespace

std::vector<std::string> ConfigurationProblems() {
  std::lock_guard<std::mutex> lock(gMutex);
  return SettingsLocked().problems;
}

std::string StatusText(DaqStatus status) {
  switch (status) {
    case kStatusOk: return "No error";
    case kStatusGeneralError: return "General failure";
    case kStatusBadHandle: return "Invalid handle";
    case kStatusNullArgument: return "Null argument";
    case kStatusNoSuchBoard: return "No board of that name";
    case kStatusNoSuchSubsystem: return "No such subsystem on the board";
    case kStatusBadCapability: return "Unknown capability";
    case kStatusOutOfRange: return "Value out of range";
    case kStatusWrongState: return "Not allowed in the subsystem's state";
    case kStatusBufferInUse: return "Buffer in use by a subsystem";
    case kStatusNoMemory: return "Not enough memory";
    case kStatusBoardLost: return "The board does not answer";
    case kStatusInitFailed: return "The board cannot be initialised";
    case kStatusSubsystemInUse: return "Subsystem in use";
    default: return "Unknown status " + std::to_string(status);
  }
}

void SetInjectedFaults(std::optional<Faults> faults) {
  std::lock_guard<std::mutex> lock(gMutex);
  // An empty optional brings the settings' own faults back. A running input reads the faults again
  // for each buffer, so a change reaches it in mid-run.
  gInjected = std::move(faults);
}

DaqStatus EnumerateBoards(BoardCallback callback, void* context) {
  std::vector<EnumerationEntry> boards;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (DaqStatus injected = InjectedLocked("EnumerateBoards")) return Checked(injected, "EnumerateBoards");
    if (!callback) return Checked(kStatusNullArgument, "EnumerateBoards");
    // Each enumeration reads the settings afresh, while other calls load them only if that has not
    // happened yet.
    LoadLocked();
    for (const auto& [board, driver] : gSettings.boards) boards.push_back({board, driver});
  }
  // The callback may call back into the library (it initialises the board).
  for (const auto& entry : boards) {
    // A callback that returns false ends the enumeration early, and the call still succeeds.
    if (!callback(entry.board.c_str(), entry.driver.c_str(), context)) break;
  }
  return kStatusOk;
}

DaqStatus InitializeBoard(const char* boardName, DeviceHandle* device) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("InitializeBoard")) return Checked(injected, "InitializeBoard");
  if (!boardName || !device) return Checked(kStatusNullArgument, "InitializeBoard");
  *device = 0;
  if (!gSettingsLoaded) LoadLocked();
  if (FaultsLocked().initFailure) return Checked(kStatusInitFailed, "InitializeBoard");
  for (const auto& [board, driver] : gSettings.boards) {
    // Each successful call makes a new device with its own handle, even for a board already open.
    // The lock files carry the board's name, so two such devices still cannot hold the same
    // subsystem.
    if (board != boardName) continue;
    auto d = std::make_unique<Device>();
    d->boardName = board;
    d->boardType = BoardTypeOf(board, driver);
    d->traits = TraitsOf(d->boardType);
    *device = gNextHandle++;
    gDevices[*device] = std::move(d);
    return kStatusOk;
  }
  return Checked(kStatusNoSuchBoard, "InitializeBoard");
}

DaqStatus TerminateBoard(DeviceHandle device) {
  std::unique_lock<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("TerminateBoard")) return Checked(injected, "TerminateBoard");
  if (!gDevices.count(device)) return Checked(kStatusBadHandle, "TerminateBoard");
  for (auto it = gSubsystems.begin(); it != gSubsystems.end();) {
    if (it->second->device != device) {
      ++it;
      continue;
    }
    // This copy keeps the subsystem alive while HaltLocked lets go of the lock.
    auto sub = it->second;
    HaltLocked(lock, sub, true);
    // Queued and completed buffers both go back to the driver. They stay allocated with their
    // contents, and the caller still has to free them.
    for (auto& [handle, buffer] : gBuffers) {
      if (buffer->owner == it->first) {
        buffer->state = Buffer::State::Driver;
        buffer->owner = 0;
      }
    }
    it = gSubsystems.erase(it);
  }
  gDevices.erase(device);
  return kStatusOk;
}

DaqStatus RequestSubsystem(DeviceHandle device, int type, int element, SubsystemHandle* subsystem) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("RequestSubsystem")) return Checked(injected, "RequestSubsystem");
  if (!subsystem) return Checked(kStatusNullArgument, "RequestSubsystem");
  *subsystem = 0;
  const auto dev = gDevices.find(device);
  if (dev == gDevices.end()) return Checked(kStatusBadHandle, "RequestSubsystem");
  if (dev->second->lost) return Checked(kStatusBoardLost, "RequestSubsystem");
  const BoardTraits& traits = dev->second->traits;
  // A board has one analog input and one analog output, both element 0; only digital outputs are
  // numbered further.
  const bool exists = ((type == kAnalogInput || type == kAnalogOutput) && element == 0) ||
                      (type == kDigitalOutput && element >= 0 && element < traits.digitalElements);
  if (!exists) return Checked(kStatusNoSuchSubsystem, "RequestSubsystem");
  if (FaultsLocked().subsystemBusy) return kStatusSubsystemInUse;

  // One lock file per board subsystem: another holder, in this process or another, keeps it.
  const std::string base = sys::NamedObjectBase(
      "daq", dev->second->boardName + "." + std::to_string(type) + "." + std::to_string(element));
  auto lockFile = base.empty() ? nullptr : std::make_unique<sys::LockFile>(base + ".lock");
  if (!lockFile || !lockFile->IsOpen()) return Checked(kStatusGeneralError, "RequestSubsystem");
  if (!lockFile->TryLockExclusive()) return kStatusSubsystemInUse;

  auto sub = std::make_shared<Subsystem>();
  sub->device = device;
  sub->type = type;
  sub->element = element;
  // The lock file stays with the subsystem, so it is held until the subsystem is destroyed.
  sub->lock = std::move(lockFile);
  sub->traits = traits;
  sub->offsetBinary = type == kAnalogInput && traits.offsetBinary;
  sub->flow = type == kDigitalOutput ? kFlowSingleValue : kFlowContinuous;
  // Input starts with half the board's top rate. Output starts at zero, which Configure refuses,
  // so its clock must be set first.
  sub->clock = type == kAnalogInput ? traits.maxClock / 2 : 0;
  *subsystem = gNextHandle++;
  gSubsystems[*subsystem] = std::move(sub);
  return kStatusOk;
}

DaqStatus ReleaseSubsystem(SubsystemHandle subsystem) {
  std::unique_lock<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("ReleaseSubsystem")) return Checked(injected, "ReleaseSubsystem");
  // Looked up without the lost-board check, so a subsystem can be released after its board is
  // gone.
  const auto it = gSubsystems.find(subsystem);
  if (it == gSubsystems.end()) return Checked(kStatusBadHandle, "ReleaseSubsystem");
  auto sub = it->second;
  HaltLocked(lock, sub, true);
  for (auto& [handle, buffer] : gBuffers) {
    if (buffer->owner == subsystem) {
      buffer->state = Buffer::State::Driver;
      buffer->owner = 0;
    }
  }
  gSubsystems.erase(subsystem);
  return kStatusOk;
}

DaqStatus GetCapability(SubsystemHandle subsystem, int capability, int* value) {
  DAQ_SUBSYSTEM("GetCapability");
  if (!value) return Checked(kStatusNullArgument, "GetCapability");
  switch (capability) {
    case kCapSingleEndedChannels: *value = sub->type == kAnalogInput ? 1 : 0; return kStatusOk;
    case kCapGainList: *value = sub->type == kAnalogInput ? 1 : 0; return kStatusOk;
    case kCapChannelCount:
      *value = sub->type == kAnalogInput ? sub->traits.listSize : sub->type == kAnalogOutput ? 2 : 8;
      return kStatusOk;
    default: return Checked(kStatusBadCapability, "GetCapability");
  }
}

DaqStatus GetCapabilityDouble(SubsystemHandle subsystem, int capability, double* value) {
  DAQ_SUBSYSTEM("GetCapabilityDouble");
  if (!value) return Checked(kStatusNullArgument, "GetCapabilityDouble");
  if (capability != kCapMaxClock) return Checked(kStatusBadCapability, "GetCapabilityDouble");
  *value = sub->type == kDigitalOutput ? 0.0 : sub->traits.maxClock;
  return kStatusOk;
}

DaqStatus SetChannelType(SubsystemHandle subsystem, int channelType) {
  DAQ_SUBSYSTEM("SetChannelType");
  // Analog input takes both channel types, the others differential only.
  const int allowed = sub->type == kAnalogInput ? kChannelSingleEnded : kChannelDifferential;
  if (channelType < kChannelDifferential || channelType > allowed) return Checked(kStatusOutOfRange, "SetChannelType");
  sub->channelType = channelType;
  return kStatusOk;
}

DaqStatus SetChannelListSize(SubsystemHandle subsystem, int size) {
  DAQ_SUBSYSTEM("SetChannelListSize");
  const int most = sub->type == kAnalogInput ? sub->traits.listSize : sub->type == kAnalogOutput ? 2 : 1;
  if (size < 1 || size > most) return Checked(kStatusOutOfRange, "SetChannelListSize");
  if (sub->running) return Checked(kStatusWrongState, "SetChannelListSize");
  // Growing keeps the entries already set and marks the new ones unset: {0, 1} resized to four
  // becomes {0, 1, -1, -1}, which Configure refuses until they are filled. Shrinking drops the
  // tail.
  sub->list.resize(static_cast<std::size_t>(size), -1);
  sub->gains.resize(static_cast<std::size_t>(size), 1.0);
  sub->configured = false;
  return kStatusOk;
}

// The list is as long as the longest the subsystem allows until its size is set.
static void EnsureListRoom(Subsystem* sub) {
  const int most = sub->type == kAnalogInput ? sub->traits.listSize : sub->type == kAnalogOutput ? 2 : 1;
  if (sub->list.size() < static_cast<std::size_t>(most)) {
    sub->list.resize(static_cast<std::size_t>(most), -1);
    sub->gains.resize(static_cast<std::size_t>(most), 1.0);
  }
}

DaqStatus SetChannelListEntry(SubsystemHandle subsystem, int entry, int channel) {
  DAQ_SUBSYSTEM("SetChannelListEntry");
  if (sub->running) return Checked(kStatusWrongState, "SetChannelListEntry");
  EnsureListRoom(sub);
  const int channels = sub->type == kAnalogInput ? sub->traits.listSize : sub->type == kAnalogOutput ? 2 : 1;
  if (entry < 0 || static_cast<std::size_t>(entry) >= sub->list.size() || channel < 0 || channel >= channels) {
    return Checked(kStatusOutOfRange, "SetChannelListEntry");
  }
  sub->list[static_cast<std::size_t>(entry)] = channel;
  sub->configured = false;
  return kStatusOk;
}

DaqStatus SetChannelGain(SubsystemHandle subsystem, int entry, double gain) {
  DAQ_SUBSYSTEM("SetChannelGain");
  if (sub->running) return Checked(kStatusWrongState, "SetChannelGain");
  EnsureListRoom(sub);
  // Only these four gains exist, and each is exact in a double, so comparing for equality is sound
  // here.
  if (sub->type != kAnalogInput || entry < 0 || static_cast<std::size_t>(entry) >= sub->gains.size() ||
      !(gain == 1.0 || gain == 2.0 || gain == 4.0 || gain == 8.0)) {
    return Checked(kStatusOutOfRange, "SetChannelGain");
  }
  // The configuration stays valid, since RunInput reads the gains directly and they cannot change
  // during a run.
  sub->gains[static_cast<std::size_t>(entry)] = gain;
  return kStatusOk;
}

DaqStatus GetEncoding(SubsystemHandle subsystem, int* encoding) {
  DAQ_SUBSYSTEM("GetEncoding");
  if (!encoding) return Checked(kStatusNullArgument, "GetEncoding");
  // Analog output is offset binary on every board, in line with DecodeOutput; for input it depends
  // on the board.
  const bool offsetBinary = sub->type == kAnalogInput ? sub->traits.offsetBinary : sub->type == kAnalogOutput;
  *encoding = offsetBinary ? kEncodingOffsetBinary : kEncodingTwosComplement;
  return kStatusOk;
}

DaqStatus GetResolution(SubsystemHandle subsystem, int* bits) {
  DAQ_SUBSYSTEM("GetResolution");
  if (!bits) return Checked(kStatusNullArgument, "GetResolution");
  *bits = sub->type == kDigitalOutput ? 8 : (sub->type == kAnalogOutput && sub->traits.twelveBitDac) ? 12 : 16;
  return kStatusOk;
}

DaqStatus GetRange(SubsystemHandle subsystem, double* lowVolts, double* highVolts) {
  DAQ_SUBSYSTEM("GetRange");
  if (!lowVolts || !highVolts) return Checked(kStatusNullArgument, "GetRange");
  *lowVolts = sub->type == kDigitalOutput ? 0.0 : -10.0;
  *highVolts = sub->type == kDigitalOutput ? 5.0 : 10.0;
  return kStatusOk;
}

DaqStatus SetClockFrequency(SubsystemHandle subsystem, double hz) {
  DAQ_SUBSYSTEM("SetClockFrequency");
  // Written as a negation so that NaN is refused along with zero and negative rates. The board's
  // top rate itself is allowed.
  if (sub->type == kDigitalOutput || !(hz > 0) || hz > sub->traits.maxClock) {
    return Checked(kStatusOutOfRange, "SetClockFrequency");
  }
  if (sub->running) return Checked(kStatusWrongState, "SetClockFrequency");
  sub->clock = hz;
  sub->configured = false;
  return kStatusOk;
}

DaqStatus SetDmaUsage(SubsystemHandle subsystem, int percent) {
  DAQ_SUBSYSTEM("SetDmaUsage");
  if (percent < 0 || percent > 100) return Checked(kStatusOutOfRange, "SetDmaUsage");
  sub->dma = percent;
  return kStatusOk;
}

DaqStatus SetNotificationWindow(SubsystemHandle subsystem, HWND window, LPARAM) {
  DAQ_SUBSYSTEM("SetNotificationWindow");
  // Allowed during a run: the pacer reads the window for each message, so the next one goes to the
  // new window. Zero turns the messages off.
  sub->window = window;
  return kStatusOk;
}

DaqStatus SetWrapMode(SubsystemHandle subsystem, int mode) {
  DAQ_SUBSYSTEM("SetWrapMode");
  if (mode != kWrapNone && mode != kWrapMultiple) return Checked(kStatusOutOfRange, "SetWrapMode");
  sub->wrap = mode;
  return kStatusOk;
}

DaqStatus SetDataFlow(SubsystemHandle subsystem, int flow) {
  DAQ_SUBSYSTEM("SetDataFlow");
  // Analog subsystems stream; the digital output takes single values.
  const int allowed = sub->type == kDigitalOutput ? kFlowSingleValue : kFlowContinuous;
  // A known flow that does not suit the subsystem is a wrong state; an unknown value is out of
  // range.
  if (flow != allowed) return Checked(flow == kFlowContinuous || flow == kFlowSingleValue ? kStatusWrongState : kStatusOutOfRange, "SetDataFlow");
  if (sub->running) return Checked(kStatusWrongState, "SetDataFlow");
  sub->flow = flow;
  return kStatusOk;
}

DaqStatus Configure(SubsystemHandle subsystem) {
  DAQ_SUBSYSTEM("Configure");
  if (sub->running) return Checked(kStatusWrongState, "Configure");
  if (sub->type != kDigitalOutput) {
    // An entry of -1 was never given a channel, and RunInput would use it as an index into the
    // sources.
    if (sub->list.empty() || std::find(sub->list.begin(), sub->list.end(), -1) != sub->list.end() || !(sub->clock > 0)) {
      return Checked(kStatusWrongState, "Configure");
    }
  }
  if (sub->type == kAnalogInput) {
    const Settings& settings = SettingsLocked();
    // Every physical channel gets a new source, listed or not, since the list indexes them by
    // channel. The settings are read here, so a change in them shows only after the next
    // Configure.
    sub->sources.clear();
    for (int channel = 0; channel < sub->traits.listSize; ++channel) {
      std::string spec = BuiltInSource(channel, sub->traits.listSize);
      for (const auto& [c, s] : settings.inputs) {
        // A setting replaces the built-in source, and the last one for a channel wins because the
        // loop goes on.
        if (c == channel) spec = s;
      }
      sub->sources.push_back(MakeSource(spec));
    }
  }
  if (sub->type == kAnalogOutput) sub->sinkPath = SettingsLocked().outputSink;
  sub->configured = true;
  return kStatusOk;
}

DaqStatus Start(SubsystemHandle subsystem) {
  DAQ_SUBSYSTEM("Start");
  if (sub->type == kDigitalOutput || !sub->configured || sub->running) return Checked(kStatusWrongState, "Start");
  // Output needs something to play at once. Input may start with an empty queue, and then has
  // until one buffer's time has passed before it overruns.
  if (sub->type == kAnalogOutput && sub->queued.empty()) return Checked(kStatusWrongState, "Start");
  auto shared = gSubsystems[subsystem];
  if (shared->pacer.joinable()) {
    // The thread of a run that halted by itself (overrun, lost board, output ran dry) has ended.
    std::thread finished = std::move(shared->pacer);
    lock.unlock();
    finished.join();
    lock.lock();
  }
  // The new thread first waits for the lock, which this call holds until it returns, so it sees
  // all of these values set.
  sub->running = true;
  sub->stopRequested = false;
  sub->produced = 0;
  sub->buffersDone = 0;
  sub->currentFrame = 0;
  sub->sink.clear();
  sub->startMs = TickCountMs();
  if (sub->type == kAnalogInput) {
    sub->pacer = std::thread(RunInput, shared, subsystem);
  } else {
    sub->pacer = std::thread(RunOutput, shared, subsystem);
  }
  return kStatusOk;
}

DaqStatus Stop(SubsystemHandle subsystem) {
  DAQ_SUBSYSTEM("Stop");
  const auto held = gSubsystems[subsystem];
  // Lets an output finish the buffer being played, where Abort cuts it off; both write the sink.
  // For input the two act alike. Stopping an idle subsystem succeeds.
  HaltLocked(lock, held, false);
  return kStatusOk;
}

DaqStatus Abort(SubsystemHandle subsystem) {
  DAQ_SUBSYSTEM("Abort");
  const auto held = gSubsystems[subsystem];
  HaltLocked(lock, held, true);
  return kStatusOk;
}

DaqStatus PutSingleValue(SubsystemHandle subsystem, int value, int channel, double) {
  DAQ_SUBSYSTEM("PutSingleValue");
  if (sub->type != kDigitalOutput) return Checked(kStatusWrongState, "PutSingleValue");
  if (channel != 0 || value < 0 || value > 255) return Checked(kStatusOutOfRange, "PutSingleValue");
  // One line per value: the time in milliseconds, the board, the element and the value.
  const std::string line = std::to_string(TickCountMs()) + " " + gDevices[sub->device]->boardName + " " +
                           std::to_string(sub->element) + " " + std::to_string(value) + "\n";
  auto file = io::File::Open(DigitalOutputLogPath(), io::OpenMode::OpenAlways, nullptr, {true, false, 0600});
  // Seeks to the end first, so earlier lines are kept. The global lock is held throughout, which
  // keeps this process's lines whole. A failed write is traced, but the call still succeeds.
  if (!file || !file->Seek(file->Size()) || !file->WriteAll(line.data(), line.size()) || !file->Close()) {
    TraceText("DAQ: the digital-output log cannot be written\n");
  }
  return kStatusOk;
}

DaqStatus GetBuffer(SubsystemHandle subsystem, BufferHandle* buffer) {
  DAQ_SUBSYSTEM("GetBuffer");
  if (!buffer) return Checked(kStatusNullArgument, "GetBuffer");
  *buffer = 0;
  // No completed buffer is not an error: the call succeeds with handle zero, so a caller can loop
  // until it sees zero. Buffers come back oldest first.
  if (sub->done.empty()) return kStatusOk;
  *buffer = sub->done.front();
  sub->done.pop_front();
  Buffer* b = FindBuffer(*buffer);
  if (b) {
    b->state = Buffer::State::Driver;
    b->owner = 0;
  }
  return kStatusOk;
}

DaqStatus PutBuffer(SubsystemHandle subsystem, BufferHandle buffer) {
  DAQ_SUBSYSTEM("PutBuffer");
  Buffer* b = FindBuffer(buffer);
  if (!b) return Checked(kStatusBadHandle, "PutBuffer");
  // Only a buffer in the driver's hands may be queued, so it stands in one queue at most.
  if (b->state != Buffer::State::Driver) return Checked(kStatusBufferInUse, "PutBuffer");
  // An output frame has at most two samples, so two valid samples guarantee at least one whole
  // frame. A new buffer has none until SetValidSamples is called.
  if (b->data.empty() || (sub->type == kAnalogOutput && b->valid < 2)) return Checked(kStatusOutOfRange, "PutBuffer");
  if (sub->type == kDigitalOutput) return Checked(kStatusWrongState, "PutBuffer");
  b->state = Buffer::State::Queued;
  b->owner = subsystem;
  // Allowed during a run, which is how a stream is kept going. The pacer finds the buffer on its
  // next pass.
  sub->queued.push_back(buffer);
  return kStatusOk;
}

DaqStatus FlushBuffers(SubsystemHandle subsystem) {
  DAQ_SUBSYSTEM("FlushBuffers");
  if (sub->running) return Checked(kStatusWrongState, "FlushBuffers");
  // Waiting buffers join the completed ones in order, and GetBuffer then returns them. Their valid
  // counts are untouched, so an input buffer that was never filled still reports its old count.
  for (const BufferHandle h : sub->queued) {
    if (Buffer* b = FindBuffer(h)) b->state = Buffer::State::Done;
    sub->done.push_back(h);
  }
  sub->queued.clear();
  return kStatusOk;
}

DaqStatus GetErrorText(DaqStatus status, char* text, int size) {
  if (!text || size <= 0) return Checked(kStatusNullArgument, "GetErrorText");
  const std::string message = StatusText(status);
  // Leaves room for the terminator and cuts a longer text: with a size of 5, "No error" becomes
  // "No e".
  const std::size_t n = std::min(message.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(text, message.data(), n);
  text[n] = '\0';
  return kStatusOk;
}

DaqStatus AllocateBuffer(int, int, long samples, int sampleBytes, BufferHandle* buffer) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("AllocateBuffer")) return Checked(injected, "AllocateBuffer");
  if (!buffer) return Checked(kStatusNullArgument, "AllocateBuffer");
  *buffer = 0;
  // Samples are always 16-bit, so any sample size but two bytes is refused.
  if (samples < 1 || samples > kMaxBufferSamples || sampleBytes != 2) return Checked(kStatusOutOfRange, "AllocateBuffer");
  auto b = std::make_unique<Buffer>();
  b->data.assign(static_cast<std::size_t>(samples), 0);
  *buffer = gNextHandle++;
  gBuffers[*buffer] = std::move(b);
  return kStatusOk;
}

DaqStatus FreeBuffer(BufferHandle buffer) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("FreeBuffer")) return Checked(injected, "FreeBuffer");
  Buffer* b = FindBuffer(buffer);
  if (!b) return Checked(kStatusBadHandle, "FreeBuffer");
  // The pacer may be reading or writing such a buffer, so it must first come back through a flush,
  // a completed run or a release of its subsystem.
  if (b->state == Buffer::State::Queued || b->state == Buffer::State::Filling) {
    return Checked(kStatusBufferInUse, "FreeBuffer");
  }
  if (b->state == Buffer::State::Done) {
    // Taken back unasked: it leaves its subsystem's completed queue.
    for (auto& [handle, sub] : gSubsystems) {
      sub->done.erase(std::remove(sub->done.begin(), sub->done.end(), buffer), sub->done.end());
    }
  }
  gBuffers.erase(buffer);
  return kStatusOk;
}

DaqStatus GetBufferPointer(BufferHandle buffer, std::int16_t** data) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("GetBufferPointer")) return Checked(injected, "GetBufferPointer");
  if (!data) return Checked(kStatusNullArgument, "GetBufferPointer");
  // Given out in any state. While the buffer is Filling the pacer writes the same memory without
  // the lock, so the caller must leave it alone then.
  Buffer* b = FindBuffer(buffer);
  if (!b) return Checked(kStatusBadHandle, "GetBufferPointer");
  *data = b->data.data();
  return kStatusOk;
}

DaqStatus GetValidSamples(BufferHandle buffer, long* samples) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("GetValidSamples")) return Checked(injected, "GetValidSamples");
  if (!samples) return Checked(kStatusNullArgument, "GetValidSamples");
  Buffer* b = FindBuffer(buffer);
  if (!b) return Checked(kStatusBadHandle, "GetValidSamples");
  *samples = b->valid;
  return kStatusOk;
}

DaqStatus SetValidSamples(BufferHandle buffer, long samples) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (DaqStatus injected = InjectedLocked("SetValidSamples")) return Checked(injected, "SetValidSamples");
  Buffer* b = FindBuffer(buffer);
  if (!b) return Checked(kStatusBadHandle, "SetValidSamples");
  if (samples < 0 || static_cast<std::size_t>(samples) > b->data.size()) return Checked(kStatusOutOfRange, "SetValidSamples");
  // The count is fixed once the buffer is queued, because RunOutput works out the buffer's frames
  // from it on every pass.
  if (b->state != Buffer::State::Driver) return Checked(kStatusBufferInUse, "SetValidSamples");
  b->valid = samples;
  return kStatusOk;
}

}  // namespace torvi::daq
