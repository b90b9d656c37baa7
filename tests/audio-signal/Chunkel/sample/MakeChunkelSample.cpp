// Writes one small file of each source format the editor converts, for trying its form by hand:
// a WAVE file, a WSIG file, raw 8-bit and 16-bit files, text files with and without their header
// line, a digital tape track and two old single-channel files.
//   chunkel-sample <folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "WsigFixtures.h"

namespace t = torvi::test;

namespace {

constexpr int kRate = 22050;
constexpr int kCount = kRate / 2;

// Half a second of a 220 Hz tone at a quarter of full scale.
int Tone(int i) { return static_cast<int>(8000.0 * std::sin(2.0 * M_PI * 220.0 * i / kRate)); }

bool Write(const std::string& folder, const std::string& name, const t::Bytes& bytes) {
  const bool ok = t::WriteFile(folder + "/" + name, bytes);
  if (!ok) std::fprintf(stderr, "chunkel-sample: cannot write %s/%s\n", folder.c_str(), name.c_str());
  return ok;
}

t::Bytes Text(bool header) {
  std::string text;
  if (header) text = "WAVE\ttone\tUNIT\t\tSAMPLINGRATE\t22050\tNSAMPLES\t" + std::to_string(kCount) + "\tDATAFORMAT\tinteger_data\r\n";
  for (int i = 0; i < kCount; ++i) text += std::to_string(Tone(i)) + "\r\n";
  return t::Bytes(text.begin(), text.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: chunkel-sample <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  std::vector<std::vector<std::int32_t>> frames(kCount);
  t::Bytes raw16, raw8, track, old;
  for (int i = 0; i < kCount; ++i) {
    const int v = Tone(i);
    frames[static_cast<std::size_t>(i)] = {v};
    t::PutU16(raw16, static_cast<std::uint32_t>(v));
    raw8.push_back(static_cast<std::uint8_t>(128 + v / 256));
    t::PutU16(track, static_cast<std::uint32_t>(v));
    t::PutU16(old, static_cast<std::uint32_t>(2047 + v / 16));
  }
  t::TapeHeaderFields tape;
  tape.rate = kRate;
  t::OldHeaderFields header;
  header.rate = 20;
  bool ok = true;
  ok &= Write(folder, "tone.wav", t::WaveFile(16, kRate, frames));
  ok &= Write(folder, "speech.wa1", t::GoldenWsig());
  ok &= Write(folder, "tone8.raw", raw8);
  ok &= Write(folder, "tone16.raw", raw16);
  ok &= Write(folder, "plain.txt", Text(false));
  ok &= Write(folder, "headed.txt", Text(true));
  ok &= Write(folder, "track.dt1", t::TapeTrackFile(tape, track));
  ok &= Write(folder, "a.p01", t::OldFile(header, old));
  ok &= Write(folder, "a.p02", t::OldFile(header, old));
  return ok ? 0 : 1;
}
