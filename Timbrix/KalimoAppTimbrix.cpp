// Timbrix, the voice quality profile program: opens a recording, derives F0 and intensity when
// the recording lacks them, measures the voice over an analysis zone and shows the signal,
// results and radar pages.
//   Timbrix [recording]                   shows the pages in a window
//   Timbrix /p recording [output.pdf]     prints the pages (to a PDF beside the recording unless named)
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "CWnd.h"
#include "DisplayManager.h"
#include "DisplayManagerView.h"
#include "GraphTemporal.h"
#include "PrinterJob.h"
#include "TimbrixPages.h"
#include "UiEventLoop.h"

namespace {

constexpr float kSelectionZoneSize = 1000;  // ms, the standard zone's width
constexpr int kMeanFFTwinsize = 1024;

using TimbrixView = DisplayManagerView;

bool IsSwitch(const char* arg, const char* word) {
  return (arg[0] == '/' || arg[0] == '-') && strcasecmp(arg + 1, word) == 0;
}

std::unique_ptr<DataSignal> ReadSpeech(const std::string& path) {
  auto speech = std::make_unique<DataSignal>();
  FOURCC type = 0;
  const int kind = DataSignal::FindSignalType(path.c_str(), &type);
  (void)kind;
  if (speech->ReadWSIGFile(path.c_str()) == 0) return speech;
  speech = std::make_unique<DataSignal>();
  if (speech->ReadWaveFile(path.c_str()) == 0) return speech;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  bool print = false;
  std::string path, pdf;
  for (int i = 1; i < argc; ++i) {
    if (IsSwitch(argv[i], "p"))
      print = true;
    else if (path.empty())
      path = argv[i];
    else
      pdf = argv[i];
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: Timbrix [/p] recording [output.pdf]\n");
    return 2;
  }

  std::unique_ptr<DataSignal> speech = ReadSpeech(path);
  if (!speech) {
    std::fprintf(stderr, "File Open: cannot read %s\n", path.c_str());
    return 1;
  }
  int result = 0;
  std::unique_ptr<DataSignal> f0(TimbrixMeasures::DeriveF0Signal(*speech, HighestF0OfRegister(-1), &result));
  if (!f0) {
    std::fprintf(stderr, "File Open: %s (%s)\n", "Unable to compute", "Fundamental frequency");
    return 1;
  }
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
  TimbrixMeasures measures;
  measures.SetSignals(speech.get(), f0.get(), intensity.get(), nullptr, nullptr);
  if (measures.AnalysePeriods() != 0) std::fprintf(stderr, "Fatal Error: Unable to use this signal\n");
  measures.ComputeCycleNoise();

  TimbrixView view;
  view.Create(nullptr, 1000, 720, ("Timbrix - " + path).c_str());
  view.manager = std::make_unique<DisplayManager>(&view, 3);
  GraphTemporal::CreateSharedTimeWindow();
  const float duration = speech->GetDuration();
  GraphTemporal::SetSharedTimeWindow(0, duration);
  auto pages = std::make_unique<TimbrixPages>(*view.manager);
  int periodCount = 0;
  const PitchPeriod* periods = measures.GetPeriods(&periodCount);
  pages->Build(speech.get(), f0.get(), intensity.get(), nullptr, periods, periodCount);

  // The standard zone, centred on the visible window.
  const float s = duration / 2 - kSelectionZoneSize / 2;
  pages->SetZone(s, kSelectionZoneSize);
  TimbrixResults results;
  measures.ComputeResults(s, kSelectionZoneSize, kMeanFFTwinsize, results);
  pages->Show(results);
  view.manager->SetCurrentPage(0);

  int code = 0;
  if (print) {
    if (pdf.empty()) pdf = path.substr(0, path.find_last_of('.')) + ".pdf";
    PrinterJob job;
    if (!job.StartPdf(pdf)) {
      std::fprintf(stderr, "Timbrix: cannot print to %s\n", pdf.c_str());
      code = 1;
    } else {
      CPrintInfo info;
      info.m_rectDraw = job.GetPageRect();
      view.manager->OnBeginPrinting(&info);
      const std::string text = "Recording: " + path;
      for (int page = 1; page <= view.manager->GetPageCount(); ++page) {
        if (page > 1) job.NewPage();
        info.m_nCurPage = static_cast<UINT>(page);
        view.manager->OnPrint("Voice quality profile", text.c_str(), speech->GetInfoName(), "Timbrix", job.GetDC(),
                              &info);
      }
      view.manager->OnEndPrinting(&info);
      job.End();
      std::printf("%s\n", pdf.c_str());
    }
  } else {
    view.ShowWindow(SW_SHOW);
    code = loop.Run([&] {
      const BOOL more = view.manager->OnIdle();
      view.UpdateWindow();
      return more != FALSE;
    });
  }
  pages.reset();
  view.manager.reset();
  GraphTemporal::FreeSharedTimeWindow();
  return code;
}
