// The prosody program's results page, on its pages offscreen: the curves outside the pauses and
// the statistics of a zone over all of a 10-minute recording (600 000 one-millisecond points), in
// ms per zone change (they run on the user-interface thread after every move of the zone); and
// the whole analysis of 60 s of speech at 44.1 kHz, from opening the file to the results of a
// zone over all of it, in ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "CWnd.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "GraphSignal.h"
#include "GraphZone.h"
#include "KalimoEngineProsody.h"
#include "OffscreenApplication.h"
#include "SyntheticSpeech.h"
#include "TestHome.h"

namespace {

QApplication& App() { return torvi::test::OffscreenApplication("bench_prosody"); }

// The engine on a display of its own, as the program's view gives it one.
struct Program {
  CWnd view;
  std::unique_ptr<DisplayManager> manager;
  std::unique_ptr<KalimoEngineProsody> engine;
  Program() {
    App();
    view.Create(nullptr, 1024, 768);
    manager = std::make_unique<DisplayManager>(&view, 2);
    KalimoEngineProsody::SetF0RangeChooser([](PitchParams*, int*, int*) {});
    engine = std::make_unique<KalimoEngineProsody>();
    engine->Initialize(manager.get());
  }
  ~Program() {
    engine.reset();
    KalimoEngineProsody::SetF0RangeChooser(nullptr);
  }
  // Opens the recording and builds the pages: every channel derived, the statistics of the
  // automatic zone.
  bool Open(const std::string& path) {
    if (engine->OpenDocument(path.c_str(), 1) != 1) return false;
    engine->BuildPages();
    return engine->GetMelody() != nullptr && engine->GetPauses() != nullptr;
  }
  // The zone over the whole recording, as a selection made into the zone.
  bool ZoneOverAll() {
    Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
    registry->selectionOwner = engine->GetSpeechGraph();
    registry->selectionStart = 0;
    registry->selectionEnd = engine->GetSpeech()->GetDuration();
    const int made = engine->OnManualZone();
    Graph2D::ClearSelection();
    return made == 1;
  }
};

std::string WriteSpeech(const std::string& folder, double ms, std::uint32_t seed) {
  const std::string path = folder + "/speech.wa1";
  return torvi::test::SpeechSignal(torvi::test::MakeRunningSpeech(ms, seed))->WriteWSIGFile(path.c_str()) == 0 ? path
                                                                                                                 : "";
}

void BM_ResultsOfAZoneOverTenMinutes(benchmark::State& state) {
  torvi::test::ScopedTorviHome home;
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string path = WriteSpeech(folder, 600000, 61);
  {
    Program program;
    if (path.empty() || !program.Open(path) || !program.ZoneOverAll()) {
      state.SkipWithError("the recording could not be analysed");
    } else {
      for (auto _ : state) {
        program.engine->BuildProsogramCurves();
        program.engine->UpdateStatistics();
      }
      state.counters["points"] = program.engine->GetMelodyOutsidePauses()->GetCount();
    }
  }
  torvi::test::RemoveTree(folder);
}
BENCHMARK(BM_ResultsOfAZoneOverTenMinutes)->Unit(benchmark::kMillisecond);

void BM_WholeAnalysisOfOneMinute(benchmark::State& state) {
  torvi::test::ScopedTorviHome home;
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string path = WriteSpeech(folder, 60000, 60);
  {
    Program program;
    for (auto _ : state) {
      if (path.empty() || !program.Open(path) || !program.ZoneOverAll()) {
        state.SkipWithError("the recording could not be analysed");
        break;
      }
      program.engine->UpdateStatistics();
      state.PauseTiming();
      program.engine->CloseDocument();
      state.ResumeTiming();
    }
  }
  torvi::test::RemoveTree(folder);
}
BENCHMARK(BM_WholeAnalysisOfOneMinute)->Unit(benchmark::kMillisecond);

}  // namespace
