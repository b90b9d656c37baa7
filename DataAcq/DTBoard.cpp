/*
 * Drives one data acquisition board for recording, playback and digital output. The constructor
 * finds and initialises the board; each direction is then configured, started and stopped through
 * its own subsystem handle, where 0 means not held. Driver messages move the work on: a filled
 * input buffer is stored in a pool buffer, demultiplexed and queued in pending_ for the reader,
 * while the end of the output queue stops playback. The board type is shared by the whole process
 * and selects channel count, buffer size and sample format. Driver failures end the program, at
 * once or through a quit message.
 */
#include "DTBoard.h"

#include <algorithm>
#include <cstdlib>

#include "CFrameWnd.h"
#include "CWinApp.h"
#include "Clock.h"
#include "DaqSimulation.h"
#include "MessageBus.h"
#include "Trace.h"
#include "UserMessage.h"

using namespace torvi::daq;

namespace {

// Static, because the type is asked for without a board object; it stays -1 until a constructor
// has recognised the board.
int gBoardType = -1;
int gExtRouting = 0;
long gBufferSamples = 8192;
// 64 bits wide, so that -1 for "no message yet" cannot be mistaken for a 32-bit tick count.
std::int64_t gFirstMessageMs = -1;

}  // namespace

std::uint16_t DaqDacSample(std::int16_t v, int boardType) {
  // Type 1 takes 12-bit offset binary: -32768 gives 0, 0 gives 2048 and 32767 gives 4095. The
  // division truncates towards zero, so -15 to 15 all give 2048.
  if (boardType == 1) return static_cast<std::uint16_t>(v / 16 + 2048);
  // The other types take 16-bit offset binary. The sum wraps in the cast: -32768 gives 0, 0 gives
  // 32768 and 32767 gives 65535.
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(v) + 0x8000u);
}

int DTBoard::GetBoardType() { return gBoardType; }
int DTBoard::GetExtRouting() { return gExtRouting; }
void DTBoard::SetExtRouting(int flag) { gExtRouting = flag; }
int DTBoard::GetChannelListSize() { return gBoardType == 1 || gBoardType == 3 || gBoardType == 4 ? 16 : 32; }
long DTBoard::GetDriverBufferSamples() { return gBufferSamples; }

int DTBoard::RecogniseBoardType(const std::string& boardName, const std::string& driverName) {
  return BoardTypeOf(boardName, driverName);
}

int DTBoard::OnBoardFound(const char* boardName, const char* driverName, void* context) {
  auto* self = static_cast<DTBoard*>(context);
  // A null name becomes empty, and longer names are cut to 79 characters.
  self->boardName_ = std::string(boardName ? boardName : "").substr(0, 79);
  self->driverName_ = std::string(driverName ? driverName : "").substr(0, 79);
  self->initStatus_ = InitializeBoard(self->boardName_.c_str(), &self->device_);
  if (self->initStatus_ != kStatusOk) self->device_ = 0;
  // The answer is 1 while no board has been initialised and 0 once device_ holds one.
  return self->device_ == 0;
}

DTBoard::DTBoard() {
  CheckStatus(EnumerateBoards(&DTBoard::OnBoardFound, this));
  // A zero device with a good status means that no board was found. A board that failed to
  // initialise goes on, so that an unsupported type is told as such; for a supported type
  // CheckStatus(initStatus_) below ends the program.
  if (device_ == 0 && initStatus_ == kStatusOk) {
    torvi::ShowUserMessage(" No Open Layer boards!!!", "Error", torvi::MB_ICONEXCLAMATION);
    return;
  }
  gBoardType = RecogniseBoardType(boardName_, driverName_);
  // With 32 channels for types 0 and 2 and 16 for types 1, 3 and 4, a buffer holds 512 scans
  // either way: 16384 / 32 = 8192 / 16 = 512.
  gBufferSamples = gBoardType == 0 || gBoardType == 2 ? 16384 : 8192;
  if (gBoardType < 0) {
    torvi::ShowUserMessage("Board not supported !!!", "Error", torvi::MB_ICONEXCLAMATION);
    // The enumeration initialised it: nothing else will end it.
    if (device_ != 0) TerminateBoard(device_);
    device_ = 0;
    return;
  }
  CheckStatus(initStatus_);
  present_ = true;
  gExtRouting = 0;
  received_ = 0;
}

DTBoard::~DTBoard() {
  if (!present_) return;
  // The order matters: subsystems are released before the driver buffers they used are freed, and
  // the board is terminated last.
  FreeBufferPool();
  for (SubsystemHandle* sub : {&ad_, &da_, &dout0_, &dout1_}) {
    if (*sub != 0) {
      CheckStatus(ReleaseSubsystem(*sub));
      *sub = 0;
    }
  }
  FreeDriverBuffers();
  CheckStatus(TerminateBoard(device_));
}

// ---- Errors ---------------------------------------------------------------------------------

void DTBoard::ShowError(DaqStatus status) {
  char text[80] = {};
  GetErrorText(status, text, sizeof text);
  torvi::ShowUserMessage(text, "", torvi::MB_OK);
}

// The statuses are ignored here because CheckStatus would call Abandon again. Clearing present_
// keeps the destructor from ending the board a second time.
void DTBoard::Abandon() {
  if (ad_ != 0) ReleaseSubsystem(ad_);
  if (device_ != 0) TerminateBoard(device_);
  ad_ = da_ = dout0_ = dout1_ = 0;
  device_ = 0;
  adRunning_ = daRunning_ = false;
  present_ = false;
}

// For calls without a way back: any failure shows its text, gives up the board and ends the
// process.
void DTBoard::CheckStatus(DaqStatus status) {
  status_ = status;
  if (status == kStatusOk) return;
  ShowError(status);
  Abandon();
  std::exit(-1);
}

// For calls made while messages are handled: the program ends through the message loop, so the
// caller goes on running and must return when this answers 1. By then the handles are 0.
int DTBoard::CheckStatusQuit(DaqStatus status) {
  status_ = status;
  if (status == kStatusOk) return 0;
  ShowError(status);
  Abandon();
  PostQuitMessage(-1);
  return 1;
}

// ---- Pool -----------------------------------------------------------------------------------

void DTBoard::AllocateBufferPool() {
  if (!pool_.empty()) return;
  for (int i = 0; i < kPoolSize; ++i) pool_.push_back(std::make_unique<DTBoardBuffer>(i));
}

void DTBoard::FreeBufferPool() {
  // Pool buffers leave pending_ before the pool deletes them, otherwise the queue would keep
  // dangling pointers.
  std::erase_if(pending_, [](DTBoardBuffer* b) { return b->GetIndex() >= 0; });
  pool_.clear();
}

// Takes the first unused pool buffer and cuts the block to kMaxSamples. When the reader has not
// released buffers in time, the block is dropped, counted in lost_ and answered with null.
DTBoardBuffer* DTBoard::StoreBuffer(long n, const std::int16_t* samples) {
  for (auto& buffer : pool_) {
    if (!buffer->IsUsed()) {
      buffer->Fill(std::min(n, DTBoardBuffer::kMaxSamples), samples);
      return buffer.get();
    }
  }
  torvi::TraceText("LOOSING BUFFER\n");
  ++lost_;
  return nullptr;
}

// Index 0 is the oldest block; an index out of range gives null.
DTBoardBuffer* DTBoard::GetPendingBuffer(int i) const {
  if (i < 0 || i >= GetPendingCount()) return nullptr;
  return *std::next(pending_.begin(), i);
}

int DTBoard::DropPendingBuffer() {
  // This only shortens the queue. The buffer stays in use until ReleaseBuffer gets it, so its
  // pointer must be fetched before the drop.
  if (!pending_.empty()) pending_.pop_front();
  return GetPendingCount();
}

void DTBoard::ReleaseBuffer(DTBoardBuffer* buffer) {
  if (buffer == nullptr) return;
  // An index of 0 or more marks a buffer owned by the pool, which is only marked free. A negative
  // index marks one allocated singly, and it is deleted here.
  if (buffer->GetIndex() >= 0) {
    buffer->SetUsed(false);
  } else {
    delete buffer;
  }
}

// ---- Analog input ---------------------------------------------------------------------------

int DTBoard::OpenInput() {
  // Without a board its absence has been told: the input is merely unavailable, not an error.
  if (!present_) return 1;
  // A trial request shows whether the subsystem is taken: 1 means in use, and a handle obtained by
  // the trial is given back at once.
  SubsystemHandle sub = 0;
  const DaqStatus status = RequestSubsystem(device_, kAnalogInput, 0, &sub);
  if (status == kStatusSubsystemInUse) return 1;
  if (sub != 0) CheckStatus(ReleaseSubsystem(sub));
  return 0;
}

int DTBoard::ConfigureInput(HWND window, double rate) {
  AllocateBufferPool();
  window_ = window;
  // The queue and the used marks are reset together, so a new recording starts with the full pool.
  pending_.clear();
  lost_ = 0;
  for (auto& buffer : pool_) buffer->SetUsed(false);
  SetUpInput(rate);
  return 1;
}

bool DTBoard::SetUpInput(double rate) {
  CheckStatus(RequestSubsystem(device_, kAnalogInput, 0, &ad_));
  double maxClock = 0.0;
  int singleEnded = 0, gainList = 0, channels = 0;
  CheckStatus(GetCapabilityDouble(ad_, kCapMaxClock, &maxClock));
  CheckStatus(GetCapability(ad_, kCapSingleEndedChannels, &singleEnded));
  CheckStatus(GetCapability(ad_, kCapGainList, &gainList));
  CheckStatus(GetCapability(ad_, kCapChannelCount, &channels));
  // A rate of 0 asks for the board type's default; either way the board's maximum clock is the
  // limit.
  if (rate == 0.0) rate = gBoardType == 1 || gBoardType == 3 || gBoardType == 4 ? 100000.0 : 200000.0;
  rate = std::min(rate, maxClock);
  CheckStatus(SetDataFlow(ad_, kFlowContinuous));
  CheckStatus(SetWrapMode(ad_, kWrapMultiple));
  CheckStatus(SetClockFrequency(ad_, rate));
  // The capability is a channel count, reduced here to a flag: 16 becomes 1 and 0 stays 0.
  CheckStatus(SetChannelType(ad_, std::min(singleEnded, 1)));
  CheckStatus(SetDmaUsage(ad_, 100));
  const int listSize = GetChannelListSize();
  for (int i = 0; i < listSize; ++i) {
    CheckStatus(SetChannelListEntry(ad_, i, i));
    // The gain is set only where the board has a gain list.
    if (gainList != 0) CheckStatus(SetChannelGain(ad_, i, 1.0));
  }
  CheckStatus(SetChannelListSize(ad_, listSize));
  CheckStatus(Configure(ad_));
  for (int i = 0; i < kDriverBuffers; ++i) {
    BufferHandle buffer = 0;
    std::int16_t* data = nullptr;
    CheckStatus(AllocateBuffer(0, 0, gBufferSamples, 2, &buffer));
    // The handles are kept because putting a buffer into the queue does not free it;
    // FreeDriverBuffers does that later.
    driverBuffers_.push_back(buffer);
    CheckStatus(GetBufferPointer(buffer, &data));
    CheckStatus(PutBuffer(ad_, buffer));
  }
  return true;
}

int DTBoard::StartInput() {
  abort_ = false;
  adRunning_ = true;
  // The window is set before Start, so that the first buffer message has a receiver.
  if (CheckStatusQuit(SetNotificationWindow(ad_, window_, 0))) return 1;
  if (CheckStatusQuit(Configure(ad_))) return 1;
  if (CheckStatusQuit(GetRange(ad_, &rangeLow_, &rangeHigh_))) return 1;
  if (CheckStatusQuit(GetEncoding(ad_, &encoding_))) return 1;
  if (CheckStatusQuit(GetResolution(ad_, &resolution_))) return 1;
  CheckStatusQuit(Start(ad_));
  return 1;
}

void DTBoard::FreeDriverBuffers() {
  for (BufferHandle buffer : driverBuffers_) FreeBuffer(buffer);
  driverBuffers_.clear();
}

void DTBoard::ReleaseInputSubsystem() {
  if (ad_ == 0) return;
  const DaqStatus status = ReleaseSubsystem(ad_);
  // Cleared before the status is checked, so that Abandon does not release the same handle again.
  ad_ = 0;
  CheckStatusQuit(status);
}

void DTBoard::PostToMainWindow(UINT message, WPARAM wParam) {
  CWinApp* app = CWinApp::GetApp();
  if (app == nullptr || app->m_pMainWnd == nullptr) return;
  torvi::sys::MessageBus::PostMessage(app->m_pMainWnd->GetSafeHwnd(), message, wParam, kRepostMarker);
}

int DTBoard::OnInputMessage(UINT message) {
  const std::uint32_t now = torvi::TickCountMs();
  if (gFirstMessageMs < 0) gFirstMessageMs = now;
  switch (message) {
    case kMessageBoardError:
    case kMessageOverrun: {
      // The halted input starts again on fresh driver buffers; the acquired buffers not yet
      // stored stay pending, so the recording only misses the time of the halt.
      ReleaseInputSubsystem();
      FreeDriverBuffers();
      adRunning_ = false;
      // A failed release has already given up the board and posted the quit message, so nothing
      // may be set up again.
      if (!present_) return 1;
      SetUpInput(0.0);
      StartInput();
      torvi::TraceFormat("PERFORMANCE ERROR time elapsed : %d ms\n", static_cast<int>(now - gFirstMessageMs));
      PostToMainWindow(message, 0);
      return 1;
    }
    case kMessageBufferDone:
      // One message may stand for several filled buffers. The bound is needed because each buffer
      // goes back into the queue and could be filled again while the loop runs.
      for (int i = 0; i < kDriverBuffers && ad_ != 0; ++i) {
        BufferHandle buffer = 0;
        if (CheckStatusQuit(GetBuffer(ad_, &buffer)) || buffer == 0) break;
        long valid = 0;
        std::int16_t* data = nullptr;
        if (CheckStatusQuit(GetValidSamples(buffer, &valid))) break;
        CheckStatus(GetBufferPointer(buffer, &data));
        if (DTBoardBuffer* stored = StoreBuffer(valid, data)) {
          stored->Demultiplex();
          pending_.push_back(stored);
        }
        // The buffer returns to the driver only after its samples have been stored and
        // demultiplexed, since the driver may then overwrite it.
        CheckStatus(PutBuffer(ad_, buffer));
        // Blocks lost for want of a pool buffer count too, so received_ can run ahead of the
        // blocks queued.
        ++received_;
        PostToMainWindow(kMessageBufferDone, static_cast<WPARAM>(received_));
      }
      return 1;
    case kMessageQueueDone:
      torvi::ShowUserMessage("QUEUE DONE", "", torvi::MB_OK);
      return 1;
    case kMessageQueueStopped:
      torvi::ShowUserMessage("QUEUE STOPPED", "", torvi::MB_OK);
      return 1;
    case kMessageBufferReused:
      return 0;
    default:
      torvi::ShowUserMessage("UNKNOWN ERROR", "", torvi::MB_OK);
      return 1;
  }
}

int DTBoard::StopInput() {
  if (adRunning_ && ad_ != 0) {
    CheckStatus(Stop(ad_));
    // Flushing hands back the buffers still queued, and the loop takes them out until none is
    // left. It does not free them: their handles are still in driverBuffers_.
    CheckStatus(FlushBuffers(ad_));
    BufferHandle buffer = 0;
    while (GetBuffer(ad_, &buffer) == kStatusOk && buffer != 0) buffer = 0;
  }
  // The queue is emptied before the pool that owns its buffers, and the driver buffers are freed
  // only after the subsystem is released.
  pending_.clear();
  FreeBufferPool();
  adRunning_ = false;
  if (ad_ != 0) {
    CheckStatus(ReleaseSubsystem(ad_));
    ad_ = 0;
  }
  FreeDriverBuffers();
  return 1;
}

// ---- Analog output --------------------------------------------------------------------------

int DTBoard::ConfigureOutput(HWND window, double rate, long n, const std::int16_t* samples1,
                             const std::int16_t* samples2) {
  if (daRunning_) return 0;
  window_ = window;
  daRate_ = rate;
  daQueued_ = 0;
  CheckStatus(RequestSubsystem(device_, kAnalogOutput, 0, &da_));
  double maxClock = 0.0;
  int singleEnded = 0;
  CheckStatus(GetCapabilityDouble(da_, kCapMaxClock, &maxClock));
  CheckStatus(GetCapability(da_, kCapSingleEndedChannels, &singleEnded));
  CheckStatus(SetDataFlow(da_, kFlowContinuous));
  // Without wrapping the queue plays once, and its end arrives as a message that makes
  // OnOutputMessage call StopOutput.
  CheckStatus(SetWrapMode(da_, kWrapNone));
  CheckStatus(SetClockFrequency(da_, std::min(rate, maxClock)));
  CheckStatus(SetChannelType(da_, std::min(singleEnded, 1)));
  CheckStatus(SetChannelListEntry(da_, 0, 0));
  CheckStatus(SetChannelListEntry(da_, 1, 1));
  CheckStatus(SetChannelListSize(da_, 2));
  CheckStatus(Configure(da_));
  // These members are shared with StartInput and describe whichever direction was set up last.
  CheckStatus(GetRange(da_, &rangeLow_, &rangeHigh_));
  CheckStatus(GetEncoding(da_, &encoding_));
  CheckStatus(GetResolution(da_, &resolution_));
  QueueOutput(n, samples1, samples2);
  daStart_ = 0;
  return 1;
}

int DTBoard::QueueOutput(long n, const std::int16_t* samples1, const std::int16_t* samples2) {
  if (n <= 0 || samples1 == nullptr) return 0;
  BufferHandle buffer = 0;
  std::int16_t* data = nullptr;
  CheckStatus(AllocateBuffer(0, 0, 2 * n, 2, &buffer));
  CheckStatus(GetBufferPointer(buffer, &data));
  // With one signal both channels play it. The values are interleaved, so n = 3 gives six: 0, 2
  // and 4 for the first channel, 1, 3 and 5 for the second.
  const std::int16_t* second = samples2 != nullptr ? samples2 : samples1;
  for (long i = 0; i < n; ++i) {
    data[2 * i] = static_cast<std::int16_t>(DaqDacSample(samples1[i], gBoardType));
    data[2 * i + 1] = static_cast<std::int16_t>(DaqDacSample(second[i], gBoardType));
  }
  CheckStatus(SetValidSamples(buffer, 2 * n));
  // No handle is kept for this buffer; StopOutput gets it back from the driver and frees it.
  CheckStatus(PutBuffer(da_, buffer));
  ++daQueued_;
  return 1;
}

int DTBoard::StartOutput() {
  CheckStatusQuit(SetNotificationWindow(da_, window_, 0));
  CheckStatusQuit(Configure(da_));
  CheckStatusQuit(Start(da_));
  daRunning_ = true;
  daStart_ = torvi::TickCountMs();
  abort_ = false;
  return 1;
}

int DTBoard::GetOutputPosition() {
  if (!daRunning_) return -1;
  const double elapsed = static_cast<double>(torvi::TickCountMs() - daStart_);
  // The position is worked out from the time since the start, not read from the board: 250 ms at a
  // rate of 20000 gives 5000 samples per channel.
  lastPosition_ = static_cast<int>(elapsed / 1000.0 * daRate_);
  return lastPosition_;
}

int DTBoard::OnOutputMessage(UINT message) {
  switch (message) {
    case kMessageBufferDone:
    case kMessageBufferReused:
      --daQueued_;
      return 1;
    case kMessageBoardError:
    case kMessageDriverError:
    case kMessageOverrun:
      return 1;
    case kMessageQueueDone:
    case kMessageQueueStopped:
      StopOutput();
      return 1;
    default:
      // 0 tells the caller that the message was not the output's.
      return 0;
  }
}

void DTBoard::AbortOutput() {
  // Set first, because StopOutput chooses between Abort and Stop by this flag; the next start
  // clears it.
  abort_ = true;
  StopOutput();
}

int DTBoard::StopOutput() {
  if (da_ != 0) {
    CheckStatus(abort_ ? Abort(da_) : Stop(da_));
    CheckStatus(FlushBuffers(da_));
    // After the flush each output buffer is taken back and freed, which has to happen while the
    // subsystem is still held.
    for (;;) {
      BufferHandle buffer = 0;
      CheckStatus(GetBuffer(da_, &buffer));
      if (buffer == 0) break;
      CheckStatus(FreeBuffer(buffer));
    }
    CheckStatus(ReleaseSubsystem(da_));
    da_ = 0;
  }
  daRunning_ = false;
  return 1;
}

// ---- Digital output -------------------------------------------------------------------------

int DTBoard::OpenDigitalOutput() {
  SubsystemHandle sub = 0;
  const DaqStatus status = RequestSubsystem(device_, kDigitalOutput, 0, &sub);
  if (status == kStatusSubsystemInUse) return 1;
  if (sub != 0) CheckStatus(ReleaseSubsystem(sub));
  return 0;
}

int DTBoard::ConfigureDigitalOutput() {
  // Type 0 and an unrecognised board get no digital output here, and WriteDigitalOutput ignores
  // them likewise.
  if (gBoardType == 0 || gBoardType < 0) return 0;
  CheckStatus(RequestSubsystem(device_, kDigitalOutput, 0, &dout0_));
  CheckStatus(SetDataFlow(dout0_, kFlowSingleValue));
  CheckStatus(Configure(dout0_));
  if (gBoardType == 1) {
    CheckStatus(RequestSubsystem(device_, kDigitalOutput, 1, &dout1_));
    CheckStatus(SetDataFlow(dout1_, kFlowSingleValue));
    CheckStatus(Configure(dout1_));
  }
  return 1;
}

void DTBoard::WriteDigitalOutput(int value) {
  if (gBoardType <= 0 || dout0_ == 0) return;
  CheckStatus(PutSingleValue(dout0_, value & 0xFF, 0, 1.0));
  // Type 1 also gets the upper four bits on its second subsystem: 0xA5 writes 0xA5 to the first
  // and 0x0A to the second.
  if (gBoardType == 1 && dout1_ != 0) CheckStatus(PutSingleValue(dout1_, (value & 0xFF) >> 4, 0, 1.0));
}

int DTBoard::CloseDigitalOutput() {
  if (dout0_ != 0) CheckStatus(ReleaseSubsystem(dout0_));
  if (dout1_ != 0) CheckStatus(ReleaseSubsystem(dout1_));
  // Zeroed so that the destructor does not release them again and later writes are ignored.
  dout0_ = dout1_ = 0;
  return 1;
}
