// A page rendered back from a PDF by pdftoppm, for the tests that look at what a print shows.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace torvi::test {

struct PpmImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // three bytes a pixel, row after row
  const unsigned char* Pixel(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// A binary PPM (P6, maximum 255) as pdftoppm writes it.
inline bool ReadPpm(const std::string& path, PpmImage& p) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> p.width >> p.height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255 || p.width <= 0 || p.height <= 0) return false;
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  return static_cast<bool>(in);
}

}  // namespace torvi::test
