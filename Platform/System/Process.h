// Starting the suite's programs, and the running program's own name. A program is named in its
// Windows form ("Prosody.EXE"); its executable carries the name without extension ("Prosody").
// Programs start from one Windows-style command line, split by the Windows rules and handed to
// the executable directly: no shell ever sees it.
#pragma once

#include <string>
#include <vector>

namespace torvi::sys {

// "Prosody.EXE", "prosody.exe", "Prosody" -> "Prosody": the executable's file name (looked up
// without regard to case by ResolveProgram).
std::string ExecutableName(const std::string& windowsName);

// The suite's analysis programs, in the installer's order: what an installation puts in the
// manager's pane, and what the manager lists of its folder when none is registered.
const std::vector<std::string>& AnalysisPrograms();

// The folder of the installed programs. Until the configuration sets it, the running program's
// own folder (all programs are built into one folder).
std::string ApplicationsFolder();
// The running program's own folder (that of its executable), without a trailing '/'.
std::string ModuleFolder();
void SetApplicationsFolder(const std::string& folder);

// The executable a program stands for: a bare name ("Roamix.exe") in the applications folder
// only, never along a search path; a path ('/' or '\' separated) in its own folder. The file is
// matched without regard to case. Empty when there is none.
std::string ResolveProgram(const std::string& program);

// Starts a program with a Windows-style command line whose first argument names the program
// (the quoted full path, by the suite's habit). `program` may be empty: the command line's
// first argument is then the program. The new program runs on its own (it outlives this one) in
// `currentFolder` (when given), its standard streams on the null device. Answers 0, or the system
// error number: ENOENT when there is no such program, EACCES when it cannot be run. *pid (when
// given) receives its process id. `environment` ("NAME=value" each) is added to the environment
// the program inherits, a name given there replacing the inherited one.
int StartProgram(const std::string& program, const std::string& commandLine,
                 const std::string& currentFolder = {}, int* pid = nullptr,
                 const std::vector<std::string>& environment = {});
// Why StartProgram answered `error` for `program`, in words a user can act on: "\"Timbrix\" is not
// installed in /opt/torvi", "/opt/torvi/Timbrix may not be run (Permission denied)", or the
// system's text of the error.
std::string StartFailureReason(const std::string& program, int error);

// The running program's executable path, and its application name (the Qt application's name
// when set, otherwise the executable's file name).
std::string ModulePath();
std::string ApplicationName();
unsigned CurrentProcessId();
// Whether the process (a program started by StartProgram) still runs; false once it ended.
bool IsProcessRunning(int pid);

}  // namespace torvi::sys
