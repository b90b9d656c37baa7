#include "TimbrixSettings.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "DataExchange.h"
#include "DebugAssert.h"
#include "ResourceStrings.h"

namespace timbrix {

namespace {

// The program's own texts, used when its string table does not hold them (tests build the
// engine and pages without the program's executable).
const std::map<UINT, const char*>& BuiltInStrings() {
  static const std::map<UINT, const char*> strings = {
      {2020, "Signal page"}, {2021, "Statistics Page"}, {2022, "Radar page"},
      {2215, "Glottic leakage"}, {2220, "Normality"}, {2320, "Unit"}, {2341, "Mean spectrum"},
      {2342, "Spectral analysis size"}, {2343, "Points"}, {2350, "Index"},
      {2360, "absolute shimmer"}, {2361, "shimmer factor"}, {2365, "A.P.Q"},
      {2370, "jitter absolute"}, {2371, "jitter factor"}, {2372, "jitter ratio"}, {2375, "R.A.P."},
      {2410, "harmonic/noise ratio (HNR)"}, {2411, "normalized noise energy (NNE)"},
      {2412, "signal ratio"}, {2413, "signal ratio [f>1kHz]"}, {2580, "F0 found"},
      {2810, "Analysis"}, {3004, "Statistics"}, {3041, "Mean F0 "}, {3042, "Mean Intensity"},
      {3043, "Mean Oral Airflow"}, {3061, "Std.dev. F0"}, {3062, "Std.dev. intensity "},
      {3063, "Std.dev. oral airflow"}, {3071, "Coeff.var. F0"}, {3072, "Coeff.var. intensity"},
      {3073, "Coeff.var. oral airflow"}, {3130, "Maximum"}, {3161, "F0 distribution"},
      {3162, "F0 scatterplots"}, {3211, "Selection zone size"}, {3302, "Display"}, {3303, "Show"},
      {3310, "Show wave"}, {3312, "Show F0"}, {3313, "Show intensity"}, {3314, "Show oral airflow"},
      {3320, "Show spectrum"}, {3340, "Show F0 statistics"}, {3341, "Show Intensity statistics"},
      {3342, "Show oral airflow statistics"}, {3350, "Show noise statistics"},
      {3360, "Show distribution"}, {3361, "Show scatterplots"}, {3370, "Show index"},
      {3455, "% compared with mean"}, {4020, "Set as defaults"}, {4021, "Defaults"}, {4022, "Reset"},
      {2101, "Wave"}, {2102, "Fundamental frequency"}, {2103, "Intensity"}, {2104, "Oral airflow"},
      {2400, "Noise analysis"}, {2811, "Analysis zone"}, {3005, "F0 statistics"}, {3006, "Intensity statistics"},
      {3007, "Airflow statistics"}, {3015, "Noise statistics"}, {3180, "Radar diagram"}, {3205, "Zone"},
      {4301, "%s = %.3f"}, {4302, "%s = %.2f Hz [%s]"}, {4303, "%s = %.1f dB"}, {4304, "%s = %.3f dm3/s"},
      {4350, "CDEFGABC"}, {4520, "No selection available"}, {4522, "File Open"}, {4538, "Unable to compute"},
      {4933, "St&andard zone\tA"}, {4934, "Manual &selection zone\tS"}, {4940, "Switch to signal page\t1"},
      {4941, "Switch to results page\t2"}, {16019, "Unable to use this signal"}, {16020, "Fatal Error"},
      {17012, "Page radar\t3"},
      {16000, "Timbrix files (*.KTA)|*.KTA|UVO2 files (*.wa1;*.F0;*.int;*.oaf)|*.wa1;*.F0;*.int;*.oaf|UVO1 files "
               "(*.par;*.F0;*.int;*.dab)|*.par;*.F0;*.int;*.dab|Wave files (*.wav)|*.wav||"},
  };
  return strings;
}

constexpr UINT kF0Titles[kTimbrixF0Rows] = {3041, 3061, 3071, 2370, 2375, 2371, 2372};
constexpr UINT kIntTitles[kTimbrixIntRows] = {3042, 3062, 3072, 2360, 2365, 2361};
constexpr UINT kOafTitles[kTimbrixOafRows] = {2215, 3043, 3063, 3073};
constexpr UINT kNoiseTitles[kTimbrixNoiseRows] = {2410, 2411, 2412, 2413, 2580};

const RadarIndexDefault kRadarDefaults[kTimbrixRadarIndices] = {
    {2370, "Hz", "0.3 4.0 0"},        {2375, "-", "0.0030 0.0100 1"}, {2371, "%", "0.99 5 1"},
    {2372, "\xB0/oo", "8.0 15 1"},    {3071, "%", "1.5 4 1"},         {2360, "dB", "0.4 1.5 0"},
    {2365, "-", "0.1 0.3 1"},         {2361, "%", "0.99 5 1"},        {2412, "%", "70 0 1"},
    {2411, "dB", "-6 0 1"},           {2410, "dB", "7.4 -10.0 1"},    {2215, "cm3/s/dB", "4 8 1"},
    {3043, "dm3/s", "0.2 0.5 1"},
};

}  // namespace

std::string String(UINT id) {
  std::string text;
  if (torvi::ui::LoadResourceString(id, text)) return text;
  auto it = BuiltInStrings().find(id);
  ASSERT(it != BuiltInStrings().end());
  return it != BuiltInStrings().end() ? it->second : std::string();
}

void CopyText(char* field, std::size_t size, const char* text) {
  if (size == 0) return;
  std::size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n >= size) n = size - 1;
  if (n > 0) std::memcpy(field, text, n);
  field[n] = '\0';
}

int RowCount(StatSection section) {
  switch (section) {
    case StatSection::F0: return kTimbrixF0Rows;
    case StatSection::Intensity: return kTimbrixIntRows;
    case StatSection::Airflow: return kTimbrixOafRows;
    case StatSection::Noise: return kTimbrixNoiseRows;
  }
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
  static const char* const prefixes[] = {"showindexf0", "showindexint", "showindexoaf", "showindexnoise"};
  return prefixes[static_cast<int>(section)] + std::to_string(row);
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
  if (index < 0 || index >= kTimbrixRadarIndices) index = 0;
  return kRadarDefaults[index];
}

bool ParseIndexValue(const char* text, double* normality, double* maximum, int* display) {
  double n = 0, m = 0;
  int d = 0;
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
  int entered = value;
  DDX_Text(pDX, id, entered);
  DDV_MinMaxInt(pDX, entered, min, max);
  if (!pDX->Failed()) value = entered;
}

}  // namespace timbrix
