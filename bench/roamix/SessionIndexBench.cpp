// Indexing one session of 2000 documents of five programs (400 each, a patient line in each, ten
// patients), as the browser does for every session at its start: in documents per second. The
// whole opening, program table included, must stay well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CSession.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"
#include "Registry.h"
#include "TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace sys = torvi::sys;

constexpr const char* kKinds[] = {"k1a", "k2b", "k3c", "k4d", "k5e"};
constexpr int kPerProgram = 400;

// An installation with the five stand-ins and the session "Bench", made once.
class BenchHome {
 public:
  BenchHome() {
    const std::string self = sys::ModulePath();
    const std::string bin = self.substr(0, self.find_last_of('/') + 1);
    const std::string apps = home_.Path() + "/apps/";
    fs::create_directories(apps);
    sys::Registry::Set(sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"}, "PathApplications",
                       sys::RegistryValue::String(apps));
    registry_ = std::make_unique<LibRegistry>("Kalimo");
    for (const char* kind : kKinds) {
      const std::string program = std::string("torvi-roamix-bench-") + kind;
      fs::create_symlink(bin + program, apps + program);
      registry_->AddApplication((program + ".EXE").c_str(), kind);
      const std::string folder = home_.Path() + "/data/" + kind + "/";
      fs::create_directories(folder);
      LibFilePath path;
      path.SetFolder(folder.c_str());
      registry_->SetSessionPath("Bench", (program + ".EXE").c_str(), &path);
      for (int i = 0; i < kPerProgram; ++i) {
        LibPatientInfo patient(("NAME" + std::to_string(i % 10)).c_str(), "first", 1, 40, "", "a comment", "");
        std::ofstream out(folder + "doc" + std::to_string(i) + "." + kind);
        out << "TORVI Experiment File\nVERSION=1\nSUBJECT=" << patient.ToString() << "\nZONE=0.5\nF0=130.2\n";
      }
    }
  }

 private:
  torvi::test::ScopedTorviHome home_;
  std::unique_ptr<LibRegistry> registry_;
};

void BM_IndexSession(benchmark::State& state) {
  static BenchHome home;
  std::int64_t files = 0;
  for (auto _ : state) {
    roamix::CSession session("Bench");
    files = session.GetFileCount();
    benchmark::DoNotOptimize(files);
  }
  if (files != 5 * kPerProgram) state.SkipWithError("not every document was indexed");
  state.counters["documents/s"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IndexSession)->Unit(benchmark::kMillisecond);

}  // namespace
