/*
 * Carries a prosody document through opening, loading, deriving, storing and closing. Opening
 * takes the recording's channels from the base engine and sets a compute flag for what is absent;
 * loading then overlays the settings, targets and zone kept in the document.
 * ComputeMissingChannels acts on those flags, and it has to run before the pages are built.
 * Signals belong to the base engine, so the pointers here are dropped before the base opens or
 * closes anything. Settings travel through row tables, which keep reading, writing and removing
 * document keys in step.
 */
#include "KalimoEngineProsody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "CPropertyPage.h"
#include "DlgPropPause.h"
#include "DspPause.h"
#include "DspUnitConv.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoDlgSettingsF0detection.h"

using namespace torvi::engine;

namespace {

// Shared by all engines of the process. While it is empty, ComputeMissingChannels falls back to
// AskF0Range.
KalimoEngineProsody::F0RangeChooser gF0RangeChooser;

// The speaker's F0 range asked on the F0 page, alone in a modal sheet that tells no engine: the
// answer reaches the settings through the page's own OK.
void AskF0Range(PitchParams* settings, int* changed, int* pageShown) {
  // Declared before the sheet, so it is destroyed after it: the sheet holds only a pointer to the
  // page.
  CKalimoDlgSettingsF0detection page(settings, changed, pageShown);
  CDlgKalimoPropertySheet sheet(" ", nullptr, 0, 0, 0);
  sheet.AddPage(&page);
  sheet.DoModal();
}

// The program's key table: page switches, the zone, readout, options, playback and record, with
// the view keys.
std::vector<KeyEntry> ProgramKeys() {
  // The digits of the main row and of the numeric pad have different key codes, hence two entries
  // for each page.
  std::vector<KeyEntry> keys = {
      {'1', false, kCmdPage1},      {kVkNumpad0 + 1, false, kCmdPage1}, {'2', false, kCmdPage2},
      {kVkNumpad0 + 2, false, kCmdPage2}, {'A', false, KalimoEngineProsody::kCmdAutomaticZone},
      {'M', false, kCmdMeasures},   {'O', false, kCmdOptions},          {'P', false, kCmdPlayback},
      {'R', false, kCmdRecord},     {'S', false, kCmdManualZone},
  };
  const std::vector<KeyEntry>& view = ViewKeys();
  keys.insert(keys.end(), view.begin(), view.end());
  return keys;
}

// A setting read from the document: finite and, where the row bounds it, within its range.
template <typename Block>
void ReadDocSetting(const KalimoEngine& engine, Block& block, const prosody::SettingRow<Block>& row) {
  // A row without a document key is never exchanged with the document. Each refusal below leaves
  // the block's current value standing, so an absent or unusable entry keeps what was there
  // before.
  if (row.documentKey == nullptr) return;
  float value = 0;
  if (row.intMember != nullptr) {
    int number = 0;
    if (!engine.GetDocInt(row.documentKey, &number)) return;
    value = static_cast<float>(number);
  } else if (!engine.GetDocFloat(row.documentKey, &value)) {
    return;
  }
  if (!std::isfinite(value)) return;
  // Bounds count only when minValue is below maxValue; a row with both at 0 accepts every finite
  // value. The limits themselves are accepted.
  if (row.minValue < row.maxValue && (value < row.minValue || value > row.maxValue)) return;
  prosody::SetSetting(block, row, value);
}

template <typename Block>
void ReadDocSettings(const KalimoEngine& engine, Block& block, prosody::SettingTable<Block> table) {
  for (int i = 0; i < table.count; ++i) ReadDocSetting(engine, block, table.rows[i]);
}

template <typename Block>
void WriteDocSettings(KalimoEngine& engine, const Block& block, prosody::SettingTable<Block> table) {
  for (int i = 0; i < table.count; ++i) {
    const prosody::SettingRow<Block>& row = table.rows[i];
    if (row.documentKey == nullptr) continue;
    if (row.intMember != nullptr) engine.SetDocInt(row.documentKey, block.*row.intMember);
    else engine.SetDocFloat(row.documentKey, block.*row.floatMember);
  }
}

// Takes out the same keys that WriteDocSettings would write, so values loaded earlier are not
// saved again.
template <typename Block>
void RemoveDocSettings(KalimoEngine& engine, prosody::SettingTable<Block> table) {
  for (int i = 0; i < table.count; ++i)
    if (table.rows[i].documentKey != nullptr) engine.RemoveDocKey(table.rows[i].documentKey);
}

std::string TargetKey(int i) { return "targ" + std::to_string(i); }

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineProsody(); }

void KalimoEngineProsody::SetF0RangeChooser(F0RangeChooser chooser) { gF0RangeChooser = std::move(chooser); }

KalimoEngineProsody::KalimoEngineProsody() : KalimoEngine("Kalimo", 1) {
  // Only the speech is required: the other three can be derived from it.
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("f0  "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("int "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("paus"), ChannelDeclaration::kOptional);
  SetDocType("KOD",
             "Prosody files (*.KOD)|*.KOD|UVO2 files(*.wa1)|*.wa1|UVO1files (*.par)|*.par|Wave files (*.wav)|*.wav||");
  SetProgramKeyTable(kKeyTable, ProgramKeys());
  SetKeyTable(kKeyTable);
  ResetF0Settings();
  ResetMomelSettings();
  LoadPauseSettings();
  LoadChannelScales();
  f0FromFile_ = 1;
  noteNames_ = std::make_unique<cUnitConverter>(1, 2, Text(4350) == "DOREMIFA" ? 1 : 0);
}

// The graphs and derived data are released here, while the base engine they are registered with
// still exists.
KalimoEngineProsody::~KalimoEngineProsody() {
  DeleteSheetPages();
  FreeDerivedData();
  noteNames_.reset();
}

void KalimoEngineProsody::ResetF0Settings() {
  prosody::ResetF0Settings(f0Settings_);
  f0SettingsChanged_ = 0;
}

void KalimoEngineProsody::ResetMomelSettings() { prosody::ResetMomelSettings(momel_); }

void KalimoEngineProsody::LoadPauseSettings() { prosody::LoadPauseSettings(pauseSettings_, GetRegistry()); }

void KalimoEngineProsody::LoadChannelScales() {
  // The order must follow the Row enum, because the index into this list is also the index into
  // scales_.
  static constexpr FOURCC kCodes[kRowCount] = {FourCC("wave"), FourCC("f0  "), FourCC("int "), FourCC("paus")};
  for (int r = 0; r < kRowCount; ++r) GetChannelScale(kCodes[r], &scales_[r]);
}

// Returns the engine to the state without a document. The four signals are only forgotten, not
// deleted, as the base engine owns them; the melody, targets and curves are the engine's own and
// are freed.
void KalimoEngineProsody::FreeDerivedData() {
  // The statistics borrow the pause channel: they go first.
  pauseStatistics_.reset();
  speech_ = f0_ = intensity_ = pauses_ = nullptr;
  // The graphs show the melody and the targets: they go before them.
  DeleteGraphs();
  melody_.reset();
  f0Id_ = intensityId_ = pausesId_ = -1;
  targets_.reset();
  melodyOutsidePauses_.reset();
  intensityOutsidePauses_.reset();
  prosogram_.reset();
  zone_.Delete();
  zone_.SetAutomatic(false);
  recompute_.Cancel();
  FreePitchPeriods();
  computeF0_ = computeMelody_ = computeIntensity_ = computePauses_ = false;
}

int KalimoEngineProsody::OpenDocument(const char* path, int multi) {
  FreeDerivedData();
  // The error is recorded: whoever asked for the open says it, once.
  if (!KalimoEngine::OpenDocument(path, multi)) return 0;
  speech_ = GetSignal(FourCC("wave"));
  f0_ = GetSignal(FourCC("f0  "));
  intensity_ = GetSignal(FourCC("int "));
  pauses_ = GetSignal(FourCC("paus"));
  if (speech_ != nullptr) {
    // Without speech there is nothing to derive from, so these flags then stay false.
    computeF0_ = f0_ == nullptr;
    computeIntensity_ = intensity_ == nullptr;
    computePauses_ = pauses_ == nullptr;
  }
  if (f0_ != nullptr) {
    f0FromFile_ = 1;
    f0Id_ = FindSignalId(f0_);
    TakePitchPeriods(0);
    // MOMEL reads one period per step: with fewer than two periods there is no step to read,
    // and no melody to model.
    if (StepFromPeriods()) {
      // The windows follow the step: a second period starting at 10 ms gives a step of 10, a
      // window of 300 ms and a reduced window of 200 ms.
      momel_.windowMs = 30 * momel_.stepMs;
      momel_.reducedWindowMs = 20 * momel_.stepMs;
      computeMelody_ = true;
    }
  }
  if (pauses_ != nullptr) pausesId_ = FindSignalId(pauses_);
  return 1;
}

int KalimoEngineProsody::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngine::LoadDocument(archive);
  ReadDocSettings(*this, pauseSettings_, prosody::PauseSettingRows());
  ReadDocSettings(*this, f0Settings_, prosody::F0SettingRows());
  ReadDocSettings(*this, momel_, prosody::MomelSettingRows());
  // Stored targets stand in for modelling: ComputeF0AndMelody builds the melody from them
  // directly. A newly detected F0 raises the flag again in BuildF0Signal.
  if (LoadTargets()) computeMelody_ = false;
  const float duration = speech_ != nullptr ? speech_->GetDuration() : 0;
  if (zone_.Load(*this, "", duration)) StampRecomputation();
  return result;
}

bool KalimoEngineProsody::LoadTargets() {
  int count = 0;
  if (!GetDocInt("TARGETS", &count) || count <= 0) return false;
  const float duration = speech_ != nullptr ? speech_->GetDuration() : 0;
  auto targets = std::make_unique<DataCurve>();
  char text[KalimoEngine::kMaxDocText];
  // One buffer serves every key, so each text is copied out before the next lookup overwrites it.
  const auto lookup = [&](const char* key, std::string* out) {
    if (!GetDocText(key, text, sizeof text)) return false;
    *out = text;
    return true;
  };
  // The new curve replaces targets_ only once at least one target was read; otherwise the current
  // ones stay.
  if (prosody::ReadStoredTargets(count, duration, lookup, targets.get()) == 0) return false;
  targets_ = std::move(targets);
  return true;
}

void KalimoEngineProsody::StoreTargets() {
  // Keys of a longer list loaded with the document would otherwise be saved again.
  int stale = 0;
  if (GetDocInt("TARGETS", &stale))
    for (int i = 0; i < stale && i < (1 << 20); ++i) {
      const std::string key = TargetKey(i);
      char text[8];
      if (!GetDocText(key.c_str(), text, sizeof text)) break;
      RemoveDocKey(key.c_str());
    }
  // LoadTargets reads a missing count as no stored targets, so an empty list is stored by removing
  // the key.
  if (!targets_ || targets_->GetCount() == 0) {
    RemoveDocKey("TARGETS");
    return;
  }
  const unsigned n = targets_->GetCount();
  // Three targets give a count of 3 and the keys targ0 to targ2, each holding time and value as
  // LoadTargets looks them up.
  SetDocInt("TARGETS", static_cast<int>(n));
  for (unsigned i = 0; i < n; ++i)
    SetDocText(TargetKey(static_cast<int>(i)).c_str(), "%f,%f", static_cast<double>(targets_->GetX(i)),
               static_cast<double>(targets_->GetY(i)));
}

int KalimoEngineProsody::StoreDocument(DataArchive& archive) {
  // Everything is put into the document's keys before the base engine stores the document.
  zone_.Store(*this);
  WriteDocSettings(*this, pauseSettings_, prosody::PauseSettingRows());
  // F0 read from the recording was not detected with these settings.
  if (f0FromFile_) RemoveDocSettings(*this, prosody::F0SettingRows());
  else WriteDocSettings(*this, f0Settings_, prosody::F0SettingRows());
  WriteDocSettings(*this, momel_, prosody::MomelSettingRows());
  StoreTargets();
  return KalimoEngine::StoreDocument(archive);
}

// Derived before the pages are built.
int KalimoEngineProsody::ComputeMissingChannels() {
  if (speech_ == nullptr) return -1;
  if (computeIntensity_) ComputeIntensity();
  if (computeF0_) {
    // Printing never waits for an answer: the current settings are used.
    if (!IsUnattended()) {
      if (gF0RangeChooser) gF0RangeChooser(&f0Settings_, &f0SettingsChanged_, &f0PageShown_);
      else AskF0Range(&f0Settings_, &f0SettingsChanged_, &f0PageShown_);
    }
    // From here on StoreDocument writes the F0 settings instead of removing them.
    f0FromFile_ = 0;
  }
  ComputeF0AndMelody(0);
  // After the F0: the pauses are told from the voice by it too.
  if (computePauses_) DetectPauses();
  // The old statistics may borrow a replaced pause channel, so they are rebuilt on the current
  // one, or left null without pauses.
  pauseStatistics_.reset();
  if (pauses_ != nullptr) pauseStatistics_ = std::make_unique<cPauseStatistics>(pauses_);
  return 0;
}

int KalimoEngineProsody::CloseDocument() {
  FreeDerivedData();
  // LoadDocument changes only the settings it finds, so without these resets the next document
  // would inherit values from this one.
  ResetF0Settings();
  ResetMomelSettings();
  LoadPauseSettings();
  return KalimoEngine::CloseDocument();
}

// Matches by address, not by type. A signal's position in the list is not its id, which
// GetSignalAt hands back separately.
int KalimoEngineProsody::FindSignalId(const DataSignal* signal) const {
  for (int i = 0, n = GetSignalCount(0); i < n; ++i) {
    int id = -1;
    if (GetSignalAt(i, 0, &id) == signal) return id;
  }
  return -1;
}

bool KalimoEngineProsody::StepFromPeriods() {
  // Written as a negated comparison so that a NaN start is refused too. Only the step is set here:
  // callers derive the windows from it, and on false the previous step remains.
  if (periods_.size() < 2 || !(periods_[1].start > 0)) return false;
  momel_.stepMs = periods_[1].start;
  return true;
}
