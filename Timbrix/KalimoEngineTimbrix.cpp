/*
 * Runs the voice profile from opened document to displayed results. OpenDocument collects the
 * channel signals, derives F0 and intensity where they are absent and hands them to the measures;
 * BuildPages then lays out the graphs and tables. Zone changes only stamp a delayed action, and
 * OnIdle computes the results once it falls due. Option sheets edit the shared settings in place
 * and raise change flags, which OnOptionsApply turns into page rebuilds and at most one
 * recomputation. The measures and graphs borrow the signals, so they are released before the
 * derived signals are.
 */
#include "KalimoEngineTimbrix.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "CCmdUI.h"
#include "CMenu.h"
#include "CPropertyPage.h"
#include "DisplayManager.h"
#include "DlgPropRadar.h"
#include "DlgPropSignal.h"
#include "DlgPropStat.h"
#include "DspUnitConv.h"
#include "Graph2D.h"
#include "GraphCursor.h"
#include "GraphMDVP.h"
#include "GraphSignalTicked.h"
#include "Registry.h"
#include "GraphZone.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoDlgRegisterSelect.h"
#include "SharedTimeWindow.h"
#include "UserMessage.h"

using namespace torvi::engine;

namespace {

// Shared by every engine in the process; while it is empty, OpenDocument falls back to the
// register dialog.
KalimoEngineTimbrix::RegisterChooser gRegisterChooser;

// The register dialog, offering the register chosen last.
int DefaultRegisterChooser(int last) {
  // The dialog edits this copy, so leaving it by anything but OK yields -1 and the caller's value
  // stays untouched.
  int index = last;
  CKalimoDlgRegisterSelect dialog(&index, nullptr);
  return dialog.DoModal() == torvi::IDOK ? index : -1;
}

void AddToSheet(CDlgKalimoPropertySheet* sheet, CPropertyPage* page) {
  if (sheet != nullptr) sheet->AddPage(page);
}

// Both tables are indexed by TimbrixPages::Curve, as are channelScales_ and the signal list in
// ShowReadout; a new curve or a new order must be carried through all of them. Codes shorter than
// four characters are padded with spaces.
constexpr FOURCC kCurveCodes[KalimoEngineTimbrix::kCurveCount] = {FourCC("wave"), FourCC("f0  "), FourCC("int "),
                                                                   FourCC("oaf ")};
constexpr int kCurveCaptions[KalimoEngineTimbrix::kCurveCount] = {2101, 2102, 2103, 2104};

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineTimbrix(); }

void KalimoEngineTimbrix::SetRegisterChooser(RegisterChooser chooser) { gRegisterChooser = std::move(chooser); }

KalimoEngineTimbrix::KalimoEngineTimbrix() : KalimoEngine("Kalimo", 1) {
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("int "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("f0  "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("wf0 "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("oaf "), ChannelDeclaration::kOptional);
  SetDocType("KTA", Text(16000).c_str());
  noteNames_ = std::make_unique<cUnitConverter>(1, 2, Text(4350) == "DOREMIFA" ? 1 : 0);
  // Tool bar 128, its images in bitmap 128.
  SetToolBar({kCmdFileNew, kCmdRecord, kCmdPlayback, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0, kCmdZoomOut,
              kCmdZoomIn, kCmdPage1, kCmdPage2, kCmdPage3, 0, kCmdMeasures, kCmdStandardZone, kCmdManualZone, 0,
              kCmdPrint, kCmdAbout});
}

KalimoEngineTimbrix::~KalimoEngineTimbrix() {
  // Document objects go while pages_ still exists, because FreeSignalPage needs it to unlink the
  // curve graphs. The index list belongs to the whole process, so it is emptied here and filled
  // again by the next LoadSettings.
  DeleteSheetPages();
  ReleaseDocumentObjects();
  pages_.reset();
  GraphMDVP::ClearIndexList();
  noteNames_.reset();
}

std::string KalimoEngineTimbrix::Text(int id) { return LoadText(id); }

// ---- pages ----

void KalimoEngineTimbrix::Initialize(DisplayManager* dm) {
  KalimoEngine::Initialize(dm);
  SetPage(0, "", 4, 1, TRUE, dm);
  AddPage("", 3, 1, TRUE, dm);
  AddPage("", 1, 1, TRUE, dm);
  // A second call keeps the existing pages object, and with it the graphs it already holds.
  if (dm != nullptr && !pages_) pages_ = std::make_unique<TimbrixPages>(*dm, *this);
  LoadSettings();
  // The first document opens before the first view: its zone width stays the standard width.
  if (GraphZone* zone = GetZone()) settings_.selectionZoneSize = zone->GetWidth();
}

int KalimoEngineTimbrix::DetachDisplayManager(DisplayManager* dm) {
  // The pages place their graphs in this manager: they go with it.
  if (pages_ && dm == GetDisplayManager()) {
    // The graphs have to be unlinked from the engine first; once pages_ is reset, FreeSignalPage
    // returns without doing anything.
    FreeSignalPage();
    pages_.reset();
  }
  return KalimoEngine::DetachDisplayManager(dm);
}

void KalimoEngineTimbrix::BuildPages() {
  UpdateTitles();
  BuildSignalPage();
  BuildResultsPage();
  BuildRadarPage();
  UpdateTitles();
  // Printed with no one to press A, a recording without a stored zone is measured over the
  // standard zone the command would make.
  if (IsUnattended() && speech_ != nullptr && GetZone() == nullptr) OnCommand5201();
  // A zone made or loaded while opening has left a stamp. It is cancelled and the results are
  // computed at once, so the new pages show values without the half-second wait and OnIdle does
  // not compute them a second time.
  if (recompute_.IsPending()) {
    recompute_.Cancel();
    ComputeResults();
  }
}

void KalimoEngineTimbrix::BuildSignalPage() {
  // The setting alone decides while no document is open; with a recording loaded, the row also
  // needs an airflow channel.
  airflowRow_ = settings_.displayOralAirflow != 0;
  if (speech_ != nullptr && airflow_ == nullptr) airflowRow_ = false;
  if (!pages_) return;
  // Markers die with the last two-dimensional graph: the zone is made again when rebuilding the
  // page took it.
  const AnalysisZone::Saved zone = zone_.Save();
  FreeSignalPage();
  TimbrixPages::Signals signals{speech_, f0_, intensity_, airflowRow_ ? airflow_ : nullptr, nullptr, 0, channelScales_};
  // The period table is borrowed from the measures and its count is written into the same
  // structure, for the ticks of the speech graph.
  signals.periods = measures_.GetPeriods(&signals.periodCount);
  pages_->BuildSignalPage(settings_, airflowRow_, signals);
  zone_.Restore(zone);
  UpdateTitles();
}

void KalimoEngineTimbrix::BuildResultsPage() {
  if (pages_) pages_->BuildResultsPage(settings_, airflowRow_);
}

void KalimoEngineTimbrix::BuildRadarPage() {
  if (pages_) pages_->BuildRadarPage(settings_, airflowRow_);
}

void KalimoEngineTimbrix::FreeSignalPage() {
  if (!pages_) return;
  // Each curve graph is unlinked while its pointer is still valid, before the pages free it.
  // Curves that are not shown have no graph and are passed over.
  for (int c = 0; c < kCurveCount; ++c)
    if (GraphSignal* graph = pages_->GetCurveGraph(static_cast<TimbrixPages::Curve>(c))) UnlinkGraph(graph);
  pages_->FreeSignalPage();
}

void KalimoEngineTimbrix::FreeResultsPage() {
  if (pages_) pages_->FreeResultsPage();
}

void KalimoEngineTimbrix::FreeRadarPage() {
  if (pages_) pages_->FreeRadarPage();
}

void KalimoEngineTimbrix::UpdateTitles() {
  if (pages_ && GetDisplayManager() != nullptr) pages_->UpdateTitles();
  KalimoEngine::UpdateTitles();
}

GraphZone* KalimoEngineTimbrix::GetZone() const { return zone_.Get(); }

// ---- settings ----

void KalimoEngineTimbrix::LoadSettings() {
  LibRegistry* r = GetRegistry();
  if (r == nullptr) return;
  // Read, and written back together: one save of the profile, not one per value.
  torvi::sys::Registry::DeferredWrites writeOnce;
  TimbrixSettings& s = settings_;
  TimbrixPageSettings& page = s;
  ReadProfileFields(*r, page, timbrix::kSignalPageFields);
  airflowRow_ = s.displayOralAirflow != 0;
  ReadProfileFields(*r, page, timbrix::kTickFields);
  ReadProfileFields(*r, page, timbrix::kStatPageFields);
  using timbrix::StatSection;
  for (StatSection section : {StatSection::F0, StatSection::Intensity, StatSection::Airflow, StatSection::Noise}) {
    timbrix::SetRowTitles(s, section);
    timbrix::ReadShowIndexFlags(*r, s, section);
  }
  // The radar's norms are written back to their defaults at every start, so that the profile
  // always ends holding them.
  for (int i = 0; i < kTimbrixRadarIndices; ++i) {
    const timbrix::RadarIndexDefault& d = timbrix::RadarDefault(i);
    const std::string name = Text(static_cast<int>(d.nameId));
    const std::string suffix = std::to_string(i);
    r->WriteProfileString(("IndexName" + suffix).c_str(), name.c_str());
    r->WriteProfileString(("IndexUnit" + suffix).c_str(), d.unit);
    r->WriteProfileString(("IndexVal" + suffix).c_str(), d.valueText);
    RadarIndexSetting& index = s.radarIndices[i];
    timbrix::SetBuiltInIndex(index, i, r->GetProfileString(("IndexName" + suffix).c_str(), name.c_str()));
    timbrix::CopyText(index.unit, r->GetProfileString(("IndexUnit" + suffix).c_str(), d.unit));
    timbrix::ParseIndexValue(r->GetProfileString(("IndexVal" + suffix).c_str(), d.valueText), &index.normality,
                             &index.maximum, &index.display);
    GraphMDVP::AddIndex(index.name, index.unit, index.normality, index.maximum, index.display);
  }
  LoadChannelScales();
}

int KalimoEngineTimbrix::LastChosenRegister() {
  LibRegistry* r = GetRegistry();
  const int reg = r != nullptr ? r->GetProfileInt("F0Register", kDefaultF0Register) : kDefaultF0Register;
  // A stored value outside 0 to 4, say 7, counts as no choice and gives the default register.
  return reg >= 0 && reg <= 4 ? reg : kDefaultF0Register;
}

void KalimoEngineTimbrix::LoadChannelScales() {
  for (int c = 0; c < kCurveCount; ++c) GetChannelScale(kCurveCodes[c], &channelScales_[c]);
}

// ---- documents ----

int KalimoEngineTimbrix::OpenDocument(const char* path, int multi) {
  // The previous document's graphs, zone and derived signals are dropped before the base opens the
  // new one, so a failed opening leaves none of them behind.
  ReleaseDocumentObjects();
  if (!KalimoEngine::OpenDocument(path, multi)) return 0;
  speech_ = GetSignal(FourCC("wave"));
  f0_ = GetSignal(FourCC("f0  "));
  if (f0_ == nullptr && speech_ != nullptr) {
    // Without a user (printing) the recording is analysed in the register last chosen.
    int reg = IsUnattended() ? kLastChosenRegister : gRegisterChooser ? gRegisterChooser() : DefaultRegisterChooser(LastChosenRegister());
    // Three outcomes are told apart. kLastChosenRegister is replaced by the stored register and
    // not written again; 0 to 4 is a fresh choice and is stored for the next time; -1, a cancelled
    // dialog, is stored nowhere and goes on to HighestF0OfRegister as it is.
    if (reg == kLastChosenRegister) {
      reg = LastChosenRegister();
    } else if (reg >= 0 && reg <= 4 && GetRegistry() != nullptr) {
      GetRegistry()->WriteProfileInt("F0Register", reg);
    }
    int result = 0;
    derivedF0_.reset(TimbrixMeasures::DeriveF0Signal(*speech_, HighestF0OfRegister(reg), &result));
    // Without F0 the opening is given up with error 4, whereas an intensity that cannot be derived
    // below merely leaves intensity_ null.
    if (!derivedF0_) {
      SetError(4, "%s (%s)", Text(4538).c_str(), Text(2102).c_str());
      return 0;
    }
    f0_ = derivedF0_.get();
  }
  intensity_ = GetSignal(FourCC("int "));
  if (intensity_ == nullptr && speech_ != nullptr) {
    derivedIntensity_.reset(TimbrixMeasures::DeriveIntensitySignal(*speech_));
    intensity_ = derivedIntensity_.get();
  }
  airflow_ = GetSignal(FourCC("oaf "));
  filtered_ = GetSignal(FourCC("wf0 "));
  int periodCount = 0;
  if (f0_ != nullptr && speech_ != nullptr && f0_->GetPitchPeriods(&periodCount) == nullptr && f0_->GetZero() > 2000)
    f0_->BuildPitchPeriods(speech_);
  // Intensity is switched on again for each opened document, whatever the setting held before.
  settings_.displayIntensity = 1;
  airflowRow_ = airflow_ != nullptr && settings_.displayOralAirflow != 0;
  measures_.SetSignals(speech_, f0_, intensity_, airflow_, filtered_);
  // A non-zero result only brings up a message: the document still opens and the cycle noise is
  // still computed. SetSignals has to come first, since both steps work on the signals given
  // there.
  if (measures_.AnalysePeriods() != 0)
    torvi::ShowUserMessage(Text(16019), Text(16020), torvi::MB_OK);
  measures_.ComputeCycleNoise();
  return 1;
}

int KalimoEngineTimbrix::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngine::LoadDocument(archive);
  if (LibRegistry* r = GetRegistry()) timbrix::ReadShowIndexFlags(*r, settings_, timbrix::StatSection::F0);
  float duration = 0;
  // The zone is loaded only when the document holds a CURSORDURATION. That duration also becomes
  // the standard width, so a later standard zone is as wide as the stored one, and the stamp makes
  // BuildPages or OnIdle compute its results.
  if (GetDocFloat("CURSORDURATION", &duration) &&
      zone_.Load(*this, Text(3205).c_str(), 0, false)) {
    settings_.selectionZoneSize = duration;
    StampRecomputation();
  }
  return result;
}

int KalimoEngineTimbrix::StoreDocument(DataArchive& archive) {
  // The zone is put into the document before the base stores it, mirroring LoadDocument, which
  // reads the zone after the base has loaded.
  zone_.Store(*this);
  return KalimoEngine::StoreDocument(archive);
}

int KalimoEngineTimbrix::CloseDocument() {
  ReleaseDocumentObjects();
  return KalimoEngine::CloseDocument();
}

void KalimoEngineTimbrix::ReleaseDocumentObjects() {
  speech_ = f0_ = intensity_ = airflow_ = nullptr;
  zone_.Delete();
  FreeSignalPage();
  FreeResultsPage();
  FreeRadarPage();
  // The measures borrow the signals: they go before the derived signals do.
  measures_.SetSignals(nullptr, nullptr, nullptr, nullptr, nullptr);
  derivedF0_.reset();
  derivedIntensity_.reset();
  // A stamp left by the old zone must not start a computation on the next document.
  recompute_.Cancel();
  results_ = TimbrixResults();
}

// ---- analysis zone and results ----

void KalimoEngineTimbrix::StampRecomputation() { recompute_.Stamp(); }

void KalimoEngineTimbrix::MakeZone(float start, float width) {
  zone_.Make(Text(3205).c_str(), start, width);
  StampRecomputation();
}

int KalimoEngineTimbrix::OnCommand5201() {
  float t0 = 0, t1 = 0;
  if (!SharedTimeWindow::Get(t0, t1)) return 0;
  const float middle = (t0 + t1) / 2;
  // With a window from 1.0 to 3.0 and a zone size of 0.5, the middle is 2.0 and the zone runs from
  // 1.75 to 2.25.
  MakeZone(middle - settings_.selectionZoneSize / 2, settings_.selectionZoneSize);
  return 1;
}

int KalimoEngineTimbrix::OnManualZone() {
  KalimoEngine::OnManualZone();
  float start = 0, end = 0;
  // The negated test refuses an empty or reversed selection as well as NaN bounds. A selection
  // from 1.2 to 1.5 becomes a zone 0.3 wide.
  if (Graph2D::GetSelection(start, end) == nullptr || !(start < end)) return 0;
  MakeZone(start, end - start);
  return 1;
}

void KalimoEngineTimbrix::ComputeResults() {
  GraphZone* zone = GetZone();
  if (zone == nullptr || speech_ == nullptr) return;
  // The results are filled into results_ whether or not there are pages to show them. The counter
  // rises only for runs that got past the check above.
  measures_.ComputeResults(zone->GetX(), zone->GetWidth(), settings_.meanFFTwinsize, results_);
  if (pages_) pages_->Show(results_, settings_, airflowRow_);
  ++computeCount_;
}

int KalimoEngineTimbrix::OnIdle() {
  const int more = KalimoEngine::OnIdle();
  if (recompute_.TakeDue()) {
    ComputeResults();
    return more;
  }
  // While a stamp is waiting, 1 asks for further idle calls; otherwise nothing might look at the
  // clock again until the next user input. If a zone moves at 0 ms and again at 300 ms, the
  // results follow at about 800 ms.
  return recompute_.IsPending() ? 1 : more;
}

int KalimoEngineTimbrix::OnViewRangeChanged(float start, float end) {
  KalimoEngine::OnViewRangeChanged(start, end);
  return 1;
}

int KalimoEngineTimbrix::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngine::OnCursorActivated(marker, on);
  if (on) ShowReadout(marker);
  return 1;
}

int KalimoEngineTimbrix::OnCursorMoved(GraphMarker* marker) {
  KalimoEngine::OnCursorMoved(marker);
  // Moving the zone changes what StoreDocument saves, so the document is marked modified along
  // with the stamp. Moving the measure cursor only refreshes the readout.
  if (marker != nullptr && marker->GetType() == GraphMarker::kTypeZone) {
    StampRecomputation();
    SetModified(1);
  } else if (marker != nullptr && marker == GetMeasureCursor()) {
    ShowReadout(marker);
  }
  return 1;
}

void KalimoEngineTimbrix::OnMeasures() {
  KalimoEngine::OnMeasures();
  if (GraphMarker* cursor = GetMeasureCursor()) ShowReadout(cursor);
}

void KalimoEngineTimbrix::ShowReadout(GraphMarker* cursor) {
  if (!pages_) return;
  // Same order as kCurveCodes; an absent channel leaves a null entry.
  const DataSignal* signals[kCurveCount] = {speech_, f0_, intensity_, airflow_};
  std::vector<ReadoutRow> rows;
  for (int c = 0; c < kCurveCount; ++c) {
    const auto curve = static_cast<TimbrixPages::Curve>(c);
    // Only curves with a graph on the page get a readout row, so a hidden airflow row adds none.
    if (pages_->GetCurveGraph(curve) != nullptr)
      rows.push_back({pages_->GetCurveRow(curve), kCurveCodes[c], signals[c], Text(kCurveCaptions[c])});
  }
  KalimoEngine::ShowReadout(cursor, 0, rows, noteNames_.get());
}

void KalimoEngineTimbrix::OnPlayback() {
  // A selected zone is played by itself; otherwise the base decides what to play.
  if (zone_.PlayIfSelected(*this, speech_)) return;
  KalimoEngine::OnPlayback();
}

// ---- menus and commands ----

void KalimoEngineTimbrix::AddViewMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdPage1, Text(4940).c_str());
    menu->AppendMenu(MF_STRING, kCmdPage2, Text(4941).c_str());
    menu->AppendMenu(MF_STRING, kCmdPage3, Text(17012).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  // The base is called even for a null menu, and its items follow the program's own.
  KalimoEngine::AddViewMenuItems(menu);
}

void KalimoEngineTimbrix::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdStandardZone, Text(4933).c_str());
    menu->AppendMenu(MF_STRING, kCmdManualZone, Text(4934).c_str());
  }
  KalimoEngine::AddActionMenuItems(menu);
}

void KalimoEngineTimbrix::OnProgramCommand(int index) {
  // The index counts from kCmdProgramFirst, so the standard zone, defined as that value plus 1,
  // arrives here as index 1.
  if (index == static_cast<int>(kCmdStandardZone - kCmdProgramFirst)) {
    OnCommand5201();
    return;
  }
  KalimoEngine::OnProgramCommand(index);
}

void KalimoEngineTimbrix::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  // The two range tests rely on the numeric order of the command ids: a command inserted between
  // kCmdZoomIn and kCmdMoveDown, or between kCmdScaleIn and kCmdFullScale, is disabled without
  // speech too.
  const bool needsSpeech = id == kCmdPlayback || (id >= kCmdZoomIn && id <= kCmdMoveDown) ||
                           (id >= kCmdScaleIn && id <= kCmdFullScale) || id == kCmdInformation || id == kCmdMeasures ||
                           id == kCmdStandardZone || id == kCmdManualZone || id == kCmdFileNew || id == kCmdFileSave ||
                           id == kCmdFileSaveAs || id == kCmdPrint || id == kCmdPrintPreview;
  // A command this program does not rule stays available, as a menu item whose update handler
  // decides nothing.
  state->Enable(!needsSpeech || speech_ != nullptr ? TRUE : FALSE);
}

// ---- property and options sheets ----

void KalimoEngineTimbrix::DeleteSheetPages() {
  // Sheets receive plain pointers while the engine keeps ownership, so this may run only when no
  // sheet is using the pages: before a new one is filled or after one has closed.
  scalePages_.clear();
  signalPage_.reset();
  statPage_.reset();
  radarPage_.reset();
}

int KalimoEngineTimbrix::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  DeleteSheetPages();
  if (page == 0) {
    // The page works on settings_ directly, so what it changes is there for OnOptionsApply even
    // after the page is deleted.
    signalPage_ = std::make_unique<CDlgPropSignal>(&settings_);
    AddToSheet(sheet, signalPage_.get());
  } else if (page == 1) {
    statPage_ = std::make_unique<CDlgPropStat>(&settings_);
    AddToSheet(sheet, statPage_.get());
  } else if (page == 2) {
    radarPage_ = std::make_unique<CDlgPropRadar>(&settings_);
    AddToSheet(sheet, radarPage_.get());
  }
  return KalimoEngine::AddPropertyPages(sheet, page, row, column);
}

int KalimoEngineTimbrix::OnPropertiesClosed(int result, int page, int row, int column) {
  DeleteSheetPages();
  // Only result 1 applies the changes; the base is told about the closing in either case.
  if (result == 1) OnPropertiesApply(page, row, column);
  return KalimoEngine::OnPropertiesClosed(result, page, row, column);
}

int KalimoEngineTimbrix::OnPropertiesApply(int page, int row, int column) {
  OnOptionsApply();
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineTimbrix::AddOptionPages(CDlgKalimoPropertySheet* sheet) {
  DeleteSheetPages();
  signalPage_ = std::make_unique<CDlgPropSignal>(&settings_);
  AddToSheet(sheet, signalPage_.get());
  statPage_ = std::make_unique<CDlgPropStat>(&settings_);
  AddToSheet(sheet, statPage_.get());
  radarPage_ = std::make_unique<CDlgPropRadar>(&settings_);
  AddToSheet(sheet, radarPage_.get());
  std::vector<ScalePageSource> sources;
  for (int c = 0; c < kCurveCount; ++c) {
    GraphSignal* graph = pages_ ? pages_->GetCurveGraph(static_cast<TimbrixPages::Curve>(c)) : nullptr;
    // A curve that is not shown still gets its entry, with a null graph, so its stored scale can
    // be offered.
    sources.push_back({graph, &channelScales_[c], kCurveCaptions[c]});
  }
  scalePages_ = AddChannelScalePages(sheet, sources);
  return KalimoEngine::AddOptionPages(sheet);
}

int KalimoEngineTimbrix::OnOptionsClosed(int result) {
  DeleteSheetPages();
  if (result == 1) OnOptionsApply();
  return KalimoEngine::OnOptionsClosed(result);
}

int KalimoEngineTimbrix::OnOptionsApply() {
  TimbrixSettings& s = settings_;
  bool recompute = false;
  if (s.signalPageChanged != 0) {
    // Each flag is cleared before its work is done, so applying again without a new change
    // rebuilds nothing. The signal page comes first because its rebuild replaces the speech graph
    // and restores the zone, which the steps below then fetch afresh.
    s.signalPageChanged = 0;
    BuildSignalPage();
  }
  if (s.zoneSizeChanged != 0) {
    s.zoneSizeChanged = 0;
    if (GraphZone* zone = GetZone()) {
      zone->SetWidth(s.selectionZoneSize);
      recompute = true;
    }
  }
  if (s.ticksChanged != 0) {
    s.ticksChanged = 0;
    if (GraphSignalTicked* speech = pages_ ? pages_->GetSpeechGraph() : nullptr) {
      speech->SetAmplitudeTicks(s.displayAmplitudeTicks);
      speech->SetF0Ticks(s.displayF0Ticks);
    }
  }
  if (s.resultsPageChanged != 0) {
    s.resultsPageChanged = 0;
    BuildResultsPage();
    // A rebuilt results or radar page gets its values through ComputeResults, which needs a zone;
    // without one there is nothing to show.
    recompute = recompute || GetZone() != nullptr;
  }
  if (s.radarChanged != 0) {
    s.radarChanged = 0;
    BuildRadarPage();
    recompute = recompute || GetZone() != nullptr;
  }
  // Changing the zone size, the results page and the radar in one go still costs a single
  // computation, done at once and not after the idle delay.
  if (recompute) ComputeResults();
  return KalimoEngine::OnOptionsApply();
}
