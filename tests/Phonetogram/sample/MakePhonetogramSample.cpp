// phonetogram-sample <folder>: writes into the folder "sample.kan", the voice range profile of a
// generated singer (G2 to G5) as the program saves it, and "glissando.txt", 60 s of that singer's
// sung glissandos as value batches for the stand-in recorder (TORVI_PEER_VALUES), one batch per
// 68 ms as the sound-card recorder posts them.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "DataExperiment.h"
#include "KalimoEnginePhonetogram.h"
#include "SungGlissando.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  DataExperiment profile;
  // Every semitone of the range, in its whole-Hz cell.
  for (int semitone = 19; semitone <= 55; ++semitone) {
    const float f = KalimoEnginePhonetogram::RoundToSemitone(32.703196f * std::pow(2.0f, static_cast<float>(semitone) / 12.0f));
    double soft = 0, loud = 0;
    torvi::test::SingerLevels(f, &soft, &loud);
    char key[16];
    std::snprintf(key, sizeof key, "f%d", static_cast<int>(f));
    profile.SetFormatted(key, "%f,%f", std::floor(soft), std::floor(loud));
  }
  profile.SetString("SUBJECT", "[SAMPLE][Singer][2][34][Sung glissandos][Generated][]");
  if (!profile.Save((folder + "/sample.kan").c_str())) {
    std::fprintf(stderr, "cannot write %s/sample.kan\n", folder.c_str());
    return 1;
  }
  std::ofstream script(folder + "/glissando.txt");
  script << "# F0 (Hz) intensity (dB) peak: a sung glissando, one batch per 68 ms\n";
  for (const torvi::test::SungBatch& b : torvi::test::SungGlissando(60, 68)) {
    char line[96];
    std::snprintf(line, sizeof line, "%.1f %.2f %.0f\n", b.f0, b.intensity, b.peak);
    script << line;
  }
  if (!script) {
    std::fprintf(stderr, "cannot write %s/glissando.txt\n", folder.c_str());
    return 1;
  }
  std::printf("%s/sample.kan\n%s/glissando.txt\n", folder.c_str(), folder.c_str());
  return 0;
}
