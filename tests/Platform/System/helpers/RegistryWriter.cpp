// torvi-regwriter <prefix> <count>: writes the values <prefix>0 ... into one key of the per-user
// hive, one change at a time, as a program does; the multi-process test runs two at once.
#include <cstdlib>
#include <string>

#include "Registry.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string prefix = argv[1];
  const int count = std::atoi(argv[2]);
  const torvi::sys::RegistryPath key{"Software", "Torvi", "Race"};
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    if (!torvi::sys::Registry::Set(torvi::sys::RegistryHive::User, key, prefix + std::to_string(i),
                                   torvi::sys::RegistryValue::Dword(static_cast<unsigned>(i)))) {
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
