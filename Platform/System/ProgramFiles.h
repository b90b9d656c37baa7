// The suite stores and compares a program's file name in its Windows form ("Prosody.EXE" in
// registry values, session value names, the application list); the executable on disk carries
// the name without extension ("Prosody"). These functions are the one mapping between the two.
#pragma once

#include <string>
#include <string_view>

namespace torvi::sys {

// "Prosody.EXE" (the extension in any case) -> "Prosody"; a name without ".exe" stays as it is.
std::string ExecutableName(std::string_view programFile);
// "Prosody" -> "Prosody.EXE": the form the suite stores for a program.
std::string ProgramFileName(std::string_view executable);
// The executable in `folder` that a program file names, found whatever the case of the name;
// empty when the folder holds none.
std::string FindProgramExecutable(const std::string& folder, std::string_view programFile);
// The running program's executable file and its name.
std::string OwnExecutablePath();
std::string OwnExecutableName();

}  // namespace torvi::sys
