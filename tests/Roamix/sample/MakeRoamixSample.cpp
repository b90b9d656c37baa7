// Puts documents to browse on an installation made by centrova-sample: Timbrix documents of
// several patients in the sessions Monday and Tuesday, each in a Timbrix data folder of its
// session. Each document and its signals are made by the built timbrix-sample (beside this
// tool), then given the patient's "SUBJECT" line; one stays without, as an anonymous recording.
//   roamix-sample <TORVI_HOME>     then: TORVI_HOME=<TORVI_HOME> build/bin/Roamix
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DataExperiment.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"

extern char** environ;

namespace {

// Runs the tool with one argument and waits for it; true when it succeeded.
bool Run(const std::string& tool, const std::string& argument) {
  char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: roamix-sample <TORVI_HOME>\n");
    return 2;
  }
  const std::string home = argv[1];
  ::setenv("TORVI_HOME", home.c_str(), 1);
  const std::string self = torvi::sys::ModulePath();
  const std::string bin = self.substr(0, self.find_last_of('/') + 1);
  LibRegistry registry("Kalimo");
  bool registered = false;
  for (int i = 0; i < registry.GetApplicationCount(); ++i)
    registered = registered || torvi::sys::ExecutableName(registry.GetApplicationExe(i)) == "Timbrix";
  if (!registered) {
    std::fprintf(stderr, "roamix-sample: Timbrix is not registered under %s (run centrova-sample first)\n", home.c_str());
    return 1;
  }
  const struct {
    const char *session, *file, *name, *firstName;
    int sex, age;
    const char* comment;
  } documents[] = {
      {"Monday", "DUPJ0001", "Dupont", "Jean", 1, 54, "Dysphonia after surgery"},
      {"Monday", "DUPJ0002", "Dupont", "Jean", 1, 54, "Dysphonia, one month later"},
      {"Monday", "LEFE0001", "Lef\xe8vre", "\xc9lodie", 2, 29, "Teacher, hoarse voice"},
      {"Monday", "REC00001", nullptr, nullptr, 0, 0, nullptr},
      {"Tuesday", "MARC0001", "Martin", "Claire", 2, 37, "Vocal nodules, follow-up"},
      {"Tuesday", "BERP0001", "Bernard", "Paul", 1, 61, "Parkinson, speech rate"},
  };
  for (const auto& d : documents) {
    // A folder of its own per session, as a user sets it in the session dialog.
    LibFilePath defaults;
    registry.GetSessionPath(d.session, nullptr, &defaults);
    const std::string data = std::string(defaults.GetFolder()) + d.session + "/Timbrix/";
    std::error_code error;
    std::filesystem::create_directories(data, error);
    LibFilePath folder;
    folder.SetFolder(data.c_str());
    registry.SetSessionPath(d.session, "Timbrix.EXE", &folder);

    const std::string document = data + d.file + ".kta";
    if (!Run(bin + "timbrix-sample", document)) {
      std::fprintf(stderr, "roamix-sample: timbrix-sample could not write %s\n", document.c_str());
      return 1;
    }
    if (d.name != nullptr) {
      DataExperiment experiment;
      LibPatientInfo patient(d.name, d.firstName, d.sex, d.age, "sustained /a/", d.comment, "");
      if (!experiment.Load(document.c_str()) || !experiment.SetString("SUBJECT", patient.ToString()) ||
          !experiment.Save(document.c_str())) {
        std::fprintf(stderr, "roamix-sample: cannot add the patient to %s\n", document.c_str());
        return 1;
      }
    }
    std::printf("%s: %s\n", d.session, document.c_str());
  }
  std::printf("start: TORVI_HOME=%s %sRoamix\n", home.c_str(), bin.c_str());
  return 0;
}
