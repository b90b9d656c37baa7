// Files of the editor's tests: written by hand into the test's home, and the samples a signal
// read back holds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataSignalBase.h"
#include "TestHome.h"
#include "WsigFixtures.h"

namespace chunkel::test {

inline std::string PathOf(const std::string& name) { return torvi::test::Home() + "/" + name; }

// The bytes (or text) written to that file of the home; its path.
inline std::string Written(const std::string& name, const torvi::test::Bytes& bytes) {
  const std::string path = PathOf(name);
  EXPECT_TRUE(torvi::test::WriteFile(path, bytes));
  return path;
}
inline std::string Written(const std::string& name, const std::string& text) {
  return Written(name, torvi::test::Bytes(text.begin(), text.end()));
}

// 16-bit codes, little-endian, as the signal files store them.
inline torvi::test::Bytes Samples16(const std::vector<int>& values) {
  torvi::test::Bytes b;
  for (int v : values) torvi::test::PutU16(b, static_cast<std::uint32_t>(v));
  return b;
}

inline std::vector<short> SamplesOf(const short* s, DWORD count) {
  return s ? std::vector<short>(s, s + count) : std::vector<short>();
}
inline std::vector<short> SamplesOf(const DataSignalBase& signal) {
  return SamplesOf(signal.GetSamples(), signal.GetCount());
}

}  // namespace chunkel::test
