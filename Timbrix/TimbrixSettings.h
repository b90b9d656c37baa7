// The settings of the voice quality profile program, as the engine keeps them and as its three
// option pages (signal, statistics, radar) edit them: each page works on a copy of the page part
// and writes its own fields and its section's change flags back on OK or Apply. The engine
// rebuilds what the change flags name.
#pragma once

#include <string>

#include "LibProfileRecord.h"
#include "WinTypes.h"
#include "TextCopy.h"

enum { kTimbrixF0Rows = 7, kTimbrixIntRows = 6, kTimbrixOafRows = 4, kTimbrixNoiseRows = 5, kTimbrixRadarIndices = 13 };

// One index of the radar.
struct RadarIndexSetting {
  char name[40] = {};
  char unit[24] = {};
  double normality = 0;
  double maximum = 0;
  int display = 0;  // 0 hidden, 1 shown
};

// Everything the option pages edit, with the built-in values.
struct TimbrixPageSettings {
  float selectionZoneSize = 1000;  // ms
  int signalPageChanged = 0;
  int zoneSizeChanged = 0;
  int ticksChanged = 0;
  int displaySpeech = 1;
  int displayF0 = 1;
  int displayIntensity = 1;
  int displayOralAirflow = 1;
  int displayF0Ticks = 0;
  int displayAmplitudeTicks = 0;
  int resultsPageChanged = 0;
  int showDistribF0 = 1;
  int percentDistribF0 = 10;
  int showPlotsF0 = 1;
  int percentPlotsF0 = 10;
  int showStatF0 = 1;
  char f0RowTitles[kTimbrixF0Rows][80] = {};
  int showIndexF0[kTimbrixF0Rows] = {1, 1, 1, 1, 1, 1, 1};
  int showStatInt = 1;
  char intRowTitles[kTimbrixIntRows][80] = {};
  int showIndexInt[kTimbrixIntRows] = {1, 1, 1, 1, 1, 1};
  int showStatOAF = 1;
  char oafRowTitles[kTimbrixOafRows][80] = {};
  int showIndexOAF[kTimbrixOafRows] = {1, 1, 1, 1};
  int showStatNoise = 1;
  char noiseRowTitles[kTimbrixNoiseRows][80] = {};
  int showIndexNoise[kTimbrixNoiseRows] = {1, 1, 1, 1, 1};
  int showSpectrum = 1;
  int meanFFTwinsize = 1024;
  int radarChanged = 0;
  RadarIndexSetting radarIndices[kTimbrixRadarIndices];
};

// The engine's record: the page part, then what the pages never touch (the engine adds its
// stored channel scales here).
struct TimbrixSettings : TimbrixPageSettings {};

namespace timbrix {

// The program's string of that id, from its resource description.
std::string String(UINT id);

using torvi::CopyText;

// The four sections of the statistics tables.
enum class StatSection { F0, Intensity, Airflow, Noise };
int RowCount(StatSection section);
char (*RowTitles(TimbrixPageSettings& s, StatSection section))[80];
int* ShowIndex(TimbrixPageSettings& s, StatSection section);
// The profile key of the show-index flag of a row ("showindexf0%d" ...).
std::string ShowIndexKey(StatSection section, int row);
// The section's row titles from their strings.
void SetRowTitles(TimbrixPageSettings& s, StatSection section);

// The stored fields of the page part, with the range each page accepts; their built-in values
// are TimbrixPageSettings' own. The rows' show-index flags are keyed by ShowIndexKey.
using Field = LibProfileField<TimbrixPageSettings>;
inline constexpr Field kZoneSizeField = ProfileReal("SelectionZoneSize", &TimbrixPageSettings::selectionZoneSize, 20,
                                                    100000);
inline constexpr Field kSignalPageFields[] = {
    kZoneSizeField,
    ProfileNumber("DisplaySpeech", &TimbrixPageSettings::displaySpeech),
    ProfileNumber("DisplayF0", &TimbrixPageSettings::displayF0),
    ProfileNumber("DisplayIntensity", &TimbrixPageSettings::displayIntensity),
    ProfileNumber("DisplayOralAirflow", &TimbrixPageSettings::displayOralAirflow),
};
inline constexpr Field kPercentDistribField =
    ProfileNumber("PercentDistribF0", &TimbrixPageSettings::percentDistribF0, 1, 100);
inline constexpr Field kPercentPlotsField = ProfileNumber("PercentPlotsF0", &TimbrixPageSettings::percentPlotsF0, 1, 100);
inline constexpr Field kFftSizeField = ProfileNumber("MeanFFTwinsize", &TimbrixPageSettings::meanFFTwinsize, 128, 65536);
inline constexpr Field kStatPageFields[] = {
    ProfileNumber("ShowDistribF0", &TimbrixPageSettings::showDistribF0),
    kPercentDistribField,
    ProfileNumber("ShowPlotsF0", &TimbrixPageSettings::showPlotsF0),
    kPercentPlotsField,
    ProfileNumber("ShowStatF0", &TimbrixPageSettings::showStatF0),
    ProfileNumber("ShowStatInt", &TimbrixPageSettings::showStatInt),
    ProfileNumber("ShowStatOAF", &TimbrixPageSettings::showStatOAF),
    ProfileNumber("ShowStatNoise", &TimbrixPageSettings::showStatNoise),
    ProfileNumber("ShowSpectrum", &TimbrixPageSettings::showSpectrum),
    kFftSizeField,
};
// What only the engine reads: the ticks of the signal page.
inline constexpr Field kTickFields[] = {
    ProfileNumber("DisplayF0Ticks", &TimbrixPageSettings::displayF0Ticks),
    ProfileNumber("DisplayAmplitudeTicks", &TimbrixPageSettings::displayAmplitudeTicks),
};
// The rows' show-index flags of the sections (a missing flag: shown), from and into the profile.
void ReadShowIndexFlags(LibRegistry& registry, TimbrixPageSettings& s, StatSection section);
void WriteShowIndexFlags(LibRegistry& registry, TimbrixPageSettings& s, StatSection section);

// The built-in radar indices.
struct RadarIndexDefault {
  UINT nameId;
  const char* unit;       // CP1252
  const char* valueText;  // "normality maximum display"
};
const RadarIndexDefault& RadarDefault(int index);
// Reads a value text "normality maximum display"; false when it does not hold three numbers.
bool ParseIndexValue(const char* text, double* normality, double* maximum, int* display);
// The built-in values of index i, with the name given.
void SetBuiltInIndex(RadarIndexSetting& setting, int index, const char* name);

// The page part with the built-in values and the row titles and index names from the strings.
TimbrixPageSettings BuiltInSettings();

}  // namespace timbrix

class CDataExchange;

namespace timbrix {

// The option pages' exchange of a number edit within min .. max: a refused entry has shown the
// class library's message and leaves value as it was, so nothing out of range reaches the engine.
void ExchangeRangedInt(CDataExchange* pDX, int id, int& value, int min, int max);
// The same within a stored field's range.
void ExchangeRangedInt(CDataExchange* pDX, int id, int& value, const Field& field);

}  // namespace timbrix
