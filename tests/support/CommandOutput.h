// Running the built programs and the system's tools from a test as a shell would, for the tests
// that look at what a real process printed or wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace torvi::test {

// What the command wrote on its standard output; empty when it could not be started.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Whether the shell finds the tool (pdftotext, pdfinfo...) on this machine.
inline bool CommandAvailable(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace torvi::test
