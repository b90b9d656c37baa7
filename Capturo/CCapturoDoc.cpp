#include "CCapturoDoc.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>

#include "CCapturoApp.h"
#include "Clock.h"
#include "DTBoard.h"
#include "DTBoardBuffer.h"
#include "FileMapping.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRecorderClaim.h"
#include "LibRegistry.h"
#include "LibVersionInfo.h"
#include "PrivateProfile.h"
#include "DataCurve.h"
#include "DataSignal.h"
#include "DspCutFundamental.h"
#include "DspFiltering.h"
#include "DspPitch.h"
#include "FileIo.h"
#include "MathIntensity.h"
#include "UserMessage.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "RecordMap.h"
#include "Trace.h"
#include "RegisteredMessages.h"
#include "ResourceStrings.h"

namespace {

// The aerodynamic channels in the order of the offsets and low-pass flags, with their keys.
struct AeroKeys {
  const char* code;
  const char* offset;
  const char* lowPass;
};
const AeroKeys kAero[4] = {{"oaf ", "offsetOAF", "LPfilterOAF"},
                           {"naf ", "offsetNAF", "LPfilterNAF"},
                           {"iop ", "offsetP1", "LPfilterP1"},
                           {"sgp ", "offsetP2", "LPfilterP2"}};

int AeroIndex(FOURCC code) {
  for (int i = 0; i < 4; ++i) {
    if (code == MakeFourCC(kAero[i].code[0], kAero[i].code[1], kAero[i].code[2], kAero[i].code[3])) return i;
  }
  return -1;
}

std::mutex g_hooks;
std::function<void(unsigned)> g_pulseWait;
std::function<std::int64_t()> g_wallClock;

const CCapturoCommandLineInfo& RunningCommandLine() {
  static const CCapturoCommandLineInfo none;
  if (auto* app = dynamic_cast<CCapturoApp*>(CWinApp::GetApp())) return app->GetCommandLineInfo();
  return none;
}

std::string String(UINT id) { return torvi::ui::ResourceString(id); }

LibRegistry& Registry() { return *LibRegistry::GetInstance(); }

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

std::string TemporaryFolderSlash() {
  LibFilePath path;
  Registry().GetTemporaryPath(&path);
  return WithSlash(path.GetFolder());
}

}  // namespace

CCapturoDoc::CCapturoDoc() : CCapturoDoc(RunningCommandLine()) {}

CCapturoDoc::CCapturoDoc(const CCapturoCommandLineInfo& commandLine) : commandLine_(commandLine) {
  // One document per process: the table starts from its initial rows.
  RecordChannel::ResetTable();
  board_ = std::make_unique<DTBoard>();
  // Another program holding the digital output, or no board at all, leaves the front end out of
  // reach: the document then refuses to open.
  if (!board_->IsPresent() || board_->OpenDigitalOutput() == 1) {
    frontEndUnavailable_ = TRUE;
  } else {
    board_->ConfigureDigitalOutput();
    board_->WriteDigitalOutput(0);
    calibration_ = 0;
    WriteControlByte();
  }
  firstGeneration_ = commandLine_.GetFirstGeneration();
  standAlone_ = commandLine_.GetStandAlone();
  realtimeMode_ = commandLine_.GetRealtimeMode();
  ReadOffsets();
  resultFolder_ = TemporaryFolderSlash();
  if (firstGeneration_) {
    const std::string disk = torvi::sys::GetPrivateProfileString("Use", "ResultDisk", "", "wuvo.ini").substr(0, 80);
    const std::string path = torvi::sys::GetPrivateProfileString("Use", "ResultPath", "", "wuvo.ini").substr(0, 80);
    if (!disk.empty() || !path.empty()) {
      LibFilePath folder;
      folder.SetDrive(disk.c_str());
      folder.SetDir(path.c_str());
      resultFolder_ = WithSlash(folder.GetFolder());
    }
  }
  pollMessage_ = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
  if (realtimeMode_ != CCapturoCommandLineInfo::kNone) {
    RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
    f0.selectedOption = 4;
    f0.fullScale = 2000.0;
  }
  if (realtimeMode_ & CCapturoCommandLineInfo::kBlocks) CreateRecordMap();
  // The board is this recorder's while it runs (its mutex says so): the note names whom it works
  // for, so that a program refused the board can say who holds it.
  boardClaim_ = LibRecorderClaim::Take(TemporaryFolderSlash(), LibRecorderClaim::kBoard, Claimant());
  SetLabelsFromStrings();
  for (int i = 0; i < 4; ++i) lowPass_[i] = standAlone_ ? Registry().GetProfileInt(kAero[i].lowPass, 1) : 1;
  LibVersionInfo version;
  productVersion_ = ProductVersionNumber(version.GetProductVersion(4));
}

CCapturoDoc::~CCapturoDoc() {
  CloseWorkFiles();
  CloseRecordMap();
  if (board_ && !frontEndUnavailable_) board_->CloseDigitalOutput();
  board_.reset();
}

std::string CCapturoDoc::GetBoardName() const { return board_ ? board_->GetBoardName() : std::string(); }

BOOL CCapturoDoc::OnNewDocument() {
  if (frontEndUnavailable_) return FALSE;
  SetTitle("");
  for (RecordChannel& row : RecordChannel::Table()) row.enabled = 0;
  if (standAlone_) {
    acousticCount_ = 0;
    aerodynamicCount_ = 0;
  } else {
    acousticCount_ = commandLine_.GetAcousticCount();
    aerodynamicCount_ = commandLine_.GetAerodynamicCount();
    for (int i = 0; i < acousticCount_; ++i) SetChannel(commandLine_.GetAcousticCode(i), 1);
    for (int i = 0; i < aerodynamicCount_; ++i) SetChannel(commandLine_.GetAerodynamicCode(i), 1);
  }
  for (int row = RecordChannel::kExt1; row <= RecordChannel::kExt4; ++row) {
    if (RecordChannel::At(row).enabled) {
      DTBoard::SetExtRouting(1);
      break;
    }
  }
  return CDocument::OnNewDocument();
}

void CCapturoDoc::SetLabelsFromStrings() {
  const std::string wave = String(2101);
  RecordChannel::At(RecordChannel::kWave).label = wave + " " + String(16003);
  RecordChannel::At(RecordChannel::kSecond).label = wave + " " + String(16004);
  const std::pair<int, UINT> labels[] = {{RecordChannel::kAux, 2117},        {RecordChannel::kIntensity, 2103},
                                         {RecordChannel::kF0, 2102},         {RecordChannel::kOralFlow, 2104},
                                         {RecordChannel::kNasalFlow, 2105},  {RecordChannel::kLowPressure, 2108},
                                         {RecordChannel::kHighPressure, 2109}};
  for (const auto& [row, id] : labels) RecordChannel::At(row).label = String(id);
}

void CCapturoDoc::SetSecondRow(FOURCC code) {
  RecordChannel& row = RecordChannel::At(RecordChannel::kSecond);
  row.code = code;
  if (code == FourCC("glo ")) {
    row.label = String(2110);
    row.extension = "egg";
    row.firstGenerationExtension = "glo";
  } else {
    row.label = String(2101) + " " + String(16004);
    row.extension = "wa2";
    row.firstGenerationExtension = "pa2";
  }
}

void CCapturoDoc::SetChannel(FOURCC code, int on) {
  const int row = RecordChannel::FindRow(code);
  if (row >= 0) {
    RecordChannel::At(row).enabled = on;
  } else if (code == FourCC("glo ") || code == FourCC("wav2")) {
    SetSecondRow(code);
    RecordChannel::At(RecordChannel::kSecond).enabled = on;
  } else if (code == FourCC("aux ") || code == FourCC("myo ")) {
    RecordChannel::At(RecordChannel::kAux).code = code;
    RecordChannel::At(RecordChannel::kAux).enabled = on;
  }
}

int CCapturoDoc::ComputeControlByte() const {
  int byte = calibration_ ? 0x01 : 0;
  if (RecordChannel::At(RecordChannel::kOralFlow).selectedOption == 0) byte |= 0x02;
  if (RecordChannel::At(RecordChannel::kNasalFlow).selectedOption == 0) byte |= 0x04;
  if (RecordChannel::At(RecordChannel::kLowPressure).selectedOption == 0) byte |= 0x08;
  if (RecordChannel::At(RecordChannel::kIntensity).selectedOption == 1) byte |= 0x10;
  if (commandLine_.GetF0Egg()) byte |= 0x20;
  // Two bits hold the register: the highest one shares the code of the one below it.
  const int reg = std::clamp(GetF0Register(), 0, 3);
  byte |= reg << 6;
  return byte;
}

void CCapturoDoc::WriteControlByte() {
  controlByte_ = ComputeControlByte();
  if (board_ && !frontEndUnavailable_) board_->WriteDigitalOutput(controlByte_);
}

void CCapturoDoc::PulseCalibration() {
  calibration_ = 1;
  WriteControlByte();
  std::function<void(unsigned)> wait;
  {
    std::lock_guard<std::mutex> lock(g_hooks);
    wait = g_pulseWait;
  }
  if (wait) {
    wait(kPulseMs);
  } else {
    torvi::SleepMs(kPulseMs);
  }
  calibration_ = 0;
  WriteControlByte();
}

int CCapturoDoc::GetF0Register() const { return RecordChannel::At(RecordChannel::kF0).selectedOption; }

void CCapturoDoc::SetF0Register(int reg) {
  RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
  if (reg < 0 || reg >= static_cast<int>(f0.options.size())) return;
  f0.selectedOption = reg;
  f0.fullScale = f0.OptionValue(reg);
  WriteControlByte();
}

// ---- Offsets --------------------------------------------------------------------------------

void CCapturoDoc::SetPulseWait(std::function<void(unsigned)> wait) {
  std::lock_guard<std::mutex> lock(g_hooks);
  g_pulseWait = std::move(wait);
}

void CCapturoDoc::SetWallClock(std::function<std::int64_t()> clock) {
  std::lock_guard<std::mutex> lock(g_hooks);
  g_wallClock = std::move(clock);
}

std::int64_t CCapturoDoc::WallClockSeconds() {
  {
    std::lock_guard<std::mutex> lock(g_hooks);
    if (g_wallClock) return g_wallClock();
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

void CCapturoDoc::ReadOffsets() {
  // The zeroing's time is kept in seconds of the wall clock, as 32 unsigned bits: the
  // millisecond clock starts again at every boot, so another boot's offsets would look fresh.
  // A time in the future, or one of the earlier millisecond form, is older than any start.
  const auto stored = static_cast<std::uint32_t>(Registry().GetProfileInt("Calibration", 0));
  const std::int64_t age = WallClockSeconds() - static_cast<std::int64_t>(stored);
  const bool fresh = age >= 0 && age < kOffsetLifetimeSeconds;
  for (int i = 0; i < 4; ++i) offsets_[i] = fresh ? static_cast<short>(Registry().GetProfileInt(kAero[i].offset, 0)) : 0;
}

void CCapturoDoc::SetOffsets(short oaf, short naf, short p1, short p2) {
  const short values[4] = {oaf, naf, p1, p2};
  for (int i = 0; i < 4; ++i) {
    offsets_[i] = values[i];
    Registry().WriteProfileInt(kAero[i].offset, values[i]);
  }
  Registry().WriteProfileInt("Calibration", static_cast<int>(static_cast<std::uint32_t>(WallClockSeconds())));
}

short CCapturoDoc::GetOffset(FOURCC code) const {
  const int i = AeroIndex(code);
  return i < 0 ? 0 : offsets_[i];
}

void CCapturoDoc::SetLowPassFlags(int oaf, int naf, int p1, int p2) {
  const int values[4] = {oaf, naf, p1, p2};
  for (int i = 0; i < 4; ++i) {
    lowPass_[i] = values[i];
    Registry().WriteProfileInt(kAero[i].lowPass, values[i]);
  }
}

int CCapturoDoc::GetLowPassFlag(FOURCC code) const {
  const int i = AeroIndex(code);
  return i < 0 ? 0 : lowPass_[i];
}

void CCapturoDoc::RemoveOffset(FOURCC code, long n, short* samples) const {
  const int i = AeroIndex(code);
  if (i < 0 || !samples) return;
  for (long k = 0; k < n; ++k) samples[k] = static_cast<short>(std::clamp(samples[k] - offsets_[i], -32768, 32767));
}

// ---- Flow linearisation -----------------------------------------------------------------------

short CCapturoDoc::LinearizeFlowValue(double fullScale, short value) {
  // The 0.5 dm3/s nasal range is linear already.
  if (fullScale < 2.0) return value;
  double a = 0.0, b = 0.0;
  if (std::fabs(fullScale - 10.0) < 1e-6) {
    a = 2.257;
    b = 0.6472;
  } else if (std::fabs(fullScale - 3.0) < 1e-6) {
    a = 1.771;
    b = 0.7514;
  } else if (std::fabs(fullScale - 2.0) < 1e-6) {
    a = 2.01;
    b = 0.7085;
  } else {
    return value;
  }
  const float u = static_cast<float>(value) * 10.0f / 32768.0f;
  double y = u >= 0.0f ? a * std::pow(static_cast<double>(u), b) / 10.0 * 32768.0
                       : -(a * std::pow(static_cast<double>(-u), b)) / 10.0 * 32768.0;
  y = std::clamp(y, -32768.0, 32767.0);
  return static_cast<short>(std::trunc(y));
}

void CCapturoDoc::LinearizeFlow(double fullScale, long n, short* samples) {
  if (!samples) return;
  for (long k = 0; k < n; ++k) samples[k] = LinearizeFlowValue(fullScale, samples[k]);
}

// ---- Real-time feed ---------------------------------------------------------------------------

namespace {

constexpr unsigned kMapWaitMs = 100;


// Thousandths of dm3/s for airflow, hundredths of hPa for pressure.
double FeedUnit(int row) { return row == RecordChannel::kOralFlow || row == RecordChannel::kNasalFlow ? 1000.0 : 100.0; }

bool IsAerodynamicRow(int row) { return row >= RecordChannel::kOralFlow && row <= RecordChannel::kHighPressure; }

// Truncated toward zero, then cut to 16 bits as the message's low word carries it.
short Cut16(double value) {
  const double truncated = std::trunc(value);
  if (!(truncated > -2147483648.0 && truncated < 2147483648.0)) return 0;
  return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::int32_t>(truncated) & 0xFFFF));
}

}  // namespace

void CCapturoDoc::CreateRecordMap() {
  if (!(realtimeMode_ & CCapturoCommandLineInfo::kBlocks) || mapTried_) return;
  mapTried_ = true;
  const std::string backing = TemporaryFolderSlash() + "~uvomap.raw";
  map_ = torvi::sys::FileMapping::Create("KALIMORECORDMAP", backing, RecordMap::kSize);
  if (!map_) {
    torvi::TraceFormat("CCapturoDoc : the record map %s cannot be created, no real-time blocks\n", backing.c_str());
    return;
  }
  std::memset(map_->Data(), 0, map_->Size());
  mapMutex_ = torvi::sys::NamedMutex::Create("KALIMORECORDREALTIME", false);
  if (!mapMutex_) {
    torvi::TraceText("CCapturoDoc : the mutex KALIMORECORDREALTIME cannot be created, no real-time blocks\n");
    map_.reset();
  }
}

void CCapturoDoc::CloseRecordMap() {
  map_.reset();
  mapMutex_.reset();
}

std::vector<short> CCapturoDoc::FeedSamples(int row, const DTBoardBuffer& buffer) const {
  long n = 0;
  const std::int16_t* samples = buffer.GetRow(row, &n);
  if (!samples || n <= 0) return {};
  std::vector<short> out(samples, samples + n);
  if (!IsAerodynamicRow(row)) return out;
  const RecordChannel& channel = RecordChannel::At(row);
  RemoveOffset(channel.code, n, out.data());
  if (row == RecordChannel::kOralFlow || row == RecordChannel::kNasalFlow) LinearizeFlow(channel.fullScale, n, out.data());
  if (!commandLine_.GetRawAero()) {
    const double scale = FeedUnit(row) / 32768.0 * channel.fullScale;
    for (short& v : out) v = Cut16(v * scale);
  }
  return out;
}

BOOL CCapturoDoc::WriteRecordMap(const DTBoardBuffer& buffer) {
  if (!map_ || !mapMutex_) return FALSE;
  if (mapMutex_->Wait(kMapWaitMs) != torvi::sys::WaitResult::Acquired) {
    torvi::TraceText("CCapturoDoc : record map busy, block dropped\n");
    return FALSE;
  }
  RecordMapWriter writer(map_->Data(), map_->Size());
  writer.Begin(torvi::TickCountMs());
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    const RecordChannel& channel = RecordChannel::At(row);
    if (!channel.enabled) continue;
    const std::vector<short> samples = FeedSamples(row, buffer);
    if (!writer.AddBlock(channel.code, samples.data(), static_cast<std::uint32_t>(samples.size()))) {
      torvi::TraceText("CCapturoDoc : record map full, block cut\n");
      break;
    }
  }
  writer.Finish();
  mapMutex_->Release();
  torvi::sys::MessageBus::PostMessage(commandLine_.GetClientWindow(), pollMessage_, 0, 0);
  return TRUE;
}

short CCapturoDoc::PollValue(int row, const DTBoardBuffer& buffer, double intensityDb, double f0Hz) const {
  if (row == RecordChannel::kIntensity) return Cut16(intensityDb * 100.0);
  if (row == RecordChannel::kF0) return Cut16(f0Hz * 10.0);
  const short statistic = buffer.GetRowStatistic(row);
  if (!IsAerodynamicRow(row)) return statistic;
  const RecordChannel& channel = RecordChannel::At(row);
  return Cut16((statistic - GetOffset(channel.code)) * FeedUnit(row) / 32768.0 * channel.fullScale);
}

void CCapturoDoc::PostPollValues(const DTBoardBuffer& buffer, double intensityDb, double f0Hz) {
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    const RecordChannel& channel = RecordChannel::At(row);
    if (!channel.enabled) continue;
    const short value = PollValue(row, buffer, intensityDb, f0Hz);
    torvi::sys::MessageBus::PostMessage(commandLine_.GetClientWindow(), pollMessage_,
                                        static_cast<WPARAM>(static_cast<std::uint16_t>(value)),
                                        static_cast<LPARAM>(channel.code));
  }
}

// ---- Work files and signal files ----------------------------------------------------------------

namespace {

constexpr FOURCC kRawF0 = MakeFourCC('w', 'f', '0', ' ');

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every file of the folder whose name, without regard to case, is `stem` and an extension.
void DeleteMatching(const std::string& folder, const std::string& stem) {
  std::error_code error;
  const std::string prefix = Lower(stem) + ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error) && !entry.is_symlink(error)) continue;
    const std::string name = entry.path().filename().string();
    if (Lower(name).rfind(prefix, 0) != 0) continue;
    std::filesystem::remove(entry.path(), error);
  }
}

std::vector<short> ReadWorkFile(const std::string& path) {
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read, nullptr, {true, false, 0600});
  if (!file) return {};
  const std::int64_t size = file->Size();
  if (size < 2) return {};
  std::vector<short> samples(static_cast<std::size_t>(size / 2));
  if (!file->ReadExact(samples.data(), samples.size() * 2)) return {};
  return samples;
}

}  // namespace

int CCapturoDoc::ProductVersionNumber(const std::string& version) {
  std::string digits;
  for (char c : version) {
    if (c != '.' && c != ' ') digits += c;
  }
  return std::atoi(digits.c_str());
}

void CCapturoDoc::ShowError(const char* format, ...) {
  char text[512] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, 511, format, args);
  va_end(args);
  torvi::ShowUserMessage(text, "Capturo", torvi::MB_OK | torvi::MB_ICONHAND);
}

LibRecorderClaim::Holder CCapturoDoc::Claimant() const {
  LibRecorderClaim::Holder me;
  me.recorder = "Capturo";
  me.client = LibRecorderClaim::ClientOfThisRecorder();
  me.use = realtimeMode_ != 0 ? LibRecorderClaim::Use::Live
           : standAlone_      ? LibRecorderClaim::Use::StandAlone
                              : LibRecorderClaim::Use::Recording;
  return me;
}

std::string CCapturoDoc::WorkFilePath(int row) const {
  return TemporaryFolderSlash() + "~uvorec" + std::to_string(row) + ".raw";
}

int CCapturoDoc::CreateWorkFiles() {
  int failures = 0;
  std::string paths;
  int reason = 0;
  workFileError_.clear();
  filesHolder_.clear();
  if (!filesClaim_) {
    LibRecorderClaim::Holder other;
    filesClaim_ = LibRecorderClaim::Take(TemporaryFolderSlash(), LibRecorderClaim::kExchangeFiles, Claimant(), &other);
    if (!filesClaim_) {
      // Another recorder writes these names: making them anew would cut its take.
      filesHolder_ = LibRecorderClaim::Describe(other);
      workFileError_ = "Capturo cannot record now: " + filesHolder_ +
                       ", and the two recordings would overwrite each other";
      torvi::TraceFormat("CCapturoDoc : %s\n", workFileError_.c_str());
      for (RecordChannel& channel : RecordChannel::Table()) {
        channel.workFile.reset();
        if (channel.enabled) ++failures;
      }
      return failures;
    }
  }
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    RecordChannel& channel = RecordChannel::At(row);
    channel.workFile.reset();
    if (!channel.enabled) continue;
    channel.workPath = WorkFilePath(row);
    int error = 0;
    std::shared_ptr<torvi::io::File> file = torvi::io::File::Open(channel.workPath, torvi::io::OpenMode::CreateAlways,
                                                                  &error, {true, false, 0600});
    if (!file) {
      ++failures;
      paths += (paths.empty() ? "" : ", ") + channel.workPath;
      reason = error;
      torvi::TraceFormat("CCapturoDoc : Cannot create file %s (%s)\n", channel.workPath.c_str(), std::strerror(error));
      continue;
    }
    channel.workFile = std::move(file);
  }
  // Told once, when a recording is asked for: every file fails alike when the folder refuses.
  if (failures > 0) workFileError_ = "Cannot create file " + paths + " (" + std::strerror(reason) + ")";
  return failures;
}

void CCapturoDoc::CloseWorkFiles() {
  for (RecordChannel& channel : RecordChannel::Table()) {
    if (channel.workFile) channel.workFile->Close();
    channel.workFile.reset();
  }
}

bool CCapturoDoc::AppendToWorkFile(int row, const short* samples, long n) {
  if (row < 0 || row >= RecordChannel::kRows || !samples || n <= 0) return false;
  RecordChannel& channel = RecordChannel::At(row);
  return channel.workFile && channel.workFile->WriteAll(samples, static_cast<std::size_t>(n) * 2);
}

float CCapturoDoc::F0Maximum(int reg) {
  static const float kMaximum[5] = {175.0f, 400.0f, 650.0f, 1700.0f, 2000.0f};
  return kMaximum[std::clamp(reg, 0, 4)];
}

int CCapturoDoc::F0DetectionMode() const {
  if (commandLine_.GetAmdf()) return 1;
  return commandLine_.GetF0Egg() ? 3 : 4;
}

int CCapturoDoc::F0MedianLength() const { return commandLine_.GetAmdf() ? 5 : 3; }

int CCapturoDoc::computeF0(DataCurve* curve, int speechRate, int speechCount, const short* speech, int f0Rate,
                           int f0Count, const short* f0Samples, int* count, std::vector<PitchPeriod>* records) {
  if (count) *count = 0;
  if (records) records->clear();
  cPitchDetector detector(speechRate, speechCount, speech, f0Rate, f0Count, f0Samples, 0, 1, 0, 1);
  if (detector.IsNotValid()) return -1;
  detector.SetDetectionMode(F0DetectionMode());
  detector.SetMedianSize(F0MedianLength());
  detector.SetGrainSize(1);
  detector.SetPitchLimits(0.0f, F0Maximum(GetF0Register()));
  if (detector.Run() != 0) return -1;
  std::vector<PitchPeriod> periods(detector.GetResults(), detector.GetResults() + detector.GetResultCount());
  // A stretch read at a subharmonic of a voice above the limit would show the voice an octave or
  // more too low; one read at a harmonic or a subharmonic of its own period under the limit is read
  // at that period.
  FollowStretchF0(periods, speech, speechCount, speechRate, F0Maximum(GetF0Register()));
  for (const PitchPeriod& p : periods) {
    if (curve) curve->AddPoint(p.start, p.f0, 1);
  }
  if (count) *count = static_cast<int>(periods.size());
  if (records) *records = std::move(periods);
  return 0;
}

double CCapturoDoc::LowPassCutOff() const {
  const RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
  if (f0.enabled && f0.selectedOption == 0) return 125.0;
  if (f0.enabled && f0.selectedOption == 1) return 250.0;
  return 500.0;
}

std::vector<short> CCapturoDoc::LowPassFilter(int rate, long n, const short* samples) const {
  if (!samples || n <= 0 || rate <= 0) return {};
  IirDesign design;
  design.SetParameters(IirDesign::kBessel, IirDesign::kLowPass, 8, rate, 0.0, LowPassCutOff(), 0.0);
  IirFilter filter(true);
  if (design.Design() != 0 || !filter.SetSignal(rate, static_cast<int>(n), samples) ||
      !filter.Run(design.Numerator(), design.Denominator(), design.Order())) {
    torvi::TraceText("CCapturoDoc : the low-pass filter cannot run, samples kept\n");
    return std::vector<short>(samples, samples + n);
  }
  return filter.TakeOutput();
}

int CCapturoDoc::SaveRecording(const char* path, const LibPatientInfo* patient) {
  CloseWorkFiles();
  filesWritten_ = 0;
  std::string folder = resultFolder_;
  std::string stem = firstGeneration_ ? "siguvo" : "record";
  if (path && *path) {
    const std::filesystem::path chosen(path);
    folder = WithSlash(chosen.parent_path().string());
    stem = chosen.stem().string();
  } else {
    // The analysis program finds the recording by these names: older ones go first.
    DeleteMatching(folder, stem);
  }
  const bool standAloneSave = path && *path;
  // The exchange files hold a patient's recording under fixed names: private, as the work files;
  // a stand-alone save is the user's own document.
  const unsigned exchangeMode = standAloneSave ? 0666 : 0600;
  const std::string infoName = standAloneSave && patient ? patient->GetContent() : "";
  // The patient travels as every writer of the suite stores it: its content as the name, its
  // bracket form (which the readers parse back) as the comment.
  std::string infoComment;
  if (standAloneSave && patient) {
    LibPatientInfo bracket;
    bracket.Copy(*patient);
    infoComment = bracket.ToString();
  }
  int lost = 0;
  std::vector<short> speech;
  unsigned speechRate = 0;
  auto finish = [&](DataSignal& signal, const std::string& file, bool twelveBits) {
    signal.SetInfo(infoName.c_str(), infoComment.c_str());
    signal.SetAcqDescriptor(4, static_cast<short>(productVersion_), 16, 0, 100000, 16);
    if (twelveBits) signal.ConvertTo12Bits();
    if (signal.WriteWSIGFile(file.c_str(), exchangeMode) != 0) {
      ++lost;
      ShowError("Cannot create file %s", file.c_str());
    } else {
      ++filesWritten_;
    }
  };
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    const RecordChannel& channel = RecordChannel::At(row);
    if (!channel.enabled) continue;
    if (firstGeneration_ && channel.firstGenerationExtension.empty()) {
      torvi::TraceFormat("CCapturoDoc : row %d has no first-generation file, not saved\n", row);
      continue;
    }
    std::vector<short> samples = ReadWorkFile(WorkFilePath(row));
    if (samples.empty()) {
      torvi::TraceFormat("CCapturoDoc : the work file of row %d is empty or missing, nothing saved\n", row);
      continue;
    }
    const auto n = static_cast<unsigned>(samples.size());
    const std::string base = folder + stem + ".";
    const std::string file = base + (firstGeneration_ ? channel.firstGenerationExtension : channel.extension);
    if (row == RecordChannel::kIntensity) {
      MathIntensity intensity(static_cast<float>(channel.rate), 10.0f, static_cast<int>(n), samples.data(), 1);
      intensity.ComputeAll();
      std::unique_ptr<DataCurve> curve(intensity.TakeCurve());
      const unsigned rate = firstGeneration_ ? channel.rate / 2 : channel.rate;
      if (!curve) {
        ++lost;
        ShowError("Cannot create file %s", file.c_str());
        continue;
      }
      DataSignal signal(FourCC("int "), rate, static_cast<float>(n) * 1000.0f / channel.rate, curve.get(), 0);
      finish(signal, file, firstGeneration_ != 0);
    } else if (row == RecordChannel::kF0) {
      DataSignal raw;
      raw.InitSamples(channel.rate, n, samples.data());
      std::string filtered;
      torvi::ui::LoadResourceString(2111, filtered);
      raw.SetDescriptor(kRawF0, 1.0, "", filtered.c_str(), 0, 0x7fff);
      finish(raw, base + "WFL", false);
      if (speech.empty()) {
        torvi::TraceText("CCapturoDoc : F0 recorded without its speech channel, no F0 file\n");
        continue;
      }
      DataCurve curve;
      std::vector<PitchPeriod> records;
      int count = 0;
      computeF0(&curve, static_cast<int>(speechRate), static_cast<int>(speech.size()), speech.data(),
                static_cast<int>(channel.rate), static_cast<int>(n), samples.data(), &count, &records);
      const unsigned rate = firstGeneration_ ? channel.rate : speechRate;
      const unsigned total = firstGeneration_ ? n : static_cast<unsigned>(speech.size());
      const float durationMs = static_cast<float>(total) * 1000.0f / static_cast<float>(rate);
      bool voiced = false;
      // The detector closes its table with an empty period: only a period with a length counts.
      for (const PitchPeriod& p : records) voiced = voiced || (p.f0 > 0.0f && p.end > p.start);
      std::unique_ptr<DataSignal> signal;
      if (voiced && curve.GetCount() > 0) {
        // A point at or past the last sample would fall outside the signal.
        const float last = static_cast<float>(total - 1) * 1000.0f / static_cast<float>(rate);
        DataCurve clamped;
        for (unsigned i = 0; i < curve.GetCount(); ++i) clamped.AddPoint(std::min(curve.GetX(i), last), curve.GetY(i), 1);
        signal = std::make_unique<DataSignal>(FourCC("f0  "), rate, durationMs, &clamped, 0);
        signal->SetPitchPeriods(records.data(), static_cast<unsigned>(records.size()));
      } else {
        // Nothing voiced: an unvoiced track of zeros over the whole duration, without a table.
        const std::vector<short> zeros(total, 0);
        signal = std::make_unique<DataSignal>();
        signal->InitSamples(rate, total, zeros.data());
        signal->SetDescriptor(FourCC("f0  "), channel.fullScale, channel.unit.c_str(), channel.label.c_str(), 0, 0x7fff);
      }
      if (commandLine_.GetF0Egg()) signal->SetPitchSource(1, 1);
      finish(*signal, file, firstGeneration_ != 0);
    } else {
      if (IsAerodynamicRow(row)) {
        RemoveOffset(channel.code, static_cast<long>(n), samples.data());
        if (GetLowPassFlag(channel.code)) samples = LowPassFilter(static_cast<int>(channel.rate), static_cast<long>(n), samples.data());
        if (row == RecordChannel::kOralFlow || row == RecordChannel::kNasalFlow) {
          LinearizeFlow(channel.fullScale, static_cast<long>(n), samples.data());
        }
      }
      DataSignal signal;
      signal.InitSamples(channel.rate, n, samples.data());
      signal.SetDescriptor(channel.code, channel.fullScale, channel.unit.c_str(), channel.label.c_str(), 0, 0x7fff);
      finish(signal, file, firstGeneration_ != 0);
    }
    const bool keep = commandLine_.GetF0Egg() ? row == RecordChannel::kSecond && channel.code == FourCC("glo ")
                                              : row == RecordChannel::kWave;
    if (keep) {
      speech = std::move(samples);
      speechRate = channel.rate;
    }
  }
  return lost;
}
