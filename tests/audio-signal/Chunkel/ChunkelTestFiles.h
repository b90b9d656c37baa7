// Signal files of the editor's document and window tests, written into folders of the test's home.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "WsigFixtures.h"

namespace chunkel::test {

// A 16-bit mono WAVE file of `count` samples of a saw tooth repeating every 100.
inline torvi::test::Bytes MonoWave(std::uint32_t rate, int count) {
  std::vector<std::vector<std::int32_t>> frames(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) frames[static_cast<std::size_t>(i)] = {(i % 100) * 50 - 2500};
  return torvi::test::WaveFile(16, rate, frames);
}

// An old-format signal file of `count` codes from 2047 up, repeating every 50.
inline torvi::test::Bytes OldFile(int count) {
  torvi::test::Bytes data;
  for (int i = 0; i < count; ++i) torvi::test::PutU16(data, static_cast<std::uint32_t>(2047 + (i % 50)));
  return torvi::test::OldFile({}, data);
}

// An empty folder of that name in the test's home.
inline std::string Folder(const std::string& name) {
  const std::string folder = torvi::test::PathInHome(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The bytes written to that file of the folder; its path.
inline std::string Written(const std::string& folder, const std::string& name, const torvi::test::Bytes& bytes) {
  const std::string path = folder + "/" + name;
  EXPECT_TRUE(torvi::test::WriteFile(path, bytes));
  return path;
}

}  // namespace chunkel::test
