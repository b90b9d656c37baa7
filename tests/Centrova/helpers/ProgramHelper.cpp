// A stand-in for an installed analysis program (not a deliverable). Started, it notes the folder
// it runs in and what it was given in "$TORVI_HOME/started-<its file name>-<its process id>.txt":
// the folder on the first line, then each argument (its own path first) on a line of its own.
// The file appears whole (written aside, then renamed), and the program ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* home = std::getenv("TORVI_HOME");
  if (home == nullptr || argc < 1) return 2;
  const std::string self = argv[0];
  const std::string name = self.substr(self.find_last_of('/') + 1);
  const std::string path = std::string(home) + "/started-" + name + "-" + std::to_string(::getpid()) + ".txt";
  {
    std::ofstream file(path + ".part");
    std::error_code error;
    file << std::filesystem::current_path(error).string() << "\n";
    for (int i = 0; i < argc; ++i) file << argv[i] << "\n";
    if (!file) return 1;
  }
  return std::rename((path + ".part").c_str(), path.c_str()) == 0 ? 0 : 1;
}
