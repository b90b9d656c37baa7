/*
 * Holds the process-wide channel table and the look-ups on it. The table is built from fixed rows
 * on first use, shared by reference and put back to those rows by ResetTable.
 */
#include "RecordChannel.h"

#include <cstdlib>

namespace {

// The code needs four characters, hence the padding in "f0  ". A row without options gets
// selection -1 whatever is passed.
RecordChannel Row(const char* code, const char* label, std::vector<std::string> options, int selected, double fullScale,
                  const char* unit, const char* extension, const char* firstGeneration, unsigned rate) {
  RecordChannel row;
  row.code = MakeFourCC(code[0], code[1], code[2], code[3]);
  row.label = label;
  row.options = std::move(options);
  row.selectedOption = row.options.empty() ? -1 : selected;
  row.fullScale = fullScale;
  row.unit = unit;
  row.extension = extension;
  row.firstGenerationExtension = firstGeneration;
  row.rate = rate;
  return row;
}

// The order must match the Row enum, which indexes this table. Where options are numbers,
// fullScale repeats the selected one: option 1 of "f0  " is "250", so 250.0.
std::array<RecordChannel, RecordChannel::kRows> InitialTable() {
  return {
      Row("wave", "Wave Channel 1", {}, -1, 1.0, "", "wa1", "par", 25000),
      Row("wav2", "Wave Channel 2", {}, -1, 1.0, "", "wa2", "pa2", 25000),
      Row("aux ", "Auxiliary", {}, -1, 1.0, "", "aux", "aux", 6250),
      Row("int ", "Intensity", {"Linear", "A curve"}, 0, 110.0, "dB", "int", "int", 12500),
      Row("f0  ", "Fundamental frequency", {"125", "250", "500", "1000", "2000"}, 1, 250.0, "Hz", "f0", "f0", 6250),
      Row("oaf ", "Oral airflow", {"2", "10"}, 0, 2.0, "dm3/s", "oaf", "dab", 6250),
      Row("naf ", "Nasal airflow", {"0.5", "3.0"}, 0, 0.5, "dm3/s", "naf", "dan", 6250),
      Row("iop ", "Low Pressure", {"20", "100"}, 0, 20.0, "hPa", "pr1", "pio", 6250),
      Row("sgp ", "High Pressure", {"40", "200"}, 0, 40.0, "hPa", "pr2", "psg", 6250),
      Row("ext1", "EXT 1", {}, -1, 1.0, "", "ex1", "", 6250),
      Row("ext2", "EXT 2", {}, -1, 1.0, "", "ex2", "", 6250),
      Row("ext3", "EXT 3", {}, -1, 1.0, "", "ex3", "", 6250),
      Row("ext4", "EXT 4", {}, -1, 1.0, "", "ex4", "", 6250),
  };
}

}  // namespace

double RecordChannel::OptionValue(int option) const {
  if (option < 0 || option >= static_cast<int>(options.size())) return 0.0;
  // Text that is not a number, such as "Linear", gives 0.
  return std::strtod(options[static_cast<std::size_t>(option)].c_str(), nullptr);
}

std::array<RecordChannel, RecordChannel::kRows>& RecordChannel::Table() {
  static std::array<RecordChannel, kRows> table = InitialTable();
  return table;
}

int RecordChannel::FindRow(FOURCC code) {
  for (int row = 0; row < kRows; ++row) {
    if (At(row).code == code) return row;
  }
  return -1;
}

// Assigns into the same array, so references to rows stay valid, but enabled, workFile, workPath
// and gauge are cleared as well.
void RecordChannel::ResetTable() { Table() = InitialTable(); }
