#include "Process.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Cp1252.h"
#include "FileLookup.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

std::mutex g_applicationsFolderMutex;
std::string g_applicationsFolder;

// A program file in the folder, its name compared without regard to case; empty when there is
// none or the match is not a regular file.
std::string FindProgramFile(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == "..") return {};
  const std::string found = FindFileNoCase(folder + "/" + name);
  struct stat st {};
  return !found.empty() && ::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? found : std::string();
}

// What the starting chain reports through its pipe: the new process's id, or a failure.
struct Report {
  char kind;  // 'P' process id, 'E' error number
  int value;
};

void WriteReport(int fd, char kind, int value) {
  const Report report{kind, value};
  [[maybe_unused]] const ssize_t written = ::write(fd, &report, sizeof report);
}

// This program's environment with the additions ("NAME=value"), each replacing a variable of its
// name; made before the fork, since the child may only make async-signal-safe calls.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& additions) {
  const auto nameOf = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
  std::vector<std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string variable(*entry);
    const bool replaced = std::any_of(additions.begin(), additions.end(),
                                      [&](const std::string& added) { return nameOf(added) == nameOf(variable); });
    if (!replaced) variables.push_back(variable);
  }
  for (const std::string& added : additions) {
    if (added.find('=') != std::string::npos) variables.push_back(added);
  }
  return variables;
}

}  // namespace

std::string ExecutableName(const std::string& windowsName) {
  std::string name = windowsName;
  const auto separator = name.find_last_of("/\\");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  if (name.size() > 4 && Cp1252CompareNoCase(name.substr(name.size() - 4), ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

const std::vector<std::string>& AnalysisPrograms() {
  static const std::vector<std::string> programs = {"Timbrix",     "Prosody", "Glottra",        "Spectrogram",
                                                    "Phonetogram", "Matcher", "Rhinomanometry", "Effigra",
                                                    "Sustora",     "Nasilo",  "Pulmeta",        "Bandolo"};
  return programs;
}

std::string ApplicationsFolder() {
  {
    std::lock_guard<std::mutex> guard(g_applicationsFolderMutex);
    if (!g_applicationsFolder.empty()) return g_applicationsFolder;
  }
  return ModuleFolder();
}

std::string ModuleFolder() {
  const std::string module = ModulePath();
  const auto slash = module.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : module.substr(0, slash);
}

void SetApplicationsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(g_applicationsFolderMutex);
  g_applicationsFolder = folder;
  while (g_applicationsFolder.size() > 1 && g_applicationsFolder.back() == '/') g_applicationsFolder.pop_back();
}

namespace {

// A program's name with '/' separators, and the folder it is looked up in: the applications
// folder for a bare name, else its own.
std::pair<std::string, std::string> PathAndFolder(const std::string& program) {
  std::string path = program;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  const auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? ApplicationsFolder()
                       : slash == 0                ? std::string("/")
                                                   : path.substr(0, slash);
  return {path, folder};
}

}  // namespace

std::string ResolveProgram(const std::string& program) {
  const auto [path, folder] = PathAndFolder(program);
  return FindProgramFile(folder, ExecutableName(path));
}

int StartProgram(const std::string& program, const std::string& commandLine, const std::string& currentFolder,
                 int* pid, const std::vector<std::string>& environment) {
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  const std::string named = program.empty() ? (arguments.empty() ? std::string() : arguments.front()) : program;
  const std::string executable = ResolveProgram(named);
  if (executable.empty()) {
    TraceFormat("StartProgram, no program \"%s\"\n", named.c_str());
    return ENOENT;
  }
  if (::access(executable.c_str(), X_OK) != 0) return errno;
  if (arguments.empty()) arguments.push_back(named);
  arguments.front() = executable;
  // Everything the child needs is made before fork: after it, only async-signal-safe calls.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = ChildEnvironment(environment);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const char* folder = currentFolder.empty() ? nullptr : currentFolder.c_str();

  // The program's standard streams lead nowhere: one started by a print run from a pipe would
  // otherwise hold the pipe open, and the command reading it would wait for as long as it lives.
  const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nowhere < 0) return errno;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(nowhere);
    return error;
  }
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int error = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::close(nowhere);
    return error;
  }
  if (middle == 0) {
    // The middle process leaves at once, so the program is nobody's child here and never stays
    // behind as a zombie of ours; its own session keeps it out of our terminal's signals.
    ::setsid();
    const pid_t started = ::fork();
    if (started != 0) {
      WriteReport(pipeFds[1], started < 0 ? 'E' : 'P', started < 0 ? errno : started);
      ::_exit(0);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // dup2 clears close-on-exec on the copies, so the three streams survive the exec (the null
    // device opened as one of them, the caller's having been closed, loses the flag by hand).
    for (int stream = 0; stream <= 2; ++stream) {
      if (stream == nowhere) {
        ::fcntl(stream, F_SETFD, 0);
      } else {
        ::dup2(nowhere, stream);
      }
    }
    if (folder && ::chdir(folder) != 0) {
      WriteReport(pipeFds[1], 'E', errno);
      ::_exit(127);
    }
    ::execve(argv[0], argv.data(), envp.data());
    WriteReport(pipeFds[1], 'E', errno);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ::close(nowhere);
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes when the program's exec succeeds (close-on-exec) or when it gives up.
  int error = 0;
  int startedPid = 0;
  Report report{};
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], &report, sizeof report);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof report)) break;
    if (report.kind == 'P') startedPid = report.value;
    if (report.kind == 'E') error = report.value;
  }
  ::close(pipeFds[0]);
  if (error == 0 && startedPid == 0) error = ECHILD;
  if (error != 0) {
    TraceFormat("StartProgram, cannot start %s (errno %d)\n", executable.c_str(), error);
    return error;
  }
  if (pid) *pid = startedPid;
  return 0;
}

std::string StartFailureReason(const std::string& program, int error) {
  const std::string executable = ResolveProgram(program);
  if (error == ENOENT && executable.empty()) {
    const auto [path, folder] = PathAndFolder(program);
    return "\"" + ExecutableName(path) + "\" is not installed in " + folder;
  }
  if (error == EACCES && !executable.empty()) return executable + " may not be run (" + std::strerror(error) + ")";
  return std::strerror(error);
}

std::string ModulePath() {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string ApplicationName() {
  if (QCoreApplication::instance()) {
    const std::string name = QCoreApplication::applicationName().toStdString();
    if (!name.empty()) return name;
  }
  const std::string module = ModulePath();
  return module.substr(module.find_last_of('/') + 1);
}

unsigned CurrentProcessId() { return static_cast<unsigned>(::getpid()); }

bool IsProcessRunning(int pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) return false;
  // A started program is nobody's child here; a dead one may linger unreaped as a zombie.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* file = std::fopen(path, "r");
  if (!file) return true;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  const char* close = read ? std::strrchr(line, ')') : nullptr;
  return !(close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X'));
}

}  // namespace torvi::sys
