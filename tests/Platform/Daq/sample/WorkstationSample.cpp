// workstation-sample [folder]: writes realistic inputs of the acquisition workstation (speech and
// EGG of the same cycles, intensity, F0, airflows and pressures) as raw files into the folder
// (default: the configuration folder) and a "daq.ini" in the configuration folder wiring them to
// the simulated board, then prints the truth.
#include <cstdio>
#include <string>

#include "SuiteFolders.h"
#include "WorkstationInputs.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : torvi::sys::ConfigFolder();
  const std::string ini = torvi::sys::ConfigFolder() + "/daq.ini";
  const torvi::test::WorkstationInputs in = torvi::test::MakeWorkstationInputs();
  if (!torvi::test::WriteWorkstationSample(in, folder, ini)) {
    std::fprintf(stderr, "workstation-sample: cannot write into %s\n", folder.c_str());
    return 1;
  }
  const auto& v = in.voice;
  std::printf("inputs in %s, wiring in %s\n", folder.c_str(), ini.c_str());
  std::printf("phonation %.1f to %.1f ms, mean F0 %.2f Hz, jitter %.2f %%, shimmer %.2f %%, HNR %.1f dB\n",
              v.phonationStartMs, v.phonationEndMs, v.MeanF0(v.phonationStartMs + 50, v.phonationEndMs - 50),
              v.LocalJitterPercent(), v.LocalShimmerPercent(), v.HnrDb());
  for (const auto& a : in.aero) {
    std::printf("%s on input %d: %.3f of full scale %.1f during phonation, zero offset %.0f codes\n", a.file, a.channel,
                a.setValue, a.fullScale, a.offsetCode);
  }
  return 0;
}
