// torvi-register: what an installer does for the suite's registry.
//   applications <folder> [--replace]  the machine-wide "PathApplications" names the folder of the
//                                      programs (written only when missing; with --replace always,
//                                      a build that runs its own programs), and the analysis
//                                      programs installed there join the application list (the
//                                      machine-wide one, which a user's first start copies, and
//                                      the current user's), so the manager shows them at once.
//   recorder sound-card|board          which recorder and playback server the analysis programs
//                                      start ("AppRecorder", "AppListener").
//   audio-input|audio-output <device>  the ALSA device the sound-card programs record from or
//                                      play on ("AudioInputDevice", "AudioOutputDevice").
#include <cstdio>
#include <string>
#include <vector>

#include "Cp1252.h"
#include "Process.h"
#include "Registry.h"

namespace {

using torvi::sys::Registry;
using torvi::sys::RegistryHive;
using torvi::sys::RegistryKey;
using torvi::sys::RegistryValue;

int Usage() {
  std::fprintf(stderr,
               "usage: torvi-register applications <folder> [--replace]\n"
               "       torvi-register recorder sound-card|board\n"
               "       torvi-register audio-input <ALSA device>\n"
               "       torvi-register audio-output <ALSA device>\n");
  return 2;
}

const torvi::sys::RegistryPath& SuiteKey() {
  static const torvi::sys::RegistryPath key = torvi::sys::SplitKeyPath("Software\\Torvi\\Kalimo");
  return key;
}

int CannotWrite(RegistryHive hive) {
  std::fprintf(stderr, "torvi-register: cannot write %s\n", Registry::HiveFile(hive).c_str());
  return 1;
}

// Machine-wide string values, each written unless it already holds that text.
int SetMachineStrings(const std::vector<std::pair<std::string, std::string>>& values) {
  bool changed = false;
  const bool ok = Registry::Update(RegistryHive::Machine, [&](RegistryKey& root) {
    RegistryKey* suite = root.CreatePath(SuiteKey());
    if (!suite) return false;
    for (const auto& [name, text] : values) {
      const RegistryValue* there = suite->Value(name);
      if (there && there->type == torvi::sys::RegistryType::String && there->text == text) continue;
      suite->SetValue(name, RegistryValue::String(text));
      changed = true;
    }
    return changed;
  });
  return ok || !changed ? 0 : CannotWrite(RegistryHive::Machine);
}

// "[Timbrix.EXE][Timbrix]" entries "Application<n>" for the programs installed in the folder
// that the list lacks; entries already there keep their places.
bool AddToApplicationList(RegistryHive hive, const std::vector<std::string>& programs) {
  bool changed = false;
  const bool ok = Registry::Update(hive, [&](RegistryKey& root) {
    RegistryKey* suite = root.CreatePath(SuiteKey());
    if (!suite) return false;
    std::vector<std::string> listed;
    int count = 0;
    for (;; ++count) {
      const RegistryValue* entry = suite->Value("Application" + std::to_string(count));
      if (!entry || entry->type != torvi::sys::RegistryType::String || entry->text.empty()) break;
      listed.push_back(entry->text);
    }
    for (const std::string& program : programs) {
      const std::string exe = program + ".EXE";
      bool there = false;
      for (const std::string& entry : listed) {
        const std::size_t end = entry.find(']', 1);
        const std::string file = entry.size() > 1 && end != std::string::npos ? entry.substr(1, end - 1) : std::string();
        there = there || torvi::Cp1252CompareNoCase(file, exe) == 0;
      }
      if (there) continue;
      suite->SetValue("Application" + std::to_string(count++), RegistryValue::String("[" + exe + "][" + program + "]"));
      changed = true;
    }
    return changed;
  });
  return ok || !changed;
}

int RegisterApplications(std::string folder, bool replace) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  const torvi::sys::RegistryPath& key = SuiteKey();
  const bool ok = Registry::Update(RegistryHive::Machine, [&](RegistryKey& root) {
    RegistryKey* suite = root.CreatePath(key);
    if (!suite) return false;
    const RegistryValue* there = suite->Value("PathApplications");
    if (there && (!replace || there->text == folder)) return false;  // nothing to change
    suite->SetValue("PathApplications", RegistryValue::String(folder));
    return true;
  });
  RegistryValue value;
  if (!ok && !Registry::Query(RegistryHive::Machine, key, "PathApplications", value)) {
    return CannotWrite(RegistryHive::Machine);
  }
  std::vector<std::string> installed;
  for (const std::string& program : torvi::sys::AnalysisPrograms()) {
    if (!torvi::sys::ResolveProgram(folder + program).empty()) installed.push_back(program);
  }
  if (installed.empty()) return 0;
  if (!AddToApplicationList(RegistryHive::Machine, installed)) return CannotWrite(RegistryHive::Machine);
  if (!AddToApplicationList(RegistryHive::User, installed)) return CannotWrite(RegistryHive::User);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "applications") {
    const bool replace = args.size() == 3 && args[2] == "--replace";
    if (args.size() != 2 && !replace) return Usage();
    return RegisterApplications(args[1], replace);
  }
  if (args.size() == 2 && args[0] == "recorder") {
    if (args[1] == "sound-card") return SetMachineStrings({{"AppRecorder", "Tapiro.exe"}, {"AppListener", "Listra.exe"}});
    if (args[1] == "board") return SetMachineStrings({{"AppRecorder", "Capturo.exe"}, {"AppListener", "Audivo.exe"}});
    return Usage();
  }
  if (args.size() == 2 && !args[1].empty() && (args[0] == "audio-input" || args[0] == "audio-output")) {
    return SetMachineStrings({{args[0] == "audio-input" ? "AudioInputDevice" : "AudioOutputDevice", args[1]}});
  }
  return Usage();
}
