// The end of a recording: the work files become the signal files that the analysis programs
// open, one per recorded channel, with the F0 and the intensity derived from them.
#include <algorithm>
#include <cstring>
#include <memory>

#include "CTapiroDoc.h"
#include "DataCurve.h"
#include "DataRiff.h"
#include "DataSignal.h"
#include "DspCutFundamental.h"
#include "DspPitch.h"
#include "FileIo.h"
#include "FileLookup.h"
#include "LibRegistry.h"
#include "MathIntensity.h"
#include "MciWaveIn.h"
#include "Trace.h"

namespace {

constexpr double kIntensityWindowMs = 10.0;
constexpr short kFullScale = 0x7fff;

// Upper F0 limits of the whole-channel detection for the registers low to soprano (Hz); wider
// than the live ones, which follow one block at a time.
constexpr double kFileF0Limits[] = {175.0, 400.0, 650.0, 1700.0, 2000.0};

float DurationMs(std::size_t samples) {
  return static_cast<float>(static_cast<double>(samples) * 1000.0 / CTapiroDoc::kSamplingRate);
}

// The EGG is recorded upside down by some electroglottographs: each code becomes its bitwise
// complement, so 0 gives -1 and 32767 gives -32768 (a negation would overflow).
void Invert(std::vector<short>& samples) {
  for (short& s : samples) s = static_cast<short>(~s);
}

}  // namespace

double CTapiroDoc::FileF0Limit(int index) { return index >= 0 && index <= 4 ? kFileF0Limits[index] : 0.0; }

bool CTapiroDoc::ReadWorkFile(int channel, std::vector<short>& samples) {
  samples.clear();
  const std::string path = WorkFilePath(channel);
  int error = 0;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read, &error);
  if (!file) {
    torvi::TraceFormat("CTapiroDoc : the work file %s cannot be read (%s)\n", path.c_str(), std::strerror(error));
    return false;
  }
  const std::int64_t size = file->Size();
  const std::size_t count = size > 0 ? static_cast<std::size_t>(size / 2) : 0;
  if (count == 0) {
    torvi::TraceFormat("CTapiroDoc : the work file %s holds no sample\n", path.c_str());
    return false;
  }
  samples.resize(count);
  if (!file->ReadExact(samples.data(), count * 2)) {
    torvi::TraceFormat("CTapiroDoc : the work file %s cannot be read whole\n", path.c_str());
    samples.clear();
    return false;
  }
  return true;
}

bool CTapiroDoc::WriteSignal(DataSignal& signal, const std::string& path, bool uncalibrated) {
  bool written = false;
  if (signal.GetSampleCount() > 0 && signal.GetData() != nullptr) {
    DataRiff* root = signal.BuildWSIGTree();
    if (uncalibrated) {
      // Intensity measured without a calibration: {size 12, 0, 0}.
      const unsigned char ical[12] = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      auto* chunk = new DataRiff(FourCC("ical"), sizeof ical, ical);
      if (!chunk->IsValid() || !root->AddChild(chunk)) delete chunk;
    }
    int error = 0;
    // Patient recordings under fixed names in the exchange folder: private, as the work files.
    auto file = torvi::io::AtomicFile::Create(path, &error, 0600);
    written = file && root->Write(&file->Stream()) == 0 && file->Commit();
  }
  if (!written) {
    torvi::TraceFormat("CTapiroDoc : %s cannot be written\n", path.c_str());
    failedFiles_.push_back(path.substr(path.find_last_of('/') + 1));
  }
  return written;
}

void CTapiroDoc::WriteF0File(const std::string& path, const std::vector<short>& samples, bool fromEgg) {
  DataCurve curve;
  int count = 0;
  std::vector<PitchPeriod> periods;
  computeF0(&curve, static_cast<int>(kSamplingRate), static_cast<int>(samples.size()), samples.data(), &count, &periods);
  const float duration = DurationMs(samples.size());
  std::unique_ptr<DataSignal> f0;
  if (curve.GetCount() > 0) {
    f0 = std::make_unique<DataSignal>(FourCC("f0  "), kSamplingRate, duration, &curve, 0);
  }
  if (!f0 || f0->GetSampleCount() == 0) {
    // No period found: the file still covers the recording, unvoiced throughout.
    torvi::TraceText("CTapiroDoc : no F0 found, the F0 file holds zeros\n");
    f0 = std::make_unique<DataSignal>();
    std::vector<short> zeros(std::max<std::size_t>(samples.size(), 1), 0);
    f0->InitSamples(kSamplingRate, static_cast<unsigned>(zeros.size()), zeros.data());
    f0->SetDescriptor(FourCC("f0  "), 1.0, nullptr, nullptr, 0, kFullScale);
    count = 0;
  }
  f0->SetInfo("", "");
  f0->SetAcqDescriptor(3, 0, 16, 0, 22050, 2);
  if (count > 0) f0->SetPitchPeriods(periods.data(), static_cast<unsigned>(count));
  if (fromEgg) f0->SetPitchSource(1, 1);
  if (commandLine_.GetFirstGeneration()) f0->ConvertTo12Bits();
  WriteSignal(*f0, path, false);
}

int CTapiroDoc::SaveSignals() {
  failedFiles_.clear();
  nothingRecorded_ = FALSE;
  if (waveIn_) waveIn_->Stop();
  const bool firstGeneration = commandLine_.GetFirstGeneration() != FALSE;
  const std::string base = resultFolder_ + (firstGeneration ? "siguvo" : "record");
  // The files of an earlier recording must not pass for parts of this one.
  std::vector<torvi::sys::FolderEntry> stale;
  torvi::sys::ListFolder(resultFolder_, firstGeneration ? "siguvo.*" : "record.*", stale);
  for (const torvi::sys::FolderEntry& entry : stale) {
    if (entry.isDirectory) continue;
    if (!torvi::io::Remove(resultFolder_ + entry.name)) {
      torvi::TraceFormat("CTapiroDoc : %s cannot be deleted\n", entry.name.c_str());
    }
  }

  std::vector<short> samples;
  if (channelCount_ >= 1 && ReadWorkFile(0, samples)) {
    const bool eggOnly = channelCount_ == 1 && egg_;
    if (eggOnly && invert_) Invert(samples);
    DataSignal channel;
    channel.InitSamples(kSamplingRate, static_cast<unsigned>(samples.size()), samples.data());
    channel.SetDescriptor(FourCC(eggOnly ? "glo " : "wave"), 1.0, "", eggOnly ? "e.g.g" : "speech signal", 0,
                          kFullScale);
    channel.SetInfo("", "");
    channel.SetAcqDescriptor(3, 0, 16, 0, 100000, 16);
    if (firstGeneration) channel.ConvertTo12Bits();
    WriteSignal(channel, base + (firstGeneration ? ".par" : eggOnly ? ".egg" : ".wa1"), false);

    if (f0Ch1_ == 1) WriteF0File(base + ".f0", samples, false);
    if (intCh1_) {
      const float calibration = calibrationValue_[0];
      MathIntensity intensity(static_cast<float>(kSamplingRate), static_cast<float>(kIntensityWindowMs),
                              static_cast<int>(samples.size()), samples.data(), 1);
      intensity.SetReferenceLevel(calibration > 0.0f ? ChannelAnalysisBlock::kReferenceLevel - (calibration - buzzerdB_)
                                                     : ChannelAnalysisBlock::kReferenceLevel);
      intensity.ComputeAll();
      std::unique_ptr<DataCurve> curve(intensity.TakeCurve());
      if (curve && curve->GetCount() > 0) {
        DataSignal level(FourCC("int "), firstGeneration ? kSamplingRate / 2 : kSamplingRate, DurationMs(samples.size()),
                         curve.get(), 0);
        level.SetInfo("", "");
        level.SetAcqDescriptor(3, 0, 16, 0, 22050, 2);
        if (firstGeneration) level.ConvertTo12Bits();
        WriteSignal(level, base + ".int", !(calibration > 0.0f));
      } else {
        torvi::TraceText("CTapiroDoc : the recording is too short for an intensity\n");
      }
    }
  } else if (channelCount_ >= 1) {
    // Stopped before the first buffer: there is no take, and no file must pass for one.
    nothingRecorded_ = TRUE;
  }

  if (!nothingRecorded_ && channelCount_ == kMaxChannels && ReadWorkFile(1, samples)) {
    if (egg_ && invert_) Invert(samples);
    DataSignal channel;
    channel.InitSamples(kSamplingRate, static_cast<unsigned>(samples.size()), samples.data());
    channel.SetDescriptor(FourCC(egg_ ? "glo " : "wav2"), 1.0, "", egg_ ? "e.g.g" : "speech signal", 0, kFullScale);
    channel.SetInfo("", "");
    channel.SetAcqDescriptor(3, 0, 16, 0, 22050, 2);
    if (firstGeneration) channel.ConvertTo12Bits();
    WriteSignal(channel, base + (firstGeneration ? ".par" : egg_ ? ".egg" : ".wa2"), false);
    // Channel 2's F0 takes the place of channel 1's.
    if (f0Ch2_) WriteF0File(base + ".f0", samples, commandLine_.GetF0Egg() != FALSE);
  }

  std::vector<short>().swap(samples);
  if (waveIn_) waveIn_->Start();
  return failedFiles_.empty() ? 0 : -1;
}

int CTapiroDoc::computeF0(DataCurve* curve, int rate, int count, const short* samples, int* periodCount,
                          std::vector<PitchPeriod>* periods) {
  if (periodCount) *periodCount = 0;
  if (periods) periods->clear();
  const double limit = FileF0Limit(f0Register_);
  cPitchDetector detector(rate, count, samples, 0, 1, 30.0f, static_cast<float>(limit), 1);
  if (detector.IsNotValid()) return -1;
  torvi::TraceText("CTapiroDoc::computeF0 Now");
  if (commandLine_.GetAmdf()) {
    detector.SetDetectionMode(1);
    detector.SetMedianSize(5);
  } else {
    detector.SetDetectionMode(commandLine_.GetF0Egg() ? 3 : 4);
    detector.SetMedianSize(3);
  }
  detector.SetGrainSize(1);
  detector.SetPitchLimits(50.0f, static_cast<float>(limit));
  if (detector.Run() == 0) {
    std::vector<PitchPeriod> records(detector.GetResults(), detector.GetResults() + detector.GetResultCount());
    // A voice above the register's limit is read at a subharmonic: none of its F0 is saved.
    UnvoiceAboveLimit(records, samples, count, rate, limit);
    for (const PitchPeriod& r : records) {
      if (curve) curve->AddPoint(r.start, r.f0, 0);
    }
    if (periodCount) *periodCount = static_cast<int>(records.size());
    if (periods) periods->swap(records);
  }
  return 0;
}
