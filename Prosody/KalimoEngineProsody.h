// The engine of the prosody program: a speech recording with its F0 ("f0  "), intensity
// ("int ") and pause ("paus") channels, and the melody modelled through MOMEL targets. The
// channels a recording lacks are derived from the speech and added to the document, so that
// saving writes them beside it; the melody stays the engine's own channel.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "KalimoEngine.h"
#include "ProsodySettings.h"

class cPauseStatistics;

class KalimoEngineProsody : public KalimoEngine {
 public:
  KalimoEngineProsody();
  ~KalimoEngineProsody() override;

  // Asked before the F0 of a recording without one is detected, so that the user gives the
  // speaker's F0 range: the program shows its F0 page on the settings; it may set the changed and
  // page-shown flags. Without a chooser the settings stay as they are.
  using F0RangeChooser = std::function<void(PitchParams* settings, int* changed, int* pageShown)>;
  static void SetF0RangeChooser(F0RangeChooser chooser);

  // Engine operations.
  int OpenDocument(const char* path, int multi) override;
  int CloseDocument() override;

  // Own operations.
  void FreeDerivedData();
  void ResetF0Settings();
  void ResetMomelSettings();
  void LoadPauseSettings();

  // The derived channels: 0 on success, -1 on failure (no speech, allocation or validity).
  int ComputeMissingChannels();
  int ComputeF0AndMelody(int rebuildGraph);
  int ComputeF0();
  int BuildF0Signal(int periodsAlreadyTaken);
  int TakePitchPeriods(int keepCurrentCopy);
  int FreePitchPeriods();
  int ComputeMelody();
  int ComputeIntensity();
  int DetectPauses();

  DataSignal* GetSpeech() const { return speech_; }
  // The speech channel's rate (Hz), 0 without a recording: the pause page refuses frames shorter
  // than one of its samples.
  int GetSpeechRate() const { return speech_ != nullptr ? static_cast<int>(speech_->GetSamplingRate()) : 0; }
  DataSignal* GetF0() const { return f0_; }
  DataSignal* GetIntensity() const { return intensity_; }
  DataSignal* GetPauses() const { return pauses_; }
  DataSignal* GetMelody() const { return melody_.get(); }
  DataCurve* GetTargets() const { return targets_.get(); }
  const std::vector<PitchPeriod>& GetPitchPeriodCopy() const { return periods_; }
  cPauseStatistics* GetPauseStatistics() const { return pauseStatistics_.get(); }
  int GetF0Id() const { return f0Id_; }
  int GetIntensityId() const { return intensityId_; }
  int GetPausesId() const { return pausesId_; }

  PitchParams& GetF0Settings() { return f0Settings_; }
  MomelSettings& GetMomelSettings() { return momel_; }
  PauseSettings& GetPauseSettings() { return pauseSettings_; }
  int IsF0FromFile() const { return f0FromFile_; }
  int IsF0SettingsChanged() const { return f0SettingsChanged_; }

  // The to-compute flags.
  bool IsF0ToCompute() const { return computeF0_; }
  bool IsMelodyToCompute() const { return computeMelody_; }
  bool IsIntensityToCompute() const { return computeIntensity_; }
  bool IsPausesToCompute() const { return computePauses_; }

 private:
  // A derived channel built from a curve at the speech's rate and duration, with the speech's
  // acquisition descriptor and empty information texts; null when it cannot be made.
  std::unique_ptr<DataSignal> DerivedChannel(FOURCC type, const DataCurve& curve) const;
  // Puts a derived channel in the document in place of the current one of its type (removed by
  // its id); keeps the new id. -1 when there is none or the document refuses it.
  int ReplaceChannel(std::unique_ptr<DataSignal> channel, DataSignal** current, int* id);
  void RemoveChannel(DataSignal** current, int* id);
  // The document's id of a signal of the last take, -1 when it is not there.
  int FindSignalId(const DataSignal* signal) const;
  // The MOMEL step from the start of the second period, and the windows from the step; nothing
  // with fewer than two periods or a second period that does not start after 0.
  bool StepFromPeriods();

  // The document's signals (the base engine owns them).
  DataSignal* speech_ = nullptr;
  DataSignal* f0_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* pauses_ = nullptr;
  int f0Id_ = -1;
  int intensityId_ = -1;
  int pausesId_ = -1;

  std::unique_ptr<DataSignal> melody_;
  std::unique_ptr<DataCurve> targets_;
  std::vector<PitchPeriod> periods_;
  std::unique_ptr<cPauseStatistics> pauseStatistics_;

  PitchParams f0Settings_;
  int f0SettingsChanged_ = 0;
  int f0PageShown_ = 0;
  int f0FromFile_ = 1;
  MomelSettings momel_;
  PauseSettings pauseSettings_;

  bool computeF0_ = false;
  bool computeMelody_ = false;
  bool computeIntensity_ = false;
  bool computePauses_ = false;
};
