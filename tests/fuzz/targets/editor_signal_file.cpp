// Signal files as the RIFF editor opens them: the silent format probe, the reader the format code
// picks, the WAVE and WSIG readers with and without samples, and each of the non-RIFF readers
// taken on its own (raw, text, tape track, old file).
#include "DataRichSignal.h"
#include "DataWsig.h"
#include "FuzzSupport.h"
#include "UserMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    torvi::SetUserMessagePresenter([](const torvi::UserMessage& m) { return torvi::DefaultUserMessageAnswer(m.style); });
    return true;
  }();
  (void)quiet;
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".sig");
  chunkel::DataRichSignal probed(path.c_str());
  if (probed.IsValid()) {
    short low = 0, high = 0;
    probed.GetExtremes(&low, &high);
    probed.ParseSpeakerText(probed.GetComment());
  }
  using Base = chunkel::DataSignalBase;
  chunkel::DataWsig described(path.c_str(), 0);
  described.GetBits();
  for (FOURCC format : {Base::kWave, Base::kWsig}) {
    chunkel::DataWsig opened;
    opened.SetFileFormat(format);
    if (opened.Open(path.c_str(), 1) && opened.IsValid()) {
      short low = 0, high = 0;
      opened.GetExtremes(&low, &high);
    }
  }
  for (FOURCC format : {Base::kTextInt, Base::kTextFloat}) {
    chunkel::DataRichSignal signal;
    signal.ReadTextFile(path.c_str(), format, 1);
  }
  chunkel::DataRichSignal signal;
  signal.ReadTapeFile(path.c_str(), 1);
  signal.ReadOldFile(path.c_str(), 1);
  signal.ReadRaw(path.c_str(), Base::kRawMotorola, 1);
  return 0;
}
