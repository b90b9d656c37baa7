// Converts frequency values between five scales and names the musical note nearest to a
// frequency, in letter or in solfège notation. Units: 1 Hz, 2 semitones above the C of
// octave 0 (32.70319566256 Hz), 3 those semitones times 25, 4 none (identity), 5 place along
// the cochlea in mm.
#pragma once

class cUnitConverter {
 public:
  // Valid when both units, taken as 16-bit values, lie in 1 to 5; notation 1 gives the
  // solfège names, any other value the letter names.
  cUnitConverter(int sourceUnit, int targetUnit, int notation);
  // Hz to Hz, without note names.
  cUnitConverter();
  ~cUnitConverter() = default;

  int IsNotValid() const { return valid_ ? 0 : 1; }

  // From the source unit to the target unit, through Hz.
  float Convert(float value);
  // From the target unit back to the source unit.
  float ConvertBack(float value);
  // The name of the nearest note with its octave ("A3", "La3"), or "." at or below half a
  // semitone above the C of octave 0. The text belongs to the converter and is overwritten
  // by the next call.
  const char* GetNoteName(float hz);

  float HzToSemitones(float hz);
  float SemitonesToHz(float semitones);
  float HzToScaledSemitones(float hz);
  float ScaledSemitonesToHz(float scaled);
  float HzToPlace(float hz);
  float PlaceToHz(float mm);

 private:
  float ToHz(short unit, float value);
  float FromHz(short unit, float hz);

  int valid_ = 1;
  short sourceUnit_ = 1;
  short targetUnit_ = 1;
  char noteName_[8] = {};
  // Stored in the Windows Latin-1 code page, as the labels are drawn.
  char noteNames_[12][5] = {};
};
