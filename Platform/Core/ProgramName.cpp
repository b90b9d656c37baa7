/*
 * Gives the C library's short program name, without its directory part.
 */
#include "ProgramName.h"

#include <cerrno>

namespace torvi {

std::string ProgramName() { return program_invocation_short_name ? program_invocation_short_name : ""; }

}  // namespace torvi
