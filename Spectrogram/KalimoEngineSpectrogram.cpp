/*
 * Runs a three-page view of one recording: the wave above a sonagram, above the spectrum of a
 * zone, and above a table of noise measures. The sonagram is computed by a thread that OnIdle
 * starts after a delay and whose result OnEndOfThread takes; a view change or a new analysis
 * setting drops it and stamps the delay again. Moving the zone cursor marks the other two pages,
 * which OnIdle computes when they are shown. The option pages write into settings_ and raise
 * change flags that OnOptionsApply acts on. The thread must stop before the wave or the graphs go.
 */
#include "KalimoEngineSpectrogram.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "CCmdUI.h"
#include "CMenu.h"
#include "CPrintInfo.h"
#include "CPropertyPage.h"
#include "CWaitCursor.h"
#include "ClipboardPicture.h"
#include "DataCurve.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "DlgPageSonaAcoustic.h"
#include "DlgPageSonaDisplay.h"
#include "DspHnr.h"
#include "DspLpcSpectrum.h"
#include "DspSampleCopy.h"
#include "DspSigfft.h"
#include "DspSona.h"
#include "GraphArray.h"
#include "GraphCurveMeasure.h"
#include "GraphSignal.h"
#include "GraphSonaMeasure.h"
#include "GraphTemporal.h"
#include "GraphZone.h"
#include "KalimoDlgPropertySheet.h"
#include "MathSonaThread.h"

using namespace torvi::engine;

namespace {

constexpr FOURCC kWave = FourCC("wave");
constexpr int kWaveCaption = 2101;
constexpr int kSonaCaption = 2116;
constexpr int kFftCaption = 16010;
constexpr int kHnrCaption = 2410;
// Shown in the table's first cell when the recording ends too soon after the zone's start;
// kNoResult is shown when no F0 was found.
constexpr int kTooSmall = 3230;
constexpr int kNoResult = 3002;
// The table's measure columns, row 0.
constexpr const char* kHnrHeaders[] = {"F0", "sr", "NNE", "HNR", "sr hf", "NNE hf", "HNR hf"};
// Limits in Hz handed to ComputeHnr for the F0.
constexpr float kF0LowHz = 50;
constexpr float kF0HighHz = 500;
constexpr short kHammingWindow = 1;
constexpr COLORREF kLpcColour = RGB(0, 0, 127);

// The lookup goes by the pointer's value, so it can be asked about a graph that has already been
// deleted; a null or deleted one counts as no graph.
template <typename T>
bool IsLive(T* graph) {
  return graph != nullptr && Graph::IsRegistered(graph);
}

// The samples from `from` as the spectra read them: (code - zero) x 16 for 12-bit offset data,
// code - zero otherwise.
std::vector<short> ScaledSamples(const DataSignal& signal, unsigned from, unsigned count) {
  // The caller must have checked that the signal has data and that from + count lies within it.
  // With a zero of 2048, code 4095 gives 2047 x 16 = 32752, which still fits a short.
  std::vector<short> out(count);
  const short* data = signal.GetData();
  const int zero = signal.GetZero();
  torvi::dsp::CopyScaledSamples(data + from, static_cast<int>(count), zero, zero > 2000 ? 16 : 1, out.data());
  return out;
}

float ClampFinite(float value, float low, float high, float otherwise) {
  // Tested first because a NaN would pass through std::clamp unchanged. An infinite value also
  // takes the fallback, not the nearer limit.
  if (!std::isfinite(value)) return otherwise;
  return std::clamp(value, low, high);
}

std::string WithDecimalCommas(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineSpectrogram(); }

std::vector<KeyEntry> KalimoEngineSpectrogram::KeyEntries() {
  std::vector<KeyEntry> keys = {
      {'1', false, kCmdPage1},       {kVkNumpad0 + 1, false, kCmdPage1}, {'2', false, kCmdPage2},
      {kVkNumpad0 + 2, false, kCmdPage2}, {'3', false, kCmdPage3},       {kVkNumpad0 + 3, false, kCmdPage3},
      {'Z', false, kCmdZoneCursor},  {'M', false, kCmdMeasures},         {'O', false, kCmdOptions},
      {'P', false, kCmdPlayback},    {'R', false, kCmdRecord},
  };
  const std::vector<KeyEntry>& view = ViewKeys();
  keys.insert(keys.end(), view.begin(), view.end());
  return keys;
}

KalimoEngineSpectrogram::KalimoEngineSpectrogram() : KalimoEngine("Kalimo", 1) {
  AddChannel(kWave, ChannelDeclaration::kRequired);
  SetDocType("KRY", Text(16000).c_str());
  SetProgramKeyTable(kAnalysisKeyTable, KeyEntries());
  SetKeyTable(kAnalysisKeyTable);
  LoadSettings();
}

KalimoEngineSpectrogram::~KalimoEngineSpectrogram() {
  // The pages hold a pointer to settings_, so they are deleted while the engine is still whole.
  DeleteSheetPages();
  ReleaseAnalysis();
}

// ---- settings ----

void KalimoEngineSpectrogram::ClampSettings(SonaSettings& s) {
  const SonaSettings defaults;
  // A rate of 0 or less would make the limits below infinite or negative.
  const float rate = s.samplingRate > 0 ? s.samplingRate : defaults.samplingRate;
  // The frame of the window stays between 8 and 65536 points at the current rate.
  const float lowest = 8 * 1000.0f / rate;
  // At 22050 Hz the limits are 8 x 1000 / 22050 = 0.36 ms and 65536 x 1000 / 22050 = 2972.15 ms.
  const float highest = static_cast<float>(sona::kMostPoints) * 1000.0f / rate;
  // The default is clamped as well, since at an unusual rate it can itself lie outside the limits.
  s.windowMs = ClampFinite(s.windowMs, lowest, highest, std::clamp(defaults.windowMs, lowest, highest));
  // At 100 percent the hop in StartSonaThread would be 0 and the frames would not advance.
  s.overlapPercent = ClampFinite(s.overlapPercent, 0, 99, defaults.overlapPercent);
  // The frequency scales are divided by this ratio, so it has to be positive; otherwise it becomes
  // 1, the whole band.
  if (!std::isfinite(s.zoomRatio) || !(s.zoomRatio > 0)) s.zoomRatio = 1;
  s.colorCount = std::clamp(s.colorCount, 8, 63);
  s.lpcOrder = std::clamp(s.lpcOrder, 5, 30);
  s.emphasis = std::clamp(s.emphasis, 0, 1);
  s.colorType = std::clamp(s.colorType, 0, 1);
}

void KalimoEngineSpectrogram::LoadSettings() {
  // The clamp comes after the read, so an odd value in the registry is brought into range before
  // it is used.
  if (LibRegistry* registry = GetRegistry()) sona::ReadSonaSettings(*registry, settings_);
  settings_.pageFlags = sona::kShowOverlapAndShades;
  ClampSettings(settings_);
  GetChannelScale(kWave, &waveScale_);
}

// ---- pages ----

void KalimoEngineSpectrogram::Initialize(DisplayManager* dm) {
  KalimoEngine::Initialize(dm);
  if (dm == nullptr) return;
  SetPage(0, "", 2, 1, TRUE, dm);
  // Pages 0, 1 and 2 are the sonagram, the spectrum and the table, with the wave in row 0 of each.
  // The rest of the class uses these numbers directly.
  AddPage("", 2, 1, TRUE, dm);
  AddPage("", 2, 1, TRUE, dm);
  const std::string wave = Text(kWaveCaption);
  // The caption goes through %s so that a percent sign in it is not read as a format.
  for (int page = 0; page < 3; ++page) dm->SetRowLabel(page, 0, "%s", wave.c_str());
  dm->SetRowLabel(0, 1, "%s", Text(kSonaCaption).c_str());
  dm->SetRowLabel(1, 1, "%s", Text(kFftCaption).c_str());
  dm->SetRowLabel(2, 1, "%s", Text(kHnrCaption).c_str());
  // The rate in use until BuildPages or LoadDocument takes the wave's own.
  settings_.samplingRate = 22050;
}

int KalimoEngineSpectrogram::DetachDisplayManager(DisplayManager* dm) {
  // The graphs are drawn in this manager's window: they go with it.
  if (dm != nullptr && dm == GetDisplayManager()) {
    // The release comes before the base call, because ReleaseGraphs still asks GetDisplayManager
    // for the manager in order to clear the graphs' places.
    StopSonaThread();
    DeleteZone();
    ReleaseGraphs();
    result_.reset();
  }
  return KalimoEngine::DetachDisplayManager(dm);
}

GraphSignal* KalimoEngineSpectrogram::GetWaveGraph(int page) const {
  return page >= 0 && page < 3 && IsLive(waveGraphs_[page]) ? waveGraphs_[page] : nullptr;
}
GraphSonaMeasure* KalimoEngineSpectrogram::GetSonaGraph() const { return IsLive(sona_) ? sona_ : nullptr; }
GraphCurveMeasure* KalimoEngineSpectrogram::GetSpectrumGraph() const {
  return IsLive(spectrum_) ? spectrum_ : nullptr;
}
GraphArray* KalimoEngineSpectrogram::GetHnrTable() const { return IsLive(hnrTable_) ? hnrTable_ : nullptr; }

void KalimoEngineSpectrogram::BuildPages() {
  // Can run again on the same document: the wave graphs are replaced, while a live table and a
  // live sonagram graph are kept.
  float shared0 = 0, shared1 = 0;
  const bool sharedWindow = GraphTemporal::GetSharedTimeWindow(shared0, shared1) != FALSE;
  GetChannelScale(kWave, &waveScale_);
  const RowScale scale{kWave, "", &waveScale_, ScalePolicy::kGraphDefault};
  if (wave_ != nullptr) {
    constexpr float kFractions[3] = {0.25f, 0.25f, 0};
    for (int page = 0; page < 3; ++page) {
      // The new oscillogram is placed before the old one goes: markers live while a graph does.
      GraphSignal* old = GetWaveGraph(page);
      waveGraphs_[page] = new GraphSignal(wave_, FALSE);
      SetSignalRow(page, 0, waveGraphs_[page], wave_, kFractions[page], scale);
      delete old;
    }
  }
  // Row 0 takes the headers and row 1 the values, with the measured interval in column 0. The
  // table is made without a wave too.
  if (GetHnrTable() == nullptr) {
    hnrTable_ = new GraphArray(2, 8);
    for (int column = 1; column <= 7; ++column) hnrTable_->SetCell(0, column, "%s", kHnrHeaders[column - 1]);
    hnrTable_->SetCell(1, 0, "[,] ms");
    SetRowGraph(2, 1, hnrTable_, nullptr, 0);
  }
  if (wave_ != nullptr && GetSonaGraph() == nullptr) {
    sona_ = new GraphSonaMeasure(nullptr, 0, -1);
    // The limits cover the whole recording up to half its rate; the scales set further down choose
    // the part shown.
    sona_->SetHorizontalLimits(0, wave_->GetDuration());
    sona_->SetVerticalLimits(0, static_cast<float>(wave_->GetSamplingRate()) / 2);
    SetRowGraph(0, 1, sona_, nullptr, 0);
  }
  if (wave_ != nullptr) {
    CWaitCursor wait;
    if (sharedWindow) {
      // Used without a check, as the block above has just made the graph if it was not live.
      sona_->SetHorizontalScale("ms", shared0, shared1);
      for (GraphSignal* graph : waveGraphs_) graph->SetTimeWindow(shared0, shared1);
    } else {
      sona_->SetHorizontalScale("ms", 0, wave_->GetDuration());
    }
    // The rate has to be in place before the clamp, whose window limits depend on it.
    settings_.samplingRate = static_cast<float>(wave_->GetSamplingRate());
    ClampSettings(settings_);
    ApplyFrequencyScale();
    float t0 = 0, t1 = 0;
    GetVisibleWindow(t0, t1);
    // CreateZoneCursor removes a zone that exists, hence the test.
    if (GetZone() == nullptr) CreateZoneCursor(-1);
    if (IsUnattended()) {
      // A print needs the complete sonagram on paper: it is computed here, and waited for.
      ComputeSonaAndWait(t0, t1);
      if (GetZone() != nullptr) {
        ComputeSpectrumPage();
        ComputeHnrPage();
      }
    } else {
      // The stamp leaves the start to OnIdle, which runs the thread once the delay has passed.
      sonaRestart_.Stamp();
    }
  }
  KalimoEngine::BuildPages();
}

void KalimoEngineSpectrogram::GetVisibleWindow(float& t0, float& t1) const {
  t0 = 0;
  t1 = wave_ != nullptr ? wave_->GetDuration() : 0;
  if (GraphSignal* graph = GetWaveGraph(0)) {
    float a = 0, b = 0;
    graph->GetTimeWindow(a, b);
    // An empty or reversed window is ignored and the whole recording is used.
    if (b > a) {
      t0 = a;
      t1 = b;
    }
  }
}

void KalimoEngineSpectrogram::ApplyFrequencyScale() {
  GraphSonaMeasure* sona = GetSonaGraph();
  if (sona == nullptr || wave_ == nullptr) return;
  if (!(settings_.zoomRatio > 0)) settings_.zoomRatio = 1;
  // At 22050 Hz with a ratio of 4 the scale ends at 11025 / 4 = 2756.25 Hz.
  sona->SetVerticalScale("Hz", 0, static_cast<float>(wave_->GetSamplingRate()) / 2 / settings_.zoomRatio);
}

// ---- the sonagram and its thread ----

void KalimoEngineSpectrogram::StopSonaThread() {
  // Deleting the thread stops the computation and waits for it.
  thread_.reset();
}

void KalimoEngineSpectrogram::StartSonaThread(float t0, float t1) {
  // The running thread goes first, even when no new one can be started. A thread is given bare
  // pointers to the wave and the graph, so it has to be stopped before either is deleted.
  StopSonaThread();
  GraphSonaMeasure* sona = GetSonaGraph();
  if (wave_ == nullptr || sona == nullptr) return;
  // The step between frames in ms: a 5 ms window with 75 percent overlap gives 25 / 100 x 5 = 1.25
  // ms.
  const float hop = (100 - settings_.overlapPercent) / 100 * settings_.windowMs;
  thread_ = std::make_unique<MathSonaThread>(GetNextId(), wave_, sona, t0, t1, settings_.windowMs, hop,
                                             settings_.emphasis, GetMainWindowHandle());
  ++threadStarts_;
}

void KalimoEngineSpectrogram::ComputeSonaAndWait(float t0, float t1) {
  StartSonaThread(t0, t1);
  // No thread means no wave or no graph, so there is nothing to wait for.
  if (!thread_) return;
  while (!thread_->IsFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ShowSona(std::unique_ptr<cSonaCompute>(thread_->TakeResult()));
  // With the thread gone, a later notice carrying its id finds no thread in OnEndOfThread and is
  // ignored.
  thread_.reset();
}

void KalimoEngineSpectrogram::ShowSona(std::unique_ptr<cSonaCompute> result) {
  // The graph lets go of the previous sonagram before it is deleted.
  if (GraphSonaMeasure* sona = GetSonaGraph()) {
    sona->SetSonaData(result.get(), 0, -1);
    ApplyFrequencyScale();
    sona->SetZoom(settings_.zoomRatio);
    // The settings count grey as 0 and colours as 1; the graph's first argument is the reverse.
    sona->SetColours(settings_.colorType == 0 ? 1 : 0, settings_.colorCount);
  }
  // The engine owns the sonagram and the graph has a bare pointer to it, so code that resets
  // result_ must clear the graph's pointer first.
  result_ = std::move(result);
}

int KalimoEngineSpectrogram::OnViewRangeChanged(float start, float end) {
  KalimoEngine::OnViewRangeChanged(start, end);
  // The old sonagram covers the former range, so it is taken down at once. The graph stays blank
  // until OnIdle has started a thread and its result has arrived.
  StopSonaThread();
  if (GraphSonaMeasure* sona = GetSonaGraph()) {
    sona->SetSonaData(nullptr, 0, -1);
    sona->SetHorizontalScale("ms", start, end);
  }
  result_.reset();
  if (wave_ != nullptr) sonaRestart_.Stamp();
  return 1;
}

int KalimoEngineSpectrogram::OnEndOfThread(int id, LPARAM data) {
  // The end of a thread deleted meanwhile is stale: only the running one's result is taken.
  if (thread_ && id == thread_->GetId() && thread_->IsFinished()) {
    ShowSona(std::unique_ptr<cSonaCompute>(thread_->TakeResult()));
    thread_.reset();
  }
  return KalimoEngine::OnEndOfThread(id, data);
}

int KalimoEngineSpectrogram::OnIdle() {
  const int base = KalimoEngine::OnIdle();
  int applied = 0;
  if (sonaRestart_.TakeDue()) {
    float t0 = 0, t1 = 0;
    GetVisibleWindow(t0, t1);
    // A print made with no one waiting has no later idle pass to take the thread's end.
    if (IsUnattended())
      ComputeSonaAndWait(t0, t1);
    else
      StartSonaThread(t0, t1);
    applied = 1;
  }
  const int page = GetCurrentPage();
  // The page is tested first: TakeDue is not called while another page is shown, so the request
  // waits until its own page comes up.
  if (page == 1 && spectrumPending_.TakeDue()) {
    // The request is used up even without a zone; making a zone stamps it again.
    if (GetZone() != nullptr) ComputeSpectrumPage();
    applied = 1;
  }
  if (page == 2 && hnrPending_.TakeDue()) {
    if (GetZone() != nullptr) ComputeHnrPage();
    applied = 1;
  }
  // The idle passes go on, without input, while a delay shown here is running.
  const bool waiting = sonaRestart_.IsPending() || (page == 1 && spectrumPending_.IsPending()) ||
                       (page == 2 && hnrPending_.IsPending());
  // Read as (applied || waiting): either gives 1, and otherwise the base class's answer stands.
  return applied || waiting ? 1 : base;
}

// ---- the zone cursor ----

GraphZone* KalimoEngineSpectrogram::GetZone() const {
  // The serial is asked along with the address, as a new marker can be given the address of a
  // deleted one.
  return zone_ != nullptr && Graph2D::IsMarkerAlive(zone_, zoneSerial_) ? zone_ : nullptr;
}

void KalimoEngineSpectrogram::DeleteZone() {
  // A zone that is already gone is forgotten here without a second delete.
  if (GraphZone* zone = GetZone()) delete zone;
  zone_ = nullptr;
  zoneSerial_ = 0;
}

void KalimoEngineSpectrogram::MakeZone(float start) {
  DeleteZone();
  // The spectra never read before the first sample.
  zone_ = new GraphZone(Text(kFftCaption).c_str(), std::max(start, 0.0f), settings_.windowMs, "ms");
  zoneSerial_ = zone_->GetSerial();
  // The zone's pages show this zone, not a previous one, when they are next shown.
  MarkZonePagesPending();
}

void KalimoEngineSpectrogram::MarkZonePagesPending() {
  // Both requests are stamped whichever page is shown; OnIdle serves the one that belongs to the
  // current page.
  spectrumPending_.Stamp();
  hnrPending_.Stamp();
}

void KalimoEngineSpectrogram::CreateZoneCursor(float start) {
  // Works as a switch: a zone that exists is removed and start is ignored. A caller that wants a
  // zone at a given place has to call DeleteZone first.
  if (GetZone() != nullptr) {
    DeleteZone();
    return;
  }
  if (wave_ == nullptr) return;
  if (start < 0) {
    float t0 = 0, t1 = 0;
    GetVisibleWindow(t0, t1);
    // A negative start asks for the middle of the view: between 0 and 1000 ms, with a 5 ms window,
    // the zone starts at 500 - 2.5 = 497.5 ms.
    start = (t0 + t1) / 2 - settings_.windowMs / 2;
  }
  MakeZone(start);
  SetModified(1);
}

void KalimoEngineSpectrogram::OnCommand5202() {
  if (GetZone() != nullptr) {
    DeleteZone();
  } else if (wave_ != nullptr) {
    float t0 = 0, t1 = 0;
    // Unlike CreateZoneCursor, the command looks first at the time window shared by the temporal
    // graphs, and at the page's own view when there is none.
    if (!GraphTemporal::GetSharedTimeWindow(t0, t1)) GetVisibleWindow(t0, t1);
    MakeZone((t0 + t1) / 2 - settings_.windowMs / 2);
  }
  SetModified(1);
}

int KalimoEngineSpectrogram::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngine::OnCursorActivated(marker, on);
  MarkZonePagesPending();
  return 1;
}

int KalimoEngineSpectrogram::OnCursorMoved(GraphMarker* marker) {
  KalimoEngine::OnCursorMoved(marker);
  // A zone moved before the start of the recording is put back at 0 before the pages are marked.
  if (GraphZone* zone = GetZone(); zone != nullptr && marker == zone && zone->GetX() < 0) zone->SetX(0);
  MarkZonePagesPending();
  SetModified(1);
  return 1;
}

// ---- the zone's pages ----

void KalimoEngineSpectrogram::ComputeSpectrumPage() {
  GraphZone* zone = GetZone();
  if (zone == nullptr || wave_ == nullptr || wave_->GetData() == nullptr) return;
  const float t0 = std::max(zone->GetX(), 0.0f);
  const float w = settings_.windowMs;
  // The zone must end before the recording does. The negated comparison refuses a NaN as well.
  if (!(wave_->GetDuration() > t0 + w)) return;
  const unsigned from = wave_->MsToIndex(t0);
  const unsigned n = wave_->MsToIndex(w);
  // The start is compared with the sample count first, because the unsigned subtraction would wrap
  // round if it were larger.
  if (n < 2 || from > wave_->GetSampleCount() || n > wave_->GetSampleCount() - from) return;
  std::vector<short> frame = ScaledSamples(*wave_, from, n);
  cSigFFTcompute fft(static_cast<int>(n));
  const float* magnitude = fft.IsNotValid() ? nullptr : fft.ComputeSpectrum(frame.data(), kHammingWindow);
  // When the transform fails the page keeps what it showed before.
  if (magnitude == nullptr) return;
  const int bins = fft.GetSpectrumSize();
  const float nyquist = static_cast<float>(wave_->GetSamplingRate()) / 2;
  DataCurve fftCurve;
  fftCurve.SetCapacity(static_cast<unsigned>(bins));
  // Bin i stands at nyquist x i / bins: with 512 bins at 22050 Hz, bin 256 is at 5512.5 Hz. The
  // last bin lies one step below half the rate.
  for (int i = 0; i < bins; ++i)
    fftCurve.AddPoint(nyquist * i / bins, static_cast<float>(SpectrumLevelDb(magnitude[i])), 1);

  // The envelope needs a frame longer than its order: a shorter one shows the spectrum alone.
  DataCurve lpcCurve;
  // The pre-emphasis setting goes to the envelope; the transform above is given the samples
  // without it.
  cLpcSpectrum lpc(static_cast<int>(n), settings_.lpcOrder, settings_.emphasis != 0 ? 1.0f : 0.0f);
  const float* envelope = lpc.IsNotValid() ? nullptr : lpc.Compute(frame.data(), 0);
  if (envelope != nullptr) {
    const int lpcBins = lpc.GetSpectrumSize();
    lpcCurve.SetCapacity(static_cast<unsigned>(lpcBins));
    for (int i = 0; i < lpcBins; ++i)
      lpcCurve.AddPoint(nyquist * i / lpcBins, static_cast<float>(LpcEnvelopeLevelDb(envelope[i])), 1);
  }

  if (GraphCurveMeasure* graph = GetSpectrumGraph()) {
    graph->SetCurve(0, "dB", "Hz", &fftCurve, 1, 1);
    // Without an envelope the previous zone's one goes: an empty curve draws nothing.
    if (envelope != nullptr || graph->GetCurveCount() > 1) {
      graph->SetCurve(1, "dB", "Hz", &lpcCurve, 1, 1);
      graph->SetCurveColor(1, kLpcColour);
    }
  } else {
    // The graph is made at the first spectrum and not in BuildPages; later calls reuse it while it
    // is live.
    spectrum_ = new GraphCurveMeasure("dB", "Hz", &fftCurve);
    if (envelope != nullptr) {
      spectrum_->AddCurve("dB", "Hz", &lpcCurve, 1, 1);
      spectrum_->SetCurveColor(1, kLpcColour);
    }
    SetRowGraph(1, 1, spectrum_, nullptr, 0);
  }
  // Both branches leave spectrum_ live. The ratio is the sonagram's, so the two pages end at the
  // same frequency.
  spectrum_->SetHorizontalScale("Hz", 0, nyquist / settings_.zoomRatio);
  spectrum_->Invalidate(1);
  ++spectrumComputations_;
}

void KalimoEngineSpectrogram::ComputeHnrPage() {
  GraphZone* zone = GetZone();
  GraphArray* table = GetHnrTable();
  if (zone == nullptr || table == nullptr || wave_ == nullptr || wave_->GetData() == nullptr) return;
  ++hnrComputations_;
  const float t0 = std::max(zone->GetX(), 0.0f);
  // The measure takes a fixed number of samples from the zone's start, whatever the width of the
  // zone.
  const float t1 = t0 + wave_->IndexToMs(kHnrSamples);
  // Dashes go in first, so that an early return leaves no values of a former zone.
  for (int column = 1; column <= 7; ++column) table->SetCell(1, column, "-");
  table->Invalidate(1);
  if (!(wave_->GetDuration() > t1)) {
    table->SetCell(1, 0, "%s", Text(kTooSmall).c_str());
    return;
  }
  const unsigned from = wave_->MsToIndex(t0);
  // The length is converted back from ms, so rounding can make it differ from kHnrSamples; the
  // steps below use n.
  const unsigned n = wave_->MsToIndex(t1 - t0);
  if (n < 2 || from > wave_->GetSampleCount() || n > wave_->GetSampleCount() - from) {
    table->SetCell(1, 0, "%s", Text(kTooSmall).c_str());
    return;
  }
  std::vector<short> frame = ScaledSamples(*wave_, from, n);
  cSigFFTcompute fft(static_cast<int>(n));
  const float* magnitude = fft.IsNotValid() ? nullptr : fft.ComputeSpectrum(frame.data(), kHammingWindow);
  HnrResult r;
  if (magnitude != nullptr) {
    // Half the width of a Hamming peak: two bins of an unpadded frame, expressed in bins of the
    // transform. For 1000 samples in a 2048-point transform it is 2 x 2048 / 1000, about 4.1.
    const float halfWidth = 2.0f * static_cast<float>(fft.GetSize()) / static_cast<float>(n);
    ComputeHnr(static_cast<float>(wave_->GetSamplingRate()) / 2, kF0LowHz, kF0HighHz, magnitude,
               fft.GetSpectrumSize(), halfWidth, &r);
  }
  // The negated test counts a NaN as no result too.
  if (!(r.f0 > 0)) {
    table->SetCell(1, 0, "%s", Text(kNoResult).c_str());
    return;
  }
  table->SetCell(1, 0, "[%.1f,%.1f]", static_cast<double>(t0), static_cast<double>(t1));
  table->SetCell(1, 1, "%.1f", static_cast<double>(r.f0));
  table->SetCell(1, 2, "%.01f", static_cast<double>(r.sr));
  table->SetCell(1, 3, "%.02f", static_cast<double>(r.nne));
  table->SetCell(1, 4, "%.02f", static_cast<double>(r.hnr));
  table->SetCell(1, 5, "%.01f", static_cast<double>(r.srHf));
  table->SetCell(1, 6, "%.02f", static_cast<double>(r.nneHf));
  table->SetCell(1, 7, "%.02f", static_cast<double>(r.hnrHf));
}

// ---- documents ----

void KalimoEngineSpectrogram::ReleaseGraphs() {
  const auto release = [this](Graph* graph, int page, int row) {
    if (graph == nullptr || !Graph::IsRegistered(graph)) return;
    // The place is cleared if it still shows this graph; a different graph found there is left
    // alone.
    if (GetDisplayManager() != nullptr && GetDisplayManager()->GetGraph(page, row, 0) == graph)
      SetGraph(page, row, 0, nullptr, nullptr, -1, -1);
    delete graph;
  };
  // The sonagram graph lets go of its sonagram before either goes.
  if (GraphSonaMeasure* sona = GetSonaGraph()) sona->SetSonaData(nullptr, 0, -1);
  release(hnrTable_, 2, 1);
  release(spectrum_, 1, 1);
  for (int page = 0; page < 3; ++page) release(waveGraphs_[page], page, 0);
  release(sona_, 0, 1);
  hnrTable_ = nullptr;
  spectrum_ = nullptr;
  sona_ = nullptr;
  for (GraphSignal*& graph : waveGraphs_) graph = nullptr;
}

void KalimoEngineSpectrogram::ReleaseAnalysis() {
  // The thread goes first because it was given the wave and the graph; the sonagram goes last
  // because the graph points to it until ReleaseGraphs has run.
  StopSonaThread();
  DeleteZone();
  ReleaseGraphs();
  result_.reset();
}

int KalimoEngineSpectrogram::OpenDocument(const char* path, int multi) {
  ReleaseAnalysis();
  // Cleared before the attempt, so that a failed opening leaves no pointer to the former signal.
  wave_ = nullptr;
  // A failure is reported by the document, with the error recorded here.
  if (!KalimoEngine::OpenDocument(path, multi)) return 0;
  wave_ = GetSignal(kWave);
  return 1;
}

int KalimoEngineSpectrogram::LoadDocument(DataArchive& archive) {
  KalimoEngine::LoadDocument(archive);
  SonaSettings& s = settings_;
  GetDocFloat("WINDOWSIZE", &s.windowMs);
  GetDocFloat("WINDOWOVERLAP", &s.overlapPercent);
  GetDocInt("EMPHASIS", &s.emphasis);
  GetDocFloat("ZOOM", &s.zoomRatio);
  GetDocInt("COLOR", &s.colorType);
  GetDocInt("COLORCOUNT", &s.colorCount);
  // The wave's rate is set before the clamp, so the document's window is limited for this
  // recording.
  if (wave_ != nullptr) s.samplingRate = static_cast<float>(wave_->GetSamplingRate());
  ClampSettings(s);
  float position = 0;
  if (GetDocFloat("CURSORPOS", &position) && std::isfinite(position) && wave_ != nullptr) {
    // With a zone present CreateZoneCursor would remove it and stop there. The position is raised
    // to 0 because a negative one would mean the middle of the view.
    DeleteZone();
    CreateZoneCursor(std::max(position, 0.0f));
  }
  return 1;
}

int KalimoEngineSpectrogram::StoreDocument(DataArchive& archive) {
  // The keys are those LoadDocument reads, so the two lists have to change together. The LPC order
  // is in neither and does not travel with the document.
  SetDocFloat("WINDOWSIZE", settings_.windowMs);
  SetDocFloat("WINDOWOVERLAP", settings_.overlapPercent);
  SetDocInt("EMPHASIS", settings_.emphasis);
  SetDocFloat("ZOOM", settings_.zoomRatio);
  SetDocInt("COLOR", settings_.colorType);
  SetDocInt("COLORCOUNT", settings_.colorCount);
  if (GraphZone* zone = GetZone()) {
    SetDocFloat("CURSORPOS", zone->GetX());
  } else {
    // A zone cursor removed since loading does not come back with the document.
    RemoveDocKey("CURSORPOS");
  }
  return KalimoEngine::StoreDocument(archive);
}

int KalimoEngineSpectrogram::CloseDocument() {
  ReleaseAnalysis();
  wave_ = nullptr;
  // The delays are cancelled so that a later idle pass does not start work for the closed
  // document.
  sonaRestart_.Cancel();
  spectrumPending_.Cancel();
  hnrPending_.Cancel();
  return KalimoEngine::CloseDocument();
}

int KalimoEngineSpectrogram::OnPrint(char* title, char* pageText, char* patientText, CPrintInfo* info) {
  const int result = KalimoEngine::OnPrint(title, pageText, patientText, info);
  if (info != nullptr && GetZone() == nullptr) {
    // Without a zone cursor the zone's pages have nothing to show: the sonagram page alone.
    info->SetMaxPage(1);
    info->m_bContinuePrinting = FALSE;
  }
  return result;
}

// ---- menus and commands ----

void KalimoEngineSpectrogram::GetMenuFlags(DWORD* out) {
  if (out != nullptr)
    *out = kMenuFile | kMenuEdit | kMenuView | kMenuAction | kMenuTools | kMenuAbout | kMenuRecorder | kMenuPlayback |
           kMenuZoom | kMenuScale;
}

void KalimoEngineSpectrogram::AddViewMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdPage1, Text(17010).c_str());
    menu->AppendMenu(MF_STRING, kCmdPage2, Text(17011).c_str());
    menu->AppendMenu(MF_STRING, kCmdPage3, Text(17012).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  KalimoEngine::AddViewMenuItems(menu);
}

void KalimoEngineSpectrogram::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) menu->AppendMenu(MF_STRING, kCmdZoneCursor, Text(17013).c_str());
  KalimoEngine::AddActionMenuItems(menu);
}

void KalimoEngineSpectrogram::ShowPage1() {
  // The flags choose the controls that the option pages show, and those pages read them when they
  // are made. The first page offers overlap and shades, the second the LPC order, the third
  // neither.
  settings_.pageFlags = sona::kShowOverlapAndShades;
  KalimoEngine::ShowPage1();
}

void KalimoEngineSpectrogram::ShowPage2() {
  settings_.pageFlags = sona::kShowLpcOrder;
  KalimoEngine::ShowPage2();
}

void KalimoEngineSpectrogram::ShowPage3() {
  settings_.pageFlags = 0;
  KalimoEngine::ShowPage3();
}

void KalimoEngineSpectrogram::OnProgramCommand(int index) {
  // The index counts from the first program command, so the sum gives back the command number.
  switch (kCmdProgramFirst + static_cast<UINT>(index)) {
    case kCmdZoneCursor: OnCommand5202(); return;
    case kCmdCopySona: OnCommand5203(); return;
    case kCmdCopySpectrum: OnCommand5204(); return;
    default: KalimoEngine::OnProgramCommand(index);
  }
}

void KalimoEngineSpectrogram::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  // The ranges rely on the order of the command numbers: a command numbered between kCmdZoomIn and
  // kCmdMoveDown is disabled without a wave as well.
  const bool needsWave = id == kCmdPlayback || (id >= kCmdZoomIn && id <= kCmdMoveDown) ||
                         (id >= kCmdScaleIn && id <= kCmdFullScale) || id == kCmdInformation || id == kCmdMeasures ||
                         id == kCmdZoneCursor || id == kCmdManualZone || id == kCmdFileNew || id == kCmdFileSave ||
                         id == kCmdFileSaveAs || id == kCmdPrint || id == kCmdPrintPreview;
  if (needsWave) {
    state->Enable(wave_ != nullptr ? TRUE : FALSE);
  } else {
    KalimoEngine::OnUpdateCommandUI(state);
  }
}

// ---- clipboard ----

std::string KalimoEngineSpectrogram::SonaMeasureText(float ms, float hz, float db) {
  char text[96];
  // For example 12.5 ms, 440 Hz and -30 dB become 12,5 then 440,0 then -30,0 once the commas are
  // in, with tabs between them and a newline at the end.
  std::snprintf(text, sizeof text, "%.1f\t%.1f\t%.1f\n", static_cast<double>(ms), static_cast<double>(hz),
                static_cast<double>(db));
  return WithDecimalCommas(text);
}

std::string KalimoEngineSpectrogram::SpectrumMeasureText(float hz, float db) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f\t%.1f\n", static_cast<double>(hz), static_cast<double>(db));
  return WithDecimalCommas(text);
}

void KalimoEngineSpectrogram::OnCommand5203() {
  float ms = 0, hz = 0, db = 0;
  GraphSonaMeasure* sona = GetSonaGraph();
  // Without a measure on the graph the clipboard keeps its contents.
  if (sona == nullptr || !sona->GetMeasure(&ms, &hz, &db)) return;
  ClipboardPicture().Put(SonaMeasureText(ms, hz, db));
}

void KalimoEngineSpectrogram::OnCommand5204() {
  float hz = 0, db = 0;
  GraphCurveMeasure* spectrum = GetSpectrumGraph();
  if (spectrum == nullptr || !spectrum->GetMeasure(&hz, &db)) return;
  ClipboardPicture().Put(SpectrumMeasureText(hz, db));
}

int KalimoEngineSpectrogram::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                                 DisplayManager* dm) {
  if (menu != nullptr && row == 1) {
    // GetMeasure is called below with null pointers as a mere test, so an item appears when there
    // is a measure to copy.
    GraphSonaMeasure* sona = GetSonaGraph();
    GraphCurveMeasure* spectrum = GetSpectrumGraph();
    if (page == 0 && sona != nullptr && sona->GetMeasure(nullptr, nullptr, nullptr))
      menu->AppendMenu(MF_STRING, kCmdCopySona, Text(5203).c_str());
    if (page == 1 && spectrum != nullptr && spectrum->GetMeasure(nullptr, nullptr))
      menu->AppendMenu(MF_STRING, kCmdCopySpectrum, Text(5204).c_str());
  }
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}

// ---- property and options sheets ----

void KalimoEngineSpectrogram::DeleteSheetPages() {
  scalePages_.clear();
  acousticPage_.reset();
  displayPage_.reset();
}

int KalimoEngineSpectrogram::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  // The engine holds a single set of pages, so those of a former sheet go before new ones are
  // made.
  DeleteSheetPages();
  // Row 1 of the first two pages holds the sonagram and the spectrum; the wave row and the table
  // get no such pages.
  if (row == 1 && column == 0 && (page == 0 || page == 1)) AddSonaPages(sheet);
  return KalimoEngine::AddPropertyPages(sheet, page, row, column);
}

void KalimoEngineSpectrogram::AddSonaPages(CDlgKalimoPropertySheet* sheet) {
  // Cleared at opening, so that a sheet closed by Cancel leaves both flags at 0.
  settings_.analysisChanged = 0;
  settings_.displayChanged = 0;
  acousticPage_ = std::make_unique<CDlgPageSonaAcoustic>(&settings_);
  displayPage_ = std::make_unique<CDlgPageSonaDisplay>(&settings_);
  if (sheet != nullptr) {
    // The sheet gets bare pointers while the engine owns the pages, so DeleteSheetPages must not
    // run while the sheet still uses them.
    sheet->AddPage(acousticPage_.get());
    sheet->AddPage(displayPage_.get());
  }
}

int KalimoEngineSpectrogram::OnPropertiesClosed(int, int page, int row, int column) {
  // The pages can go before the apply: OnOK has already copied their values into settings_, and
  // OnOptionsApply tests the page pointers.
  DeleteSheetPages();
  // Applied whatever the sheet's result: after Cancel the change flags are clear, so nothing
  // changes.
  OnPropertiesApply(page, row, column);
  return KalimoEngine::OnPropertiesClosed(1, page, row, column);
}

int KalimoEngineSpectrogram::OnPropertiesApply(int page, int row, int column) {
  OnOptionsApply();
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineSpectrogram::AddOptionPages(CDlgKalimoPropertySheet* sheet) {
  DeleteSheetPages();
  scalePages_ = AddChannelScalePages(sheet, {{GetWaveGraph(0), &waveScale_, kWaveCaption}});
  // Set before AddSonaPages, whose pages copy the flags when they are made. The options offer both
  // groups whatever page is current.
  settings_.pageFlags = sona::kShowOverlapAndShades | sona::kShowLpcOrder;
  AddSonaPages(sheet);
  return KalimoEngine::AddOptionPages(sheet);
}

int KalimoEngineSpectrogram::OnOptionsClosed(int result) {
  DeleteSheetPages();
  // Here the result counts, unlike for the property sheet: anything but 1 applies nothing.
  if (result == 1) OnOptionsApply();
  return KalimoEngine::OnOptionsClosed(result);
}

int KalimoEngineSpectrogram::OnOptionsApply() {
  SonaSettings& s = settings_;
  if (wave_ != nullptr) {
    // After Apply the sheet is still open, so its pages are marked as unchanged again.
    if (acousticPage_) acousticPage_->SetModified(FALSE);
    if (displayPage_) displayPage_->SetModified(FALSE);
    ClampSettings(s);
    if (s.analysisChanged != 0 || s.displayChanged != 0) {
      SetModified(1);
      // The zone cursor takes the new window as its width.
      GraphZone* zone = GetZone();
      const float start = zone != nullptr ? zone->GetX() : -1;
      // Deleting first makes the next call create a zone instead of removing one. The new zone
      // also stamps the spectrum and table pages, which is how a new LPC order or zoom reaches the
      // spectrum.
      DeleteZone();
      CreateZoneCursor(start);
    }
    // This branch is enough when both flags are set, because ShowSona applies the scale, the zoom
    // and the colours along with the new sonagram.
    if (s.analysisChanged != 0) {
      StopSonaThread();
      if (GraphSonaMeasure* sona = GetSonaGraph()) sona->SetSonaData(nullptr, 0, -1);
      result_.reset();
      sonaRestart_.Stamp();
    } else if (s.displayChanged != 0) {
      // The computed sonagram is kept: the scale and the shades change without starting the
      // thread.
      ApplyFrequencyScale();
      if (GraphSonaMeasure* sona = GetSonaGraph()) {
        sona->SetZoom(s.zoomRatio);
        // While no sonagram is there the colours wait for ShowSona, which sets them with the data.
        if (sona->HasSonaData()) sona->SetColours(s.colorType == 0 ? 1 : 0, s.colorCount);
      }
    }
  }
  // Cleared so that Apply followed by OK without a further change does not do the work twice.
  s.analysisChanged = 0;
  s.displayChanged = 0;
  return KalimoEngine::OnOptionsApply();
}
