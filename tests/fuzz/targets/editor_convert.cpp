// The RIFF editor's converter on any bytes: the file read as every source format (raw as 8-bit
// and in both byte orders), each signal that reads converted to every target format, and each
// written file read back by the reader of that format. The first input byte picks the rate given
// to raw and text sources (0 among them: no rate, so no valid signal).
#include <string>

#include "DataWsig.h"
#include "FileIo.h"
#include "FuzzSupport.h"
#include "RiffConvert.h"
#include "UserMessage.h"

namespace {

constexpr int kSources[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int kTargets[] = {1, 2, 5, 6, 7, 8, 9};
constexpr int kRates[] = {0, 8000, 11025, 22050, 44100, 1, 200000, 16000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    torvi::SetUserMessagePresenter([](const torvi::UserMessage& m) { return torvi::DefaultUserMessageAnswer(m.style); });
    return true;
  }();
  (void)quiet;
  const int rate = size > 0 ? kRates[data[0] % (sizeof kRates / sizeof kRates[0])] : 0;
  const std::string& source = torvi::fuzz::WriteInputFile(data, size, ".sig");
  // Every save syncs its file to the disk: written in memory, where the sync costs nothing.
  const std::string out = torvi::fuzz::ScratchFolder() + "/converted";
  for (int from : kSources) {
    chunkel::RiffConvert reader;
    reader.SetSamplingRate(rate);
    if (reader.Read(source.c_str(), from) != chunkel::RiffConvert::kDone) continue;
    for (int to : kTargets) {
      chunkel::RiffConvert converter;
      converter.SetSamplingRate(rate);
      converter.SetSaveExtraInfo(to == 1 ? 1 : 0);
      if (converter.Convert(source.c_str(), from, out.c_str(), to) != chunkel::RiffConvert::kDone) continue;
      // A stereo source wrote one file a channel beside the name.
      for (const char* name : {"", "1", "2"}) {
        const std::string written = out + name;
        if (!torvi::io::Exists(written)) continue;
        chunkel::RiffConvert back;
        back.SetSamplingRate(rate);
        back.Read(written.c_str(), to);
        if (to == 6 || to == 7) back.Read(written.c_str(), to == 6 ? 7 : 6);
        torvi::io::Remove(written);
      }
    }
  }
  return 0;
}
