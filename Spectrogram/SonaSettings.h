// The spectrogram's settings record: how the sonagram and the zone spectrum are computed (window,
// overlap, emphasis, LPC order) and shown (frequency zoom, grey or colour, shade count), with its
// profile keys described once, and the arithmetic its settings pages show.
#pragma once

#include "LibProfileRecord.h"

struct SonaSettings {
  float samplingRate = 25000;  // Hz; the wave's rate once pages are built
  int analysisChanged = 0;
  int displayChanged = 0;
  float windowMs = 8.0f;
  float overlapPercent = 75.0f;
  int emphasis = 1;
  int lpcOrder = 14;
  float zoomRatio = 1.0f;  // the graphs show 0 to (rate / 2) / zoom Hz
  int colorType = 0;       // 0 grey, 1 colour
  int colorCount = 12;
  int pageFlags = 1;       // the page-flag bits below
};

namespace sona {

// Page flags: which controls of the settings pages are shown.
constexpr int kShowOverlapAndShades = 1;
constexpr int kShowLpcOrder = 2;

// The profile's keys, by the group of controls that edits them (section "Settings").
inline constexpr LibProfileField<SonaSettings> kWindowFields[] = {
    ProfileReal("WinsizeMs", &SonaSettings::windowMs),
    ProfileNumber("Emphasis", &SonaSettings::emphasis, 0, 1),
};
inline constexpr LibProfileField<SonaSettings> kOverlapFields[] = {
    ProfileReal("PercentOverlap", &SonaSettings::overlapPercent, 0, 99),
};
inline constexpr LibProfileField<SonaSettings> kLpcFields[] = {
    ProfileNumber("OrderLPC", &SonaSettings::lpcOrder, 5, 30),
};
inline constexpr LibProfileField<SonaSettings> kZoomFields[] = {
    ProfileReal("ZoomRatio", &SonaSettings::zoomRatio),
};
// The sonagram's levels run from 0 to 63: 63 shades at most.
inline constexpr LibProfileField<SonaSettings> kShadeFields[] = {
    ProfileNumber("ColorType", &SonaSettings::colorType, 0, 1),
    ProfileNumber("ColorCount", &SonaSettings::colorCount, 8, 63),
};

// Every stored value from the profile (a missing one takes and writes its built-in value).
void ReadSonaSettings(LibRegistry& registry, SonaSettings& settings);

// The band windows, in ms.
constexpr float kWideBandMs = 8.0f;
constexpr float kNarrowBandMs = 32.0f;
constexpr float kAutomaticOverlap = 75.0f;
// Frame sizes the pages offer, as powers of two.
constexpr int kLowestPointsLog2 = 3;
constexpr int kHighestPointsLog2 = 16;
constexpr unsigned kMostPoints = 1u << kHighestPointsLog2;

// The frame size in samples of a window: the next power of two at or above ceil(ms / 1000 x rate)
// (a power of two stays; a millionth above one is float noise). 0 for a window or rate that is not positive; capped past 2^30.
unsigned Samples(float windowMs, float rate);
// Hz between two spectrum lines: rate / points (0 without points).
float Resolution(float rate, unsigned points);
// 0 wide bands (exactly 8 ms), 1 narrow bands (exactly 32 ms), 2 custom.
int BandChoice(float windowMs);
// 0 automatic (exactly 75 %), 1 custom.
int OverlapChoice(float overlapPercent);
// The three zoom frequencies: trunc(rate / 2), trunc(rate / 4), trunc(rate / 8).
int ZoomFrequency(float rate, int choice);
// 0, 1, 2 for a highest frequency equal to a zoom frequency, else 3 (custom).
int ZoomChoice(float rate, int highestHz);
// (rate / 2) / highest frequency; 1 for a highest frequency that is not positive.
float ZoomRatio(float rate, int highestHz);
// The highest frequency a zoom ratio shows: trunc((rate / 2) / ratio); rate / 2 for a ratio
// that is not positive.
int HighestFrequency(float rate, float zoomRatio);
// round(log2(points)), the position of the pages' spins.
int PointsLog2(unsigned points);

}  // namespace sona
