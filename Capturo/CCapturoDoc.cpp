#include "CCapturoDoc.h"

#include <algorithm>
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
#include "LibRegistry.h"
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

std::string String(UINT id) {
  std::string text;
  torvi::ui::LoadResourceString(id, text);
  return text;
}

LibRegistry& Registry() { return *LibRegistry::GetInstance(); }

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
  pollMessage_ = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
  if (realtimeMode_ != CCapturoCommandLineInfo::kNone) {
    RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
    f0.selectedOption = 4;
    f0.fullScale = 2000.0;
  }
  if (realtimeMode_ & CCapturoCommandLineInfo::kBlocks) CreateRecordMap();
  SetLabelsFromStrings();
  for (int i = 0; i < 4; ++i) lowPass_[i] = standAlone_ ? Registry().GetProfileInt(kAero[i].lowPass, 1) : 1;
}

CCapturoDoc::~CCapturoDoc() {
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

std::string TemporaryFolderSlash() {
  LibFilePath path;
  Registry().GetTemporaryPath(&path);
  std::string folder = path.GetFolder();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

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
