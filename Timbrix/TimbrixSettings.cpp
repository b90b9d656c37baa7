/*
 * Ties the four statistics sections to their row titles and show flags, builds the default
 * settings and passes range-checked numbers between dialog and settings. One StatSection value
 * picks a section's row count, title array and flag array, so loops over rows take their bound
 * from RowCount and their storage from the matching accessor. BuiltInSettings starts from the
 * member initialisers and adds the texts, which come from string ids.
 */
#include "TimbrixSettings.h"

#include <cstdio>
#include <cstring>

#include "DataExchange.h"
#include "DebugAssert.h"
#include "KalimoEngine.h"

namespace timbrix {

namespace {

// The position in each table is the row number, shared by titles, flags and profile keys, so
// reordering the ids would put titles on other rows' stored flags.
constexpr UINT kF0Titles[kTimbrixF0Rows] = {3041, 3061, 3071, 2370, 2375, 2371, 2372};
constexpr UINT kIntTitles[kTimbrixIntRows] = {3042, 3062, 3072, 2360, 2365, 2361};
constexpr UINT kOafTitles[kTimbrixOafRows] = {2215, 3043, 3063, 3073};
constexpr UINT kNoiseTitles[kTimbrixNoiseRows] = {2410, 2411, 2412, 2413, 2580};

// Each name id also stands in one of the title tables above, so an index and its table row draw on
// the same string. The maximum may lie below normality, as in "70 0 1", so neither order may be
// assumed.
const RadarIndexDefault kRadarDefaults[kTimbrixRadarIndices] = {
    {2370, "Hz", "0.3 4.0 0"},        {2375, "-", "0.0030 0.0100 1"}, {2371, "%", "0.99 5 1"},
    {2372, "\xB0/oo", "8.0 15 1"},    {3071, "%", "1.5 4 1"},         {2360, "dB", "0.4 1.5 0"},
    {2365, "-", "0.1 0.3 1"},         {2361, "%", "0.99 5 1"},        {2412, "%", "70 0 1"},
    {2411, "dB", "-6 0 1"},           {2410, "dB", "7.4 -10.0 1"},    {2215, "cm3/s/dB", "4 8 1"},
    {3043, "dm3/s", "0.2 0.5 1"},
};

}  // namespace

std::string String(UINT id) { return KalimoEngine::LoadText(static_cast<int>(id)); }

int RowCount(StatSection section) {
  switch (section) {
    case StatSection::F0: return kTimbrixF0Rows;
    case StatSection::Intensity: return kTimbrixIntRows;
    case StatSection::Airflow: return kTimbrixOafRows;
    case StatSection::Noise: return kTimbrixNoiseRows;
  }
  // A value outside the enum gives no rows, so loops never touch the null arrays the accessors
  // below return for it.
  return 0;
}

char (*RowTitles(TimbrixPageSettings& s, StatSection section))[80] {
  switch (section) {
    case StatSection::F0: return s.f0RowTitles;
    case StatSection::Intensity: return s.intRowTitles;
    case StatSection::Airflow: return s.oafRowTitles;
    case StatSection::Noise: return s.noiseRowTitles;
  }
  return nullptr;
}

int* ShowIndex(TimbrixPageSettings& s, StatSection section) {
  switch (section) {
    case StatSection::F0: return s.showIndexF0;
    case StatSection::Intensity: return s.showIndexInt;
    case StatSection::Airflow: return s.showIndexOAF;
    case StatSection::Noise: return s.showIndexNoise;
  }
  return nullptr;
}

std::string ShowIndexKey(StatSection section, int row) {
  // Indexed by the enum's numeric value, so the order must follow StatSection: Airflow is 2, and
  // its row 3 gives "showindexoaf3".
  static const char* const prefixes[] = {"showindexf0", "showindexint", "showindexoaf", "showindexnoise"};
  return prefixes[static_cast<int>(section)] + std::to_string(row);
}

void ReadShowIndexFlags(LibRegistry& registry, TimbrixPageSettings& s, StatSection section) {
  int* shown = ShowIndex(s, section);
  for (int i = 0; i < RowCount(section); ++i) shown[i] = registry.GetProfileInt(ShowIndexKey(section, i).c_str(), 1);
}

void WriteShowIndexFlags(LibRegistry& registry, TimbrixPageSettings& s, StatSection section) {
  const int* shown = ShowIndex(s, section);
  for (int i = 0; i < RowCount(section); ++i) registry.WriteProfileInt(ShowIndexKey(section, i).c_str(), shown[i]);
}

void SetRowTitles(TimbrixPageSettings& s, StatSection section) {
  const UINT* ids = section == StatSection::F0          ? kF0Titles
                    : section == StatSection::Intensity ? kIntTitles
                    : section == StatSection::Airflow   ? kOafTitles
                                                        : kNoiseTitles;
  char(*titles)[80] = RowTitles(s, section);
  for (int i = 0; i < RowCount(section); ++i) CopyText(titles[i], 80, String(ids[i]).c_str());
}

const RadarIndexDefault& RadarDefault(int index) {
  ASSERT(index >= 0 && index < kTimbrixRadarIndices);
  // If execution gets past the assertion, a bad index yields entry 0 instead of a read outside the
  // table.
  if (index < 0 || index >= kTimbrixRadarIndices) index = 0;
  return kRadarDefaults[index];
}

bool ParseIndexValue(const char* text, double* normality, double* maximum, int* display) {
  double n = 0, m = 0;
  int d = 0;
  // The locals keep the outputs untouched unless all three numbers convert: "1.5 4" gives 2 and
  // returns false, while text after the third number is ignored.
  if (text == nullptr || std::sscanf(text, "%lf %lf %d", &n, &m, &d) != 3) return false;
  *normality = n;
  *maximum = m;
  *display = d;
  return true;
}

void SetBuiltInIndex(RadarIndexSetting& setting, int index, const char* name) {
  const RadarIndexDefault& d = RadarDefault(index);
  CopyText(setting.name, name);
  CopyText(setting.unit, d.unit);
  ParseIndexValue(d.valueText, &setting.normality, &setting.maximum, &setting.display);
}

TimbrixPageSettings BuiltInSettings() {
  TimbrixPageSettings s;
  for (StatSection section : {StatSection::F0, StatSection::Intensity, StatSection::Airflow, StatSection::Noise})
    SetRowTitles(s, section);
  for (int i = 0; i < kTimbrixRadarIndices; ++i)
    SetBuiltInIndex(s.radarIndices[i], i, String(RadarDefault(i).nameId).c_str());
  return s;
}

}  // namespace timbrix

namespace timbrix {

void ExchangeRangedInt(CDataExchange* pDX, int id, int& value, int min, int max) {
  // Works on a copy, because DDX_Text may fill it with an entry that the range check then refuses.
  int entered = value;
  DDX_Text(pDX, id, entered);
  DDV_MinMaxInt(pDX, entered, min, max);
  if (!pDX->Failed()) value = entered;
}

void ExchangeRangedInt(CDataExchange* pDX, int id, int& value, const Field& field) {
  ExchangeRangedInt(pDX, id, value, field.min, field.max);
}

}  // namespace timbrix
