/*
 * Records the sound input and analyses it live. StartAcquisition opens the input and starts one
 * worker thread per channel; after that OnInputData reads a batch, scales it, appends it to the
 * work files while recording, and hands it to the workers and, in block mode, to the client's
 * shared map. The main thread and a worker exchange data through that channel's block, under its
 * lock. ConfigureChannels has to run before StartAcquisition, which refuses to start with no
 * channels.
 */
#include "CTapiroDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AudioDevice.h"
#include "CTapiroApp.h"
#include "Clock.h"
#include "DebugAssert.h"
#include "FileIo.h"
#include "FileMapping.h"
#include "LastError.h"
#include "LibFilePath.h"
#include "LibRecorderClaim.h"
#include "LibRegistry.h"
#include "MathIntensity.h"
#include "MciWaveIn.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PrivateProfile.h"
#include "ProgramName.h"
#include "RecordMap.h"
#include "RegisteredMessages.h"
#include "Trace.h"

namespace {

// The offset is averaged over the input from 1000 to 2000 ms after the start, so the first second
// does not count.
constexpr std::uint32_t kOffsetFromMs = 1000;
constexpr std::uint32_t kOffsetToMs = 2000;
constexpr std::uint32_t kCalibrationMs = 5000;

// Live F0 upper limits of the registers low, medium, high, very high and soprano (Hz).
constexpr double kLiveF0Limits[] = {125.0, 250.0, 500.0, 1000.0, 2000.0};

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
// gives 0x200, that is 512 ms.
std::uint32_t Since(std::uint32_t start) { return torvi::TickCountMs() - start; }

// 40000 becomes 32767, where a plain cast would wrap it to -25536.
short Saturate(long value) { return static_cast<short>(std::clamp<long>(value, -32768, 32767)); }

// An empty folder stays empty: adding a slash would turn it into the root folder.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string TemporaryFolder(LibRegistry& registry) {
  LibFilePath path;
  registry.GetTemporaryPath(&path);
  return WithSlash(path.GetFolder());
}

// Without a running CTapiroApp the document gets a default command line, with no channels and no
// real-time mode. It is static because a reference to it is returned.
const CTapiroCommandLineInfo& RunningCommandLine() {
  static const CTapiroCommandLineInfo none;
  if (auto* app = dynamic_cast<CTapiroApp*>(CWinApp::GetApp())) return app->GetCommandLineInfo();
  return none;
}

}  // namespace

CTapiroDoc::CTapiroDoc() : CTapiroDoc(RunningCommandLine()) {}

CTapiroDoc::CTapiroDoc(const CTapiroCommandLineInfo& commandLine)
    : commandLine_(commandLine), registry_(std::make_unique<LibRegistry>("Kalimo")) {
  raw_.assign(kRawBytes, 0);
  for (auto& area : samples_) area.assign(kChannelSamples, 0);
  lastCalibrationValue_ = registry_->GetProfileFloat("LastCalibrationValue", 0.0f);
  buzzerFreq_ = registry_->GetMachineInt("BuzzerFreq", 2300);
  buzzerdB_ = registry_->GetMachineInt("BuzzerdB", 85);
  // The gain is in decibels: 0 leaves the samples as they are, 20 multiplies them by ten.
  inputGain_ = std::atof(registry_->GetMachineString("InputGain", ""));
  resultFolder_ = TemporaryFolder(*registry_);
  if (commandLine_.GetFirstGeneration()) {
    // A first-generation command line, one with a number before its first accepted channel, takes
    // the result folder from wuvo.ini. The temporary folder set above stays when neither entry
    // yields text.
    const std::string disk = torvi::sys::GetPrivateProfileString("Use", "ResultDisk", "", "wuvo.ini").substr(0, 80);
    const std::string path = torvi::sys::GetPrivateProfileString("Use", "ResultPath", "", "wuvo.ini").substr(0, 80);
    if (!disk.empty() || !path.empty()) {
      LibFilePath folder;
      folder.SetDrive(disk.c_str());
      folder.SetDir(path.c_str());
      resultFolder_ = WithSlash(folder.GetFolder());
    }
  }
  msgPoll_ = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
  msgCalibrateEnded_ = torvi::sys::RegisterWindowMessage("TORVIRECORDINTENSITYCALIBRATEENDED");
  if (commandLine_.GetRealtimeMode() == CTapiroCommandLineInfo::kBlocks) CreateRecordMap();
}

CTapiroDoc::~CTapiroDoc() {
  // The workers are joined before anything else goes, since destroying a std::thread that is still
  // joinable terminates the program.
  StopWorkers();
  if (waveIn_) waveIn_->StopAndClose();
  waveIn_.reset();
  for (auto& file : workFiles_) {
    if (file) file->Close();
  }
  map_.reset();
  mapMutex_.reset();
  registry_.reset();
}

// Without the map the real-time feed does not work, but the recorder does.
void CTapiroDoc::CreateRecordMap() {
  // A failure of the mutex or the map is traced and goes no further; WriteRecordMap tests both and
  // does nothing when either is absent.
  mapMutex_ = torvi::sys::NamedMutex::Create("KALIMORECORDREALTIME", false);
  if (!mapMutex_) torvi::TraceText("CTapiroDoc : the mutex KALIMORECORDREALTIME cannot be created\n");
  const std::string backing = TemporaryFolder(*registry_) + "~uvomap.raw";
  map_ = torvi::sys::FileMapping::Create("KALIMORECORDMAP", backing, RecordMap::kSize);
  if (!map_) {
    torvi::TraceFormat("CTapiroDoc : the record map %s cannot be created\n", backing.c_str());
    return;
  }
  // A reader that looks before the first batch finds zeros, whatever the backing file held.
  std::memset(map_->Data(), 0, map_->Size());
}

BOOL CTapiroDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle("");
  ConfigureChannels();
  return TRUE;
}

// Turns the channel codes, in their order, into a channel count and the analysis switches. It
// clears its earlier results first, so a further new document starts afresh. For example "f0  "
// and "int " together give one channel with both analyses, and "wave" followed by "glo " gives two
// channels, the second being the EGG.
void CTapiroDoc::ConfigureChannels() {
  channelCount_ = 0;
  f0Ch1_ = intCh1_ = f0Ch2_ = intCh2_ = 0;
  egg_ = invert_ = FALSE;
  for (int i = 0; i < commandLine_.GetChannelCount(); ++i) {
    const FOURCC code = commandLine_.GetChannel(i);
    if (code == FourCC("f0  ")) {
      channelCount_ = std::max(channelCount_, 1);
      f0Ch1_ = 1;
    } else if (code == FourCC("glo ")) {
      egg_ = TRUE;
      // The EGG is the second channel beside the speech, or the only channel.
      if (channelCount_ < kMaxChannels) {
        ++channelCount_;
      } else {
        torvi::TraceText("CTapiroDoc : no room for the EGG beside two channels\n");
      }
      if (commandLine_.GetF0Egg()) f0Ch2_ = 1;
      if (commandLine_.GetRevEgg()) invert_ = TRUE;
    } else if (code == FourCC("int ")) {
      channelCount_ = std::max(channelCount_, 1);
      intCh1_ = 1;
    } else if (code == FourCC("wav2")) {
      if (egg_) torvi::TraceText("CTapiroDoc : a second speech channel beside the EGG\n");
      channelCount_ = kMaxChannels;
    } else if (code == FourCC("wave")) {
      channelCount_ = std::max(channelCount_, 1);
    }
  }
  // Two speech channels share what was asked for F0 and intensity. Beside an EGG nothing is
  // copied, and channel 2 has F0 only through "f0egg".
  if (channelCount_ == kMaxChannels && !egg_) {
    f0Ch2_ = f0Ch1_;
    intCh2_ = intCh1_;
  }
  // The calibration's stability test runs within the F0 analysis.
  if (intCh1_ && f0Ch1_ == 0) f0Ch1_ = 2;
}

// Returns 0 once the input runs and the workers are started, or -1 with the reason in
// inputFailure_.
int CTapiroDoc::StartAcquisition(HWND window) {
  if (channelCount_ == 0) {
    // Nothing to open: the user learns what was missing rather than what the input said.
    inputFailure_ = commandLine_.GetCodesGiven()
                        ? "none of the channels given can be recorded from a sound card (speech, a second speech "
                          "channel or an EGG: wave, wav2, glo, with f0 and int)"
                        : "no channel was given to record (the analysis programs start Tapiro with the channels "
                          "they record)";
    torvi::TraceFormat("CTapiroDoc : %s\n", inputFailure_.c_str());
    return -1;
  }
  waveIn_ = std::make_unique<MciWaveIn>(window, 0, samplingRate_);
  if (waveIn_->Open(channelCount_, samplingRate_) != 0 || waveIn_->Start() != 0) {
    // Which input was asked for, and what the system said: a misnamed device is the user's to mend.
    const std::string why = waveIn_->DeviceError();
    inputFailure_ = "the sound input \"" + torvi::audio::InputDeviceName() + "\" cannot be opened (" +
                    (why.empty() ? std::string("no reason given") : why) + ")";
    torvi::TraceFormat("CTapiroDoc : %s\n", inputFailure_.c_str());
    // The input is dropped only after its error text has been read. With no waveIn_, OnInputData
    // returns at once.
    waveIn_.reset();
    return -1;
  }
  lostFramesSeen_ = 0;
  for (int c = 0; c < channelCount_; ++c) {
    auto block = std::make_unique<ChannelAnalysisBlock>();
    block->f0Switch = GetF0Switch(c + 1);
    block->intensitySwitch = GetIntensitySwitch(c + 1);
    block->blockLength = ChannelAnalysisBlock::kBlockLength;
    // Only channel 1 is given the buzzer's frequency; its calibration is also the one that is
    // stored and recalled.
    if (c == 0) block->buzzerFreq = buzzerFreq_;
    // The block is filled in before its thread starts, so these writes need no lock. The plain
    // pointer stays good when the unique_ptr moves into blocks_, because the block itself does not
    // move.
    ChannelAnalysisBlock* shared = block.get();
    block->worker = std::thread([shared] { AnalysisThread(shared); });
    blocks_[c] = std::move(block);
  }
  offsetStart_ = torvi::TickCountMs();
  // The clock may read 0; the estimation is marked running by a nonzero start.
  if (offsetStart_ == 0) offsetStart_ = 1;
  // The old offset is cleared along with the sums: the new mean must be taken from samples that
  // have had no offset subtracted.
  offsetSum_ = {};
  offsetCount_ = {};
  offset_ = {};
  return 0;
}

// Takes one batch through the whole chain. ScaleBatch comes first because it fills samples_,
// counts_ and peaks_ for the steps after it. The offsets are estimated after the batch was scaled
// and written, so a new offset applies from the next batch on.
void CTapiroDoc::OnInputData() {
  if (!waveIn_) {
    hasData_ = FALSE;
    return;
  }
  DWORD bytes = 0;
  const int read = waveIn_->Read(&bytes, raw_.data(), nullptr, raw_.size());
  const std::uint64_t lost = waveIn_->LostFrames();
  if (lost < lostFramesSeen_) lostFramesSeen_ = 0;  // the input was started again
  // Losses count against the take only while recording, but the mark moves on regardless, so
  // earlier losses are not charged to a later take. With 100 seen and 130 now, 30 are added.
  if (recording_) lostFrames_ += lost - lostFramesSeen_;
  lostFramesSeen_ = lost;
  if (read != 0) {
    hasData_ = FALSE;
    if (recording_) StopRecordingOnFault("the sound input was lost: " + waveIn_->DeviceError());
    return;
  }
  // No bytes without an error is not a fault: a recording in progress goes on.
  if (bytes == 0) {
    hasData_ = FALSE;
    return;
  }
  hasData_ = TRUE;
  const auto* interleaved = reinterpret_cast<const short*>(raw_.data());
  const std::size_t stride = static_cast<std::size_t>(channelCount_);
  // A sample has two bytes, so 4096 bytes of two channels are 1024 frames. The division drops an
  // incomplete frame at the end.
  const int frames = static_cast<int>(bytes / (2 * stride));
  for (int c = 0; c < channelCount_; ++c) ScaleBatch(c, interleaved + c, stride, frames);
  if (recording_) AppendToWorkFiles();
  if (offsetStart_ != 0) EstimateOffsets();
  HandOffToWorkers();
  if (commandLine_.GetRealtimeMode() == CTapiroCommandLineInfo::kBlocks) WriteRecordMap();
  EndCalibrationWhenDue();
}

// Gain, then the channel's offset, each result held to the 16-bit range: a wrap would be a
// click in the recording.
void CTapiroDoc::ScaleBatch(int channel, const short* source, std::size_t stride, int count) {
  // Decibels of amplitude: 20 dB gives a factor of 10, -20 dB a factor of 0.1.
  const double gain = std::pow(10.0, inputGain_ / 20.0);
  short* out = samples_[channel].data();
  int peak = 0;
  const long offset = offset_[channel];
  for (int i = 0; i < count; ++i) {
    // Truncation rounds towards zero on both sides. At a factor of 10 and an offset of 50, a
    // sample of 12000 gives 120000, then 119950, and is stored as 32767.
    const long scaled = static_cast<long>(std::trunc(source[static_cast<std::size_t>(i) * stride] * gain));
    const short s = Saturate(scaled - offset);
    out[i] = s;
    // The peak is kept as an int because the magnitude of -32768 is 32768, which a short cannot
    // hold.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  counts_[channel] = count;
  peaks_[channel] = peak;
}

void CTapiroDoc::AppendToWorkFiles() {
  for (int c = 0; c < channelCount_; ++c) {
    torvi::io::File* file = workFiles_[c].get();
    if (!file) continue;
    const std::size_t want = static_cast<std::size_t>(counts_[c]) * 2;
    const std::size_t written = file->Write(samples_[c].data(), want);
    if (written != want) {
      // Half a sample does not count: 101 bytes written are 50 samples. The cut in
      // StopRecordingOnFault relies on this number.
      workSamples_[c] += written / 2;
      // The error text is made before the recording is stopped, since stopping closes and destroys
      // the file it is read from.
      const DWORD error = torvi::ErrorFromErrno(file->LastError());
      std::string text = torvi::SystemErrorText(error);
      if (text.empty()) text = std::strerror(file->LastError());
      StopRecordingOnFault("cannot write " + file->Path() + ": " + text);
      return;
    }
    workSamples_[c] += static_cast<std::uint64_t>(counts_[c]);
    // Counted on channel 1 alone, so this measures the length of the take and not the size of both
    // files.
    if (c == 0) recordedBytes_ += want;
  }
}

// The recording ends at once, the work files cut back to the frames that every channel holds
// whole, so what was recorded before the fault stays readable.
void CTapiroDoc::StopRecordingOnFault(const std::string& reason) {
  torvi::TraceFormat("CTapiroDoc : recording stopped, %s\n", reason.c_str());
  // The first fault is the one reported; a later one does not replace it.
  if (recordingError_.empty()) recordingError_ = reason;
  // The shortest open file sets the length. With 5000 samples in one and 4800 in the other, both
  // are cut to 4800 frames, 9600 bytes each. UINT64_MAX remains when no file is open, and
  // recordedBytes_ is then left alone.
  std::uint64_t frames = UINT64_MAX;
  for (int c = 0; c < channelCount_; ++c) {
    if (workFiles_[c]) frames = std::min(frames, workSamples_[c]);
  }
  for (int c = 0; c < channelCount_; ++c) {
    if (!workFiles_[c]) continue;
    if (!workFiles_[c]->Truncate(static_cast<std::int64_t>(frames * 2))) {
      torvi::TraceFormat("CTapiroDoc : %s cannot be cut to whole frames\n", workFiles_[c]->Path().c_str());
    }
    workSamples_[c] = frames;
  }
  if (frames != UINT64_MAX) recordedBytes_ = frames * 2;
  // This comes last because it closes and releases the files that the loops above still cut.
  StopRecording();
}

// Batches are summed once more than 1000 ms have passed. The first batch past 2000 ms is still
// added, then the mean becomes the offset: a sum of 48000 over 16000 samples gives 3. A channel
// without samples gets 0.
void CTapiroDoc::EstimateOffsets() {
  const std::uint32_t elapsed = Since(offsetStart_);
  if (elapsed <= kOffsetFromMs) return;
  for (int c = 0; c < channelCount_; ++c) {
    const short* s = samples_[c].data();
    for (int i = 0; i < counts_[c]; ++i) offsetSum_[c] += s[i];
    offsetCount_[c] += counts_[c];
  }
  if (elapsed <= kOffsetToMs) return;
  for (int c = 0; c < channelCount_; ++c) {
    offset_[c] = offsetCount_[c] > 0 ? Saturate(static_cast<long>(offsetSum_[c] / offsetCount_[c])) : 0;
    torvi::TraceFormat("offset #%d = %d\n", c, offset_[c]);
  }
  // Zero marks the estimation as finished, so the offsets stay fixed until the next
  // StartAcquisition.
  offsetStart_ = 0;
}

// A worker still busy with the previous block misses this batch; the main thread never waits.
void CTapiroDoc::HandOffToWorkers() {
  for (int c = 0; c < channelCount_; ++c) {
    ChannelAnalysisBlock* block = blocks_[c].get();
    if (!block) continue;
    {
      std::lock_guard<std::mutex> lock(block->lock);
      if (block->busy) continue;
      // The worker copies a full block, so a short batch is filled up with silence. Of a batch
      // longer than the block, only the first part is analysed.
      const int n = std::min(counts_[c], block->blockLength);
      std::copy(samples_[c].data(), samples_[c].data() + n, block->block);
      std::fill(block->block + n, block->block + block->blockLength, short{0});
      // busy is set when the worker takes a block, so one that still waits is simply overwritten
      // by the newer batch.
      block->newBlock = true;
    }
    block->wake.notify_one();
  }
}

void CTapiroDoc::EndCalibrationWhenDue() {
  // Reached only after a batch with data, so the calibration ends with the first such batch more
  // than 5000 ms after its start.
  if (!calibrating_ || Since(calibrationStart_) <= kCalibrationMs) return;
  calibrating_ = FALSE;
  for (int c = 0; c < channelCount_; ++c) {
    ChannelAnalysisBlock* block = blocks_[c].get();
    if (!block) continue;
    {
      std::lock_guard<std::mutex> lock(block->lock);
      // The flag is cleared under the same lock that reads the level. A worker that finishes a
      // block later sees it cleared and leaves the maximum alone.
      block->calibrating = false;
      calibrationValue_[c] = static_cast<float>(block->maxStableLevel);
    }
  }
  // The value to recall is the buzzer's, measured on channel 1; a failed calibration stores 0.
  if (blocks_[0]) {
    lastCalibrationValue_ = calibrationValue_[0];
    registry_->WriteProfileFloat("LastCalibrationValue", lastCalibrationValue_);
  }
  if (commandLine_.GetRealtimeMode() != CTapiroCommandLineInfo::kNone) {
    torvi::sys::MessageBus::PostMessage(commandLine_.GetClientWindow(), msgCalibrateEnded_, 0, 0);
  }
}

// FALSE means that the claim on the work files was refused, with the reason in startRefusal_. A
// file that cannot be created still gives TRUE, but the recording has then already ended and
// recordingError_ says why.
BOOL CTapiroDoc::StartRecording() {
  ASSERT(!recording_);
  if (recording_) return TRUE;
  startRefusal_.clear();
  // StopRecording leaves the claim in place, so a later take does not ask for it again.
  if (!filesClaim_) {
    LibRecorderClaim::Holder me;
    me.recorder = torvi::ProgramName();
    me.client = LibRecorderClaim::ClientOfThisRecorder();
    me.use = commandLine_.GetRealtimeMode() != CTapiroCommandLineInfo::kNone ? LibRecorderClaim::Use::Live
             : commandLine_.GetCodesGiven()                                 ? LibRecorderClaim::Use::Recording
                                                                             : LibRecorderClaim::Use::StandAlone;
    LibRecorderClaim::Holder other;
    filesClaim_ = LibRecorderClaim::Take(TemporaryFolder(*registry_), LibRecorderClaim::kExchangeFiles, me, &other);
    if (!filesClaim_) {
      // Another recorder writes the same work files: a second writer would mix two takes.
      startRefusal_ = LibRecorderClaim::Describe(other);
      torvi::TraceFormat("CTapiroDoc : recording refused, %s\n", startRefusal_.c_str());
      return FALSE;
    }
  }
  // Set before the files are opened: if one fails, StopRecording would otherwise return at once
  // and leave the other file open.
  recording_ = TRUE;
  recordedBytes_ = 0;
  recordingError_.clear();
  lostFrames_ = 0;
  // Two channels: channel 2's file is created first, as the recordings have always been made.
  for (int c = channelCount_ - 1; c >= 0; --c) {
    workPaths_[c] = WorkFilePath(c);
    workSamples_[c] = 0;
    int error = 0;
    torvi::io::OpenOptions options;
    options.noFollow = true;
    options.mode = 0600;
    workFiles_[c] = torvi::io::File::Open(workPaths_[c], torvi::io::OpenMode::CreateAlways, &error, options);
    if (!workFiles_[c]) {
      torvi::TraceFormat("CTapiroDoc : the work file %s cannot be created (%s)\n", workPaths_[c].c_str(),
                         std::strerror(error));
      StopRecordingOnFault("cannot create " + workPaths_[c] + ": " + std::strerror(error));
      return TRUE;
    }
  }
  return TRUE;
}

std::string CTapiroDoc::WorkFilePath(int channel) const {
  // File names count from 0, so channel 1 is written to ~uvorec0.raw.
  return TemporaryFolder(*registry_) + "~uvorec" + std::to_string(channel) + ".raw";
}

void CTapiroDoc::StopRecording() {
  // A take may already have been ended by a fault, so a second stop has to do nothing.
  if (!recording_) return;
  recording_ = FALSE;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!workFiles_[c]) continue;
    if (!workFiles_[c]->Close()) {
      torvi::TraceFormat("CTapiroDoc : the work file %s was not closed cleanly\n", workPaths_[c].c_str());
    }
    workFiles_[c].reset();
  }
}

double CTapiroDoc::SetF0Register(int index) {
  ASSERT(index >= 0 && index <= 4);
  // An index outside 0 to 4 changes nothing and returns 0. Within the range, index 2 gives 500 Hz.
  if (index < 0 || index > 4) return 0.0;
  f0Register_ = index;
  const double limit = kLiveF0Limits[index];
  if (ChannelAnalysisBlock* block = blocks_[0].get()) {
    // The worker reads the limit when it takes a block, so a change applies from its next block
    // and not to the one being analysed.
    std::lock_guard<std::mutex> lock(block->lock);
    block->f0UpperLimit = limit;
  }
  return limit;
}

void CTapiroDoc::StartCalibration() {
  torvi::TraceText("Start calibrate intensity\n");
  calibrating_ = TRUE;
  calibrationStart_ = torvi::TickCountMs();
  for (auto& block : blocks_) {
    if (!block) continue;
    std::lock_guard<std::mutex> lock(block->lock);
    block->calibrating = true;
    // Cleared so that the maximum of an earlier calibration cannot outlast a weaker new one.
    block->maxStableLevel = 0.0;
  }
}

void CTapiroDoc::RecallCalibration() { calibrationValue_[0] = lastCalibrationValue_; }

float CTapiroDoc::GetCalibrationValue(int channel) const {
  // Callers count channels from 1, the arrays from 0; a channel out of range gives 0.
  return channel >= 1 && channel <= kMaxChannels ? calibrationValue_[channel - 1] : 0.0f;
}

void CTapiroDoc::GetF0AndLevel(int channel, double* f0, double* level) {
  *f0 = 0.0;
  *level = 0.0;
  if (channel < 1 || channel > kMaxChannels || !blocks_[channel - 1]) return;
  ChannelAnalysisBlock& block = *blocks_[channel - 1];
  double measured = 0.0;
  {
    std::lock_guard<std::mutex> lock(block.lock);
    *f0 = block.lastF0;
    measured = block.lastLevel;
  }
  // The calibration value is the level measured for the buzzer, whose true level is buzzerdB_.
  // With 70 measured for a buzzer of 85, a reading of 60 becomes 60 - (70 - 85) = 75. A value of 0
  // means no calibration, and the reading is returned as measured.
  const float calibration = calibrationValue_[channel - 1];
  *level = calibration > 0.0f ? measured - (calibration - buzzerdB_) : measured;
}

double CTapiroDoc::GetLevel(int channel) {
  double f0 = 0.0, level = 0.0;
  GetF0AndLevel(channel, &f0, &level);
  return level;
}

double CTapiroDoc::GetF0(int channel) {
  double f0 = 0.0, level = 0.0;
  GetF0AndLevel(channel, &f0, &level);
  return f0;
}

int CTapiroDoc::GetPeak(int channel) const {
  return channel >= 1 && channel <= kMaxChannels ? peaks_[channel - 1] : 0;
}

const short* CTapiroDoc::GetSamples(int channel) const {
  // The area is reused by the next batch, so a reader must copy what it wants to keep.
  return channel >= 1 && channel <= kMaxChannels ? samples_[channel - 1].data() : nullptr;
}

int CTapiroDoc::GetSampleCount(int channel) const {
  // Checked against the channels in use, so an unused channel has 0 samples even though GetSamples
  // still returns its area.
  return channel >= 1 && channel <= channelCount_ ? counts_[channel - 1] : 0;
}

short CTapiroDoc::GetOffset(int channel) const {
  return channel >= 1 && channel <= kMaxChannels ? offset_[channel - 1] : short{0};
}

// The newest samples of the batch go to the reader, no more per channel than it takes and
// never more than the map holds: a long stall of the user-interface thread must not overrun it.
void CTapiroDoc::WriteRecordMap() {
  if (!hasData_ || !map_ || !mapMutex_) return;
  // The wait is bounded because this runs in the input's own path; a reader that holds the map too
  // long costs one batch of the feed, not of the recording.
  if (mapMutex_->Wait(kMapWaitMs) != torvi::sys::WaitResult::Acquired) {
    ++skippedMapWrites_;
    torvi::TraceText("CTapiroDoc : record map busy, batch skipped\n");
    return;
  }
  const std::size_t channels = static_cast<std::size_t>(channelCount_);
  // Eight bytes, and eight more per channel, are set aside before the samples. A map of 40024
  // bytes with two channels leaves 40000, or 10000 samples each, before the limit of
  // kMapChannelSamples. Too small a map gives 0 instead of an unsigned wrap.
  const std::size_t room = map_->Size() > 8 + 8 * channels ? map_->Size() - 8 - 8 * channels : 0;
  const auto fits = static_cast<std::uint32_t>(std::min<std::size_t>(kMapChannelSamples, room / 2 / std::max<std::size_t>(channels, 1)));
  RecordMapWriter writer(map_->Data(), map_->Size());
  writer.Begin(torvi::TickCountMs());
  const FOURCC codes[kMaxChannels] = {FourCC("wave"), FourCC("wav2")};
  for (int c = 0; c < channelCount_; ++c) {
    const auto count = std::min(static_cast<std::uint32_t>(counts_[c]), fits);
    // With 12000 samples in the batch and room for 10000, the copy starts at sample 2000.
    writer.AddBlock(codes[c], samples_[c].data() + (counts_[c] - static_cast<int>(count)), count);
  }
  writer.Finish();
  // Released before the message is posted, so the client does not wake to a mutex still held here.
  mapMutex_->Release();
  torvi::sys::MessageBus::PostMessage(commandLine_.GetClientWindow(), msgPoll_, 0, 0);
}

void CTapiroDoc::StopWorkers() {
  for (auto& block : blocks_) {
    if (!block) continue;
    {
      std::lock_guard<std::mutex> lock(block->lock);
      // Changed under the lock, or the worker could test the state, miss the notification and then
      // wait for good.
      if (block->state == ChannelAnalysisBlock::kRunning) block->state = ChannelAnalysisBlock::kStopRequested;
    }
    block->wake.notify_all();
    // The thread works on the block through a plain pointer, so the block may go only after the
    // join.
    if (block->worker.joinable()) block->worker.join();
    block.reset();
  }
}

void CTapiroDoc::AnalysisThread(ChannelAnalysisBlock* block) {
  MathIntensity intensity;
  std::vector<short> samples(ChannelAnalysisBlock::kBlockLength);
  // Kept outside the loop, since the buzzer is followed from one block to the next.
  BuzzerTracking tracking;
  for (;;) {
    int f0Switch = 0, intensitySwitch = 0, length = 0, buzzer = 0;
    bool calibrating = false;
    double upperLimit = 0.0;
    {
      std::unique_lock<std::mutex> lock(block->lock);
      // The condition also covers a block handed over before the wait began, and wake-ups without
      // cause.
      block->wake.wait(lock, [block] { return block->state != ChannelAnalysisBlock::kRunning || block->newBlock; });
      // A stop request wins over a waiting block, which is then dropped.
      if (block->state != ChannelAnalysisBlock::kRunning) break;
      block->newBlock = false;
      block->busy = true;
      f0Switch = block->f0Switch;
      intensitySwitch = block->intensitySwitch;
      length = block->blockLength;
      calibrating = block->calibrating;
      upperLimit = block->f0UpperLimit;
      buzzer = block->buzzerFreq;
      // The worker analyses its own copy, so the lock is free during the long computation and the
      // main thread waits at most for this copying.
      std::copy(block->block, block->block + length, samples.begin());
    }
    // The F0 comes first because the level is computed from it and from the voiced stretch it
    // finds. With the F0 switched off, the level gets 0 and an untouched stretch.
    VoicedStretch voiced;
    const double f0 = f0Switch ? BlockF0(static_cast<int>(kSamplingRate), samples.data(), length, calibrating, buzzer,
                                         upperLimit, &voiced)
                               : 0.0;
    const double level = intensitySwitch ? BlockVoiceLevel(intensity, samples.data(), length, f0, voiced) : 0.0;
    if (f0Switch) torvi::TraceFormat("f0 found=%f\n", f0);
    // Level and F0 of one block are published together: a reader between the two would pair an
    // F0 with the level of another block.
    std::lock_guard<std::mutex> lock(block->lock);
    if (intensitySwitch) block->lastLevel = level;
    if (f0Switch) {
      block->lastF0 = f0;
      // The flag is read again instead of using the copy taken before the analysis: a calibration
      // that ended meanwhile must not have its maximum changed.
      if (block->calibrating) {
        block->maxStableLevel = TrackBuzzer(tracking, f0, block->lastLevel, block->buzzerFreq, block->maxStableLevel);
      }
    }
    block->busy = false;
  }
  std::lock_guard<std::mutex> lock(block->lock);
  block->state = ChannelAnalysisBlock::kStopped;
}
