// torvi-register applications <folder> [--replace]: what an installer does for the suite's
// registry: the machine-wide "PathApplications" names the folder of the programs, written only
// when missing; with --replace always (a build that runs its own programs).
#include <cstdio>
#include <string>

#include "Registry.h"

int main(int argc, char** argv) {
  const bool replace = argc == 4 && std::string(argv[3]) == "--replace";
  if ((argc != 3 && !replace) || std::string(argv[1]) != "applications") {
    std::fprintf(stderr, "usage: torvi-register applications <folder> [--replace]\n");
    return 2;
  }
  std::string folder = argv[2];
  if (folder.empty() || folder.back() != '/') folder += '/';
  using torvi::sys::Registry;
  const torvi::sys::RegistryPath key = torvi::sys::SplitKeyPath("Software\\Torvi\\Kalimo");
  const bool ok = Registry::Update(torvi::sys::RegistryHive::Machine, [&](torvi::sys::RegistryKey& root) {
    torvi::sys::RegistryKey* suite = root.CreatePath(key);
    if (!suite) return false;
    const torvi::sys::RegistryValue* there = suite->Value("PathApplications");
    if (there && (!replace || there->text == folder)) return false;  // nothing to change
    suite->SetValue("PathApplications", torvi::sys::RegistryValue::String(folder));
    return true;
  });
  torvi::sys::RegistryValue value;
  if (!ok && !Registry::Query(torvi::sys::RegistryHive::Machine, key, "PathApplications", value)) {
    std::fprintf(stderr, "torvi-register: cannot write %s\n", Registry::HiveFile(torvi::sys::RegistryHive::Machine).c_str());
    return 1;
  }
  return 0;
}
