// A benchmark's own TORVI_HOME: exchange files, settings and registry go to a folder of the run,
// never to the user's, made at the first call and removed when the program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <stdlib.h>

namespace torvi::test {

inline void UseOwnBenchHome() {
  static const bool done = [] {
    static char folder[] = "/tmp/tvbenchXXXXXX";
    if (!::mkdtemp(folder)) return false;
    ::setenv("TORVI_HOME", folder, 1);
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(folder, error);
    });
    return true;
  }();
  (void)done;
}

}  // namespace torvi::test
