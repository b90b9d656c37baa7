// The sound-card recorder's document: one recording session of one or two channels at 22050 Hz.
// It configures the channels from the command line, runs the sound input, scales and centres
// every incoming batch, keeps the latest samples for display, appends them to the work files
// while recording, analyses each channel (level, F0, buzzer calibration) on a worker of its own,
// and in block mode writes every batch into the shared record map for the analysis program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CDocument.h"
#include "CTapiroCommandLineInfo.h"
#include "ChannelAnalysisBlock.h"
#include "WinTypes.h"
#include "WindowMessage.h"

class DataCurve;
class DataSignal;
class LibRecorderClaim;
class LibRegistry;
class MciWaveIn;
struct PitchPeriod;
namespace torvi::io {
class File;
}
namespace torvi::sys {
class FileMapping;
class NamedMutex;
}  // namespace torvi::sys

class CTapiroDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CTapiroDoc, CDocument)

 public:
  static constexpr unsigned kSamplingRate = 22050;
  static constexpr int kMaxChannels = 2;
  static constexpr std::size_t kRawBytes = 300000;       // 50 input buffers of two channels
  static constexpr std::size_t kChannelSamples = 150000;  // per channel
  static constexpr unsigned kMapWaitMs = 5000;
  // The most samples per channel the analysis program's reader takes from one map block.
  static constexpr std::uint32_t kMapChannelSamples = 32768;

  // The command line of the running application.
  CTapiroDoc();
  explicit CTapiroDoc(const CTapiroCommandLineInfo& commandLine);
  ~CTapiroDoc() override;

  // Empty title; the channels from the command line.
  BOOL OnNewDocument() override;

  // Opens and starts the input with notifications to the window, starts one worker per
  // channel and the offset estimation: 0, or -1 when the input cannot be opened.
  int StartAcquisition(HWND window);
  // Which input could not be opened, and what the system said; empty while none failed.
  const std::string& GetInputFailure() const { return inputFailure_; }
  // One input notification: reads, scales and centres the batch, records it, hands it to the
  // workers, feeds the map, and ends a calibration that has run its time.
  void OnInputData();
  // FALSE, and nothing recorded, while another recorder writes the exchange files of the
  // temporary folder (their names are fixed): GetStartRefusal then says who.
  BOOL StartRecording();
  const std::string& GetStartRefusal() const { return startRefusal_; }
  void StopRecording();
  // The live F0 upper limit of the register (0 to 4), kept in channel 1's block.
  double SetF0Register(int index);
  void StartCalibration();
  void RecallCalibration();

  // Channel 1 or 2. The level corrected by the channel's calibration (dB), the F0 (Hz), both 0
  // without an analysis block; the peak absolute sample of the last batch.
  double GetLevel(int channel);
  double GetF0(int channel);
  // Both of the same block, read at once: what a point of a voice range profile pairs.
  void GetF0AndLevel(int channel, double* f0, double* level);
  int GetPeak(int channel) const;
  // Writes the last batch into the record map (block mode).
  void WriteRecordMap();

  // Turns the work files into the signal files of the recording in the result folder, the input
  // stopped meanwhile: 0, or -1 when a file could not be written (the others still are, the work
  // files stay as they were, and GetFailedFiles names what is missing).
  int SaveSignals();
  // Whether the last SaveSignals found no sample to write (a take stopped before the first
  // buffer): no file was then written.
  BOOL NothingRecorded() const { return nothingRecorded_; }
  const std::vector<std::string>& GetFailedFiles() const { return failedFiles_; }
  // The F0 of a whole channel at `rate` for the recording's register: the curve of its periods
  // (start in ms, F0) and the detector's period records as they come. -1 when the detector
  // could not be set up, else 0.
  int computeF0(DataCurve* curve, int rate, int count, const short* samples, int* periodCount,
                std::vector<PitchPeriod>* periods);
  // The work file of a channel (0 or 1) in the temporary folder.
  std::string WorkFilePath(int channel) const;
  // The upper F0 limit of the files' detection for a register (0 to 4).
  static double FileF0Limit(int index);
  LibRegistry* GetRegistry() const { return registry_.get(); }

  // Configuration.
  int GetChannelCount() const { return channelCount_; }
  int GetF0Switch(int channel) const { return channel == 1 ? f0Ch1_ : channel == 2 ? f0Ch2_ : 0; }
  int GetIntensitySwitch(int channel) const { return channel == 1 ? intCh1_ : channel == 2 ? intCh2_ : 0; }
  BOOL HasEgg() const { return egg_; }
  BOOL GetInvert() const { return invert_; }
  const CTapiroCommandLineInfo& GetCommandLine() const { return commandLine_; }
  const std::string& GetResultFolder() const { return resultFolder_; }
  int GetF0Register() const { return f0Register_; }

  // Settings.
  double GetInputGain() const { return inputGain_; }
  void SetInputGain(double dB) { inputGain_ = dB; }
  int GetBuzzerFreq() const { return buzzerFreq_; }
  void SetBuzzerFreq(int hz) { buzzerFreq_ = hz; }
  int GetBuzzerdB() const { return buzzerdB_; }
  void SetBuzzerdB(int dB) { buzzerdB_ = dB; }
  float GetLastCalibrationValue() const { return lastCalibrationValue_; }
  float GetCalibrationValue(int channel) const;
  BOOL IsCalibrating() const { return calibrating_; }

  // State of the input and of the recording.
  BOOL HasData() const { return hasData_; }
  BOOL IsRecording() const { return recording_; }
  std::uint64_t GetRecordedBytes() const { return recordedBytes_; }
  // The last batch of a channel (1 or 2), scaled and centred.
  const short* GetSamples(int channel) const;
  int GetSampleCount(int channel) const;
  short GetOffset(int channel) const;
  // Why the recording stopped by itself (a failed write, the input lost); empty while none.
  const std::string& GetRecordingError() const { return recordingError_; }
  // Frames the input dropped while recording (the user-interface thread fell behind).
  std::uint64_t GetLostFrames() const { return lostFrames_; }
  // Batches whose record-map write was skipped (the reader held the map past the wait).
  int GetSkippedMapWrites() const { return skippedMapWrites_; }
  MciWaveIn* GetWaveIn() const { return waveIn_.get(); }

  // The worker of one channel.
  static void AnalysisThread(ChannelAnalysisBlock* block);

 private:
  void CreateRecordMap();
  void ConfigureChannels();
  void ScaleBatch(int channel, const short* source, std::size_t stride, int count);
  void AppendToWorkFiles();
  void StopRecordingOnFault(const std::string& reason);
  void EstimateOffsets();
  void HandOffToWorkers();
  void EndCalibrationWhenDue();
  void StopWorkers();
  // Signal files.
  bool ReadWorkFile(int channel, std::vector<short>& samples);
  bool WriteSignal(DataSignal& signal, const std::string& path, bool uncalibrated);
  void WriteF0File(const std::string& path, const std::vector<short>& samples, bool fromEgg);

  CTapiroCommandLineInfo commandLine_;
  std::unique_ptr<LibRegistry> registry_;

  unsigned samplingRate_ = kSamplingRate;
  int channelCount_ = 0;
  int f0Ch1_ = 0, intCh1_ = 0, f0Ch2_ = 0, intCh2_ = 0;
  BOOL egg_ = FALSE;
  BOOL invert_ = FALSE;

  std::vector<std::uint8_t> raw_;
  std::array<std::vector<short>, kMaxChannels> samples_;
  std::array<int, kMaxChannels> counts_ = {};
  std::array<int, kMaxChannels> peaks_ = {};

  BOOL hasData_ = FALSE;
  BOOL recording_ = FALSE;
  std::uint64_t recordedBytes_ = 0;
  std::string recordingError_;
  std::string inputFailure_;
  std::uint64_t lostFrames_ = 0;
  std::uint64_t lostFramesSeen_ = 0;
  int skippedMapWrites_ = 0;

  double inputGain_ = 0.0;
  int buzzerFreq_ = 2300;
  int buzzerdB_ = 85;
  float lastCalibrationValue_ = 0.0f;
  std::array<float, kMaxChannels> calibrationValue_ = {};
  BOOL calibrating_ = FALSE;
  std::uint32_t calibrationStart_ = 0;

  std::uint32_t offsetStart_ = 0;  // 0 once the estimation is over
  std::array<double, kMaxChannels> offsetSum_ = {};
  std::array<int, kMaxChannels> offsetCount_ = {};
  std::array<short, kMaxChannels> offset_ = {};

  int f0Register_ = 0;
  std::string resultFolder_;
  std::array<std::string, kMaxChannels> workPaths_;
  std::array<std::unique_ptr<torvi::io::File>, kMaxChannels> workFiles_;
  std::array<std::uint64_t, kMaxChannels> workSamples_ = {};  // whole samples in each work file

  std::unique_ptr<torvi::sys::NamedMutex> mapMutex_;
  std::unique_ptr<torvi::sys::FileMapping> map_;

  std::unique_ptr<MciWaveIn> waveIn_;
  std::array<std::unique_ptr<ChannelAnalysisBlock>, kMaxChannels> blocks_;

  std::vector<std::string> failedFiles_;
  // Held from the first recording until the document ends: the work files, then the signal
  // files written from them, are this recorder's alone.
  std::unique_ptr<LibRecorderClaim> filesClaim_;
  std::string startRefusal_;

  BOOL nothingRecorded_ = FALSE;
  UINT msgPoll_ = 0;
  UINT msgCalibrateEnded_ = 0;
};
