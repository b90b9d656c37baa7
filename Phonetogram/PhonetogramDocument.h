// The values of a ".kan" document: one key "f<Hz>" per whole Hz from 1 to 1999 whose minimum and
// maximum level are both reached, holding "<minimum>,<maximum>" written as "%f" in the C locale.
#pragma once

#include <string>

namespace phonetogram {

inline constexpr int kFirstKeyFrequency = 1;
inline constexpr int kLastKeyFrequency = 1999;

// A value read whatever the user's locale: true only when both numbers parse, are finite and
// nothing but blanks surrounds them.
bool ParseLevels(const char* text, float* minimum, float* maximum);
// The value of a cell: "%f,%f" in the C locale.
std::string LevelsText(float minimum, float maximum);

}  // namespace phonetogram
