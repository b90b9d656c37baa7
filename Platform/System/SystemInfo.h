// What the programs tell about the system they run on.
#pragma once

#include <string>

namespace torvi::sys {

// The running system's kernel name and release ("Linux 6.1.0-18-amd64").
std::string SystemVersionText();

}  // namespace torvi::sys
