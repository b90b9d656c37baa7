// The running program's name, as the signal files record it as their writing software.
#pragma once

#include <string>

namespace torvi {

// The file name of the running executable, without its folder ("Timbrix").
std::string ProgramName();

}  // namespace torvi
