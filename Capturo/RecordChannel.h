// The board recorder's thirteen channels: one static row a channel, read and changed by the
// document, the view, the settings pages and the real-time feed. A row holds the channel's code,
// label, front-end options with the one selected, full scale and unit, whether it is recorded,
// its work file, its file extensions, its gauge and its sampling rate.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "WinTypes.h"

class Graph;
namespace torvi::io {
class File;
}

struct RecordChannel {
  static constexpr int kRows = 13;
  static constexpr int kMaxOptions = 8;
  // The rows with a fixed place in the table.
  enum Row { kWave = 0, kSecond = 1, kAux = 2, kIntensity = 3, kF0 = 4, kOralFlow = 5, kNasalFlow = 6,
             kLowPressure = 7, kHighPressure = 8, kExt1 = 9, kExt4 = 12 };

  FOURCC code = 0;
  std::string label;
  int selectedOption = -1;  // -1: no options
  std::vector<std::string> options;
  double fullScale = 1.0;
  std::string unit;
  int enabled = 0;
  std::shared_ptr<torvi::io::File> workFile;
  std::string workPath;
  std::string extension;
  std::string firstGenerationExtension;
  int reserved[3] = {};
  Graph* gauge = nullptr;  // the live display's gauge of the row, owned by the display
  unsigned int rate = 6250;

  // The option's number ("2", "0.5", "2000"): the full scale it selects; 0 outside the options.
  double OptionValue(int option) const;

  // The process's table.
  static std::array<RecordChannel, kRows>& Table();
  static RecordChannel& At(int row) { return Table()[static_cast<std::size_t>(row)]; }
  // The row of a code, -1 when none has it.
  static int FindRow(FOURCC code);
  // Every row as at start-up (labels before the string table's).
  static void ResetTable();
};
