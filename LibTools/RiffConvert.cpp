#include "RiffConvert.h"

#include <string>

#include "CWaitCursor.h"
#include "LibErrorMsg.h"
#include "LibPath.h"
#include "ProgramName.h"
#include "UserMessage.h"

namespace chunkel {
namespace {

struct SourceFormat {
  int number;
  FOURCC code;  // the format code the file is read with; 0: probed
  const char* label;
};
constexpr SourceFormat kSources[] = {
    {RiffConvert::kWaveFile, DataSignalBase::kWsig, "Wave File"},
    {RiffConvert::kWsigFile, DataSignalBase::kWsig, "Riff WSig File"},
    {RiffConvert::kOldFile, 0, "Vortem"},
    {RiffConvert::kTapeTrack, DataSignalBase::kTape, "Kalimo Bandolo"},
    {RiffConvert::kRaw8, DataSignalBase::kRaw8, "Raw data 8 bits"},
    {RiffConvert::kRawIntel, DataSignalBase::kRawIntel, "Raw data 16 bits Intel"},
    {RiffConvert::kRawMotorola, DataSignalBase::kRawMotorola, "Raw data 16 bits Motorola"},
    {RiffConvert::kTextInt, DataSignalBase::kTextInt, "Raw text int16 data"},
    {RiffConvert::kTextFloat, DataSignalBase::kTextFloat, "Raw text float data"},
};

const SourceFormat* FindSource(int number) {
  for (const SourceFormat& s : kSources) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

// Targets 3 and 4 are read-only formats: no code.
FOURCC TargetCode(int number) {
  switch (number) {
    case RiffConvert::kWaveFile: return DataSignalBase::kWave;
    case RiffConvert::kWsigFile: return DataSignalBase::kWsig;
    case RiffConvert::kRaw8: return DataSignalBase::kRaw8;
    case RiffConvert::kRawIntel: return DataSignalBase::kRawIntel;
    case RiffConvert::kRawMotorola: return DataSignalBase::kRawMotorola;
    case RiffConvert::kTextInt: return DataSignalBase::kTextInt;
    case RiffConvert::kTextFloat: return DataSignalBase::kTextFloat;
    default: return 0;
  }
}

// "<path> non valid" or "<path> non written" with OK and Cancel: Cancel stops a batch.
int Refused(const char* path, const char* what) {
  const std::string text = std::string(path ? path : "") + " " + what;
  const int answer = torvi::ShowUserMessage(text, torvi::ProgramName(),
                                            torvi::MB_OKCANCEL | torvi::MB_ICONHAND | torvi::MB_SETFOREGROUND);
  return answer == torvi::IDCANCEL ? RiffConvert::kCancelled : RiffConvert::kFailed;
}

}  // namespace

RiffConvert::RiffConvert() = default;

RiffConvert::~RiffConvert() = default;

int RiffConvert::Read(const char* path, int source) { return ReadSource(path, source, false); }

int RiffConvert::ReadSource(const char* path, int source, bool streamed) {
  CWaitCursor wait;
  signal_ = std::make_unique<DataWsig>();
  DataWsig& signal = *signal_;
  const SourceFormat* format = FindSource(source);
  if (!format) {
    LibErrorMsg::Error(torvi::ProgramName().c_str(), "%s", "Unkwon source format");
    return kFailed;
  }
  signal.SetSource(LibPath(path ? path : "").GetFileName());
  int read = 0;
  switch (source) {
    case kWaveFile:
    case kWsigFile:
      // The RIFF read takes the form type from the file: WAVE and WSIG files open alike.
      signal.SetStreaming(streamed);
      read = signal.Open(path, streamed ? 0 : 1);
      break;
    case kOldFile:
      signal.SetFileFormat(signal.ProbeFileFormat(path));
      read = signal.Open(path, 1);
      break;
    case kTapeTrack:
      signal.SetFileFormat(format->code);
      read = signal.Open(path, 1);
      break;
    case kRaw8:
    case kRawIntel:
    case kRawMotorola:
      signal.SetStreaming(streamed);
      read = signal.ReadRaw(path, format->code, streamed ? 0 : 1);
      signal.SetRate(rate_);
      break;
    default:
      signal.SetFileFormat(format->code);
      read = signal.Open(path, 1);
      // The converter's rate replaces the header's; the descriptors follow it.
      signal.SetRate(rate_);
      if (read) signal.DescribeFromSignal();
      break;
  }
  signal.SetForm(format->label);
  if (!read || !signal.IsValid()) return Refused(path, "non valid");
  return kDone;
}

int RiffConvert::Convert(const char* sourcePath, int source, const char* targetPath, int target) {
  CWaitCursor wait;
  written_.clear();
  // WAVE, WSIG and raw sources stay in their file: the target is written block by block from
  // it, in little memory whatever the length.
  const int read = ReadSource(sourcePath, source, true);
  if (read != kDone) return read;
  const FOURCC code = TargetCode(target);
  if (code == 0 || !signal_->Save(targetPath, code, saveExtraInfo_)) return Refused(targetPath, "non written");
  written_ = signal_->TargetPaths(targetPath, code);
  return kDone;
}

}  // namespace chunkel
