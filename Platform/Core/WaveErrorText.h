// The sound services' texts for their wave error codes, beside the system's error texts.
#pragma once

#include <string>

#include "WinTypes.h"

namespace torvi {

// The text for a wave error code of the output, or of the input when `input`; empty for a code it
// does not know.
std::string WaveErrorText(bool input, DWORD code);

}  // namespace torvi
