// Signal files as the RIFF editor opens them: the silent format probe, the reader the format code
// picks, and each of the non-RIFF readers taken on its own (raw, text, tape track, old file).
#include "DataRichSignal.h"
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
