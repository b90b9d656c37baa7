#include "KalimoEngineProsody.h"

#include <utility>

#include "DspPause.h"
#include "UserMessage.h"

namespace {

KalimoEngineProsody::F0RangeChooser gF0RangeChooser;

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineProsody(); }

void KalimoEngineProsody::SetF0RangeChooser(F0RangeChooser chooser) { gF0RangeChooser = std::move(chooser); }

KalimoEngineProsody::KalimoEngineProsody() : KalimoEngine("Kalimo", 1) {
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("f0  "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("int "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("paus"), ChannelDeclaration::kOptional);
  SetDocType("KOD",
             "Prosody files (*.KOD)|*.KOD|UVO2 files(*.wa1)|*.wa1|UVO1files (*.par)|*.par|Wave files (*.wav)|*.wav||");
  ResetF0Settings();
  ResetMomelSettings();
  LoadPauseSettings();
  f0FromFile_ = 1;
}

KalimoEngineProsody::~KalimoEngineProsody() { FreeDerivedData(); }

void KalimoEngineProsody::ResetF0Settings() {
  prosody::ResetF0Settings(f0Settings_);
  f0SettingsChanged_ = 0;
}

void KalimoEngineProsody::ResetMomelSettings() { prosody::ResetMomelSettings(momel_); }

void KalimoEngineProsody::LoadPauseSettings() { prosody::LoadPauseSettings(pauseSettings_, GetRegistry()); }

void KalimoEngineProsody::FreeDerivedData() {
  // The statistics borrow the pause channel: they go first.
  pauseStatistics_.reset();
  speech_ = f0_ = intensity_ = pauses_ = nullptr;
  melody_.reset();
  f0Id_ = intensityId_ = pausesId_ = -1;
  targets_.reset();
  FreePitchPeriods();
  computeF0_ = computeMelody_ = computeIntensity_ = computePauses_ = false;
}

int KalimoEngineProsody::OpenDocument(const char* path, int multi) {
  FreeDerivedData();
  if (!KalimoEngine::OpenDocument(path, multi)) {
    torvi::ShowUserMessage(GetErrorText(), "File Open", torvi::MB_OK | torvi::MB_ICONHAND);
    return 0;
  }
  speech_ = GetSignal(FourCC("wave"));
  f0_ = GetSignal(FourCC("f0  "));
  intensity_ = GetSignal(FourCC("int "));
  pauses_ = GetSignal(FourCC("paus"));
  if (speech_ != nullptr) {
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
      momel_.windowMs = 30 * momel_.stepMs;
      momel_.reducedWindowMs = 20 * momel_.stepMs;
      computeMelody_ = true;
    }
  }
  if (pauses_ != nullptr) pausesId_ = FindSignalId(pauses_);
  return 1;
}

// Derived before the pages are built.
int KalimoEngineProsody::ComputeMissingChannels() {
  if (speech_ == nullptr) return -1;
  if (computeIntensity_) ComputeIntensity();
  if (computePauses_) DetectPauses();
  pauseStatistics_.reset();
  if (pauses_ != nullptr) pauseStatistics_ = std::make_unique<cPauseStatistics>(pauses_);
  if (computeF0_) {
    if (gF0RangeChooser) gF0RangeChooser(&f0Settings_, &f0SettingsChanged_, &f0PageShown_);
    f0FromFile_ = 0;
  }
  ComputeF0AndMelody(0);
  return 0;
}

int KalimoEngineProsody::CloseDocument() {
  FreeDerivedData();
  ResetF0Settings();
  ResetMomelSettings();
  LoadPauseSettings();
  return KalimoEngine::CloseDocument();
}

int KalimoEngineProsody::FindSignalId(const DataSignal* signal) const {
  for (int i = 0, n = GetSignalCount(0); i < n; ++i) {
    int id = -1;
    if (GetSignalAt(i, 0, &id) == signal) return id;
  }
  return -1;
}

bool KalimoEngineProsody::StepFromPeriods() {
  if (periods_.size() < 2 || !(periods_[1].start > 0)) return false;
  momel_.stepMs = periods_[1].start;
  return true;
}
