// Makes an installation of the suite to look at the manager with: the applications folder is the
// folder of the built programs, where the built Timbrix (when it is there) and two stand-ins for
// analysis programs are registered as an installer registers them, and two recording sessions
// hold a patient each.
//   centrova-sample <TORVI_HOME>     then: TORVI_HOME=<TORVI_HOME> build/bin/Centrova
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"
#include "Registry.h"

namespace sys = torvi::sys;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: centrova-sample <TORVI_HOME>\n");
    return 2;
  }
  const std::string home = argv[1];
  ::mkdir(home.c_str(), 0700);
  ::setenv("TORVI_HOME", home.c_str(), 1);

  const std::string self = sys::ModulePath();
  const std::string bin = self.substr(0, self.find_last_of('/') + 1);
  const sys::RegistryPath suite{"Software", "Torvi", "Kalimo"};
  if (!sys::Registry::Set(sys::RegistryHive::Machine, suite, "PathApplications", sys::RegistryValue::String(bin))) {
    std::fprintf(stderr, "centrova-sample: cannot write the registry under %s\n", home.c_str());
    return 1;
  }

  LibRegistry registry("Kalimo");
  const char* programs[][2] = {
      {"Timbrix.EXE", "Timbrix"},
      {"torvi-program-egg.EXE", "EGG"},
      {"torvi-program-plain.EXE", "Plain helper"},
  };
  for (const auto& program : programs) {
    if (sys::ResolveProgram(program[0]).empty()) {
      std::printf("%s is not built here: not registered\n", program[0]);
      continue;
    }
    registry.AddApplication(program[0], program[1]);
  }

  const struct {
    const char *session, *name, *firstName;
    int sex, age;
    const char* comment;
  } sessions[] = {
      {"Monday", "Dupont", "Jean", 1, 54, "Dysphonia after surgery"},
      {"Tuesday", "Martin", "Claire", 2, 37, "Vocal nodules, follow-up"},
  };
  for (const auto& s : sessions) {
    // The session's key and its data folder, as the session dialog makes them.
    LibFilePath data;
    registry.GetSessionPath(s.session, nullptr, &data);
    LibPatientInfo patient(s.name, s.firstName, s.sex, s.age, "", s.comment, "");
    registry.SetSessionPatient(s.session, &patient);
  }
  registry.SetCurrentSession("Tuesday");
  std::printf("%d programs registered; sessions Monday and Tuesday (current)\n", registry.GetApplicationCount());
  std::printf("start: TORVI_HOME=%s %sCentrova\n", home.c_str(), bin.c_str());
  return 0;
}
