/*
 * Every conversion goes through Hz: ToHz undoes the source scale and FromHz applies the target
 * one, so ConvertBack is the same path with the two units swapped. A constructor call with a bad
 * unit leaves both units at 1, so Convert then returns its input and only IsNotValid tells the
 * caller. GetNoteName takes Hz whatever the units are, and reads the name table that only the
 * three-argument constructor fills.
 */
#include "DspUnitConv.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Trace.h"
#include "TextCopy.h"

namespace {

// The C of octave 0 of the note names.
constexpr double kLowestC = 32.70319566256;
// Reference frequency of the cochlear place scale (Hz) and its length factor (mm).
constexpr double kPlaceHz = 165.4;
constexpr double kPlaceMm = 16.7;

// Sol# with its terminator exactly fills a five-byte row of noteNames_, so a longer name needs a
// wider table. The # is not a hexadecimal digit, so it ends the \xE9 escape before it.
constexpr const char* kSolfegeNames[12] = {"Do",   "Do#", "R\xE9",  "R\xE9#", "Mi",  "Fa",
                                           "Fa#",  "Sol", "Sol#",   "La",     "Sib", "Si"};
constexpr const char* kLetterNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                          "F#", "G",  "G#", "A",  "A#", "B"};

bool IsUnit(short unit) { return unit >= 1 && unit <= 5; }

}  // namespace

cUnitConverter::cUnitConverter(int sourceUnit, int targetUnit, int notation) {
  const short source = static_cast<short>(sourceUnit);
  const short target = static_cast<short>(targetUnit);
  // The test sees the narrowed values, so 65538 counts as unit 2.
  if (!IsUnit(source) || !IsUnit(target)) {
    valid_ = 0;
    torvi::TraceText("cUnitConverter : bad parameters\n");
    return;
  }
  sourceUnit_ = source;
  targetUnit_ = target;
  const char* const* names = notation == 1 ? kSolfegeNames : kLetterNames;
  for (int i = 0; i < 12; ++i) {
    torvi::CopyText(noteNames_[i], names[i]);
  }
}

cUnitConverter::cUnitConverter() = default;

// Units 1 and 4 both fall to the default, so a value in unit 4 is treated as Hz when the other
// unit is a real scale.
float cUnitConverter::ToHz(short unit, float value) {
  switch (unit) {
    case 2: return SemitonesToHz(value);
    case 3: return ScaledSemitonesToHz(value);
    case 5: return PlaceToHz(value);
    default: return value;
  }
}

float cUnitConverter::FromHz(short unit, float hz) {
  switch (unit) {
    case 2: return HzToSemitones(hz);
    case 3: return HzToScaledSemitones(hz);
    case 5: return HzToPlace(hz);
    default: return hz;
  }
}

float cUnitConverter::Convert(float value) { return FromHz(targetUnit_, ToHz(sourceUnit_, value)); }

float cUnitConverter::ConvertBack(float value) {
  return FromHz(sourceUnit_, ToHz(targetUnit_, value));
}

float cUnitConverter::HzToSemitones(float hz) {
  // Clamped in double so that every frequency at or below the lowest C reads exactly 0.
  const double f = hz < kLowestC ? kLowestC : static_cast<double>(hz);
  // The ratio of logarithms is log2, twelve steps per octave: 440 Hz is 13.454 times the lowest C,
  // or 3.75 octaves, which gives 45.
  return static_cast<float>(12.0 * std::log10(f / kLowestC) / std::log10(2.0));
}

float cUnitConverter::SemitonesToHz(float semitones) {
  return static_cast<float>(std::pow(10.0, std::log10(2.0) * semitones / 12.0) * kLowestC);
}

float cUnitConverter::HzToScaledSemitones(float hz) {
  return static_cast<float>(25.0 * HzToSemitones(hz));
}

float cUnitConverter::ScaledSemitonesToHz(float scaled) {
  return SemitonesToHz(static_cast<float>(scaled / 25.0));
}

// The + 1 makes 0 Hz read 0 mm. A negative input is taken as 1 Hz, about 0.044 mm, which keeps the
// logarithm's argument positive.
float cUnitConverter::HzToPlace(float hz) {
  const double f = hz < 0.0f ? 1.0 : static_cast<double>(hz);
  return static_cast<float>(kPlaceMm * std::log10(f / kPlaceHz + 1.0));
}

float cUnitConverter::PlaceToHz(float mm) {
  return static_cast<float>((std::pow(10.0, mm / kPlaceMm) - 1.0) * kPlaceHz);
}

const char* cUnitConverter::GetNoteName(float hz) {
  const float x = HzToSemitones(hz);
  // Octaves beyond three digits cannot come from a finite frequency; with the non-finite
  // values (and NaN, which fails every comparison) they give "." rather than an overrun.
  if (!(x > 0.5f) || !std::isfinite(x) || x >= 12.0f * 1000.0f) {
    std::snprintf(noteName_, sizeof noteName_, ".");
    return noteName_;
  }
  short octave = static_cast<short>(x / 12.0f);
  // Adding 0.5 before the truncation rounds to the nearest semitone, which can reach 12: x = 11.7
  // gives octave 0 and note 12, carried below to note 0 of octave 1. For 440 Hz, 45.5 - 36
  // truncates to 9, so the name is A3.
  short note = static_cast<short>(static_cast<double>(x) + 0.5 - 12.0 * octave);
  if (note >= 12) {
    note = static_cast<short>(note - 12);
    octave = static_cast<short>(octave + 1);
  }
  // Sol#999 and its terminator take all eight bytes of noteName_.
  std::snprintf(noteName_, sizeof noteName_, "%s%d", noteNames_[note], octave);
  return noteName_;
}
