// A stand-in for an analysis program (not a deliverable) that reads its arguments as the suite's
// programs do: ParseCommandLine with the print switch "p" as its only switch word. It writes
// what it got to "$TORVI_HOME/got-<its file name>-<its process id>.txt", one line per argument
// ("switch:<word>" or "param:<text>"), the file appearing whole, and ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CommandLine.h"

int main(int argc, char** argv) {
  const char* home = std::getenv("TORVI_HOME");
  if (home == nullptr || argc < 1) return 2;
  const std::string self = argv[0];
  const std::string name = self.substr(self.find_last_of('/') + 1);
  const std::string path = std::string(home) + "/got-" + name + "-" + std::to_string(::getpid()) + ".txt";
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  {
    std::ofstream file(path + ".part");
    torvi::sys::ParseCommandLine(arguments, {"p"}, [&](const std::string& text, bool isSwitch, bool) {
      file << (isSwitch ? "switch:" : "param:") << text << "\n";
    });
    if (!file) return 1;
  }
  return std::rename((path + ".part").c_str(), path.c_str()) == 0 ? 0 : 1;
}
