// Turns a signal file of one format into a file of another: every source is read into one
// DataWsig, kept until the next read, and written through its Save. A conversion leaves the
// samples of WAVE, WSIG and raw sources in their file, so its signal then holds none. The
// editor's form converts one file with it, its batch one converter a file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DataWsig.h"

namespace chunkel {

class RiffConvert {
 public:
  // Format numbers, the same for sources and targets.
  enum Format {
    kWaveFile = 1,
    kWsigFile = 2,
    kOldFile = 3,  // or any format the probe recognises
    kTapeTrack = 4,
    kRaw8 = 5,
    kRawIntel = 6,
    kRawMotorola = 7,
    kTextInt = 8,
    kTextFloat = 9,
  };
  // Results of Read and Convert.
  enum Result { kFailed = 0, kDone = 1, kCancelled = 2 };

  RiffConvert();
  virtual ~RiffConvert();
  RiffConvert(const RiffConvert&) = delete;
  RiffConvert& operator=(const RiffConvert&) = delete;

  // The rate given to raw and text sources (Hz); 0 or less leaves them without a rate.
  void SetSamplingRate(int rate) { rate_ = rate; }
  // Writes the INFO strings into WAVE targets.
  void SetSaveExtraInfo(int flag) { saveExtraInfo_ = flag; }
  DataWsig* GetSignal() const { return signal_.get(); }

  // 1 when the file was read into a valid signal; 2 when it was not and the user chose Cancel;
  // 0 otherwise.
  int Read(const char* path, int source);
  // 1 when written; 2 when reading or writing failed and the user chose Cancel; 0 otherwise.
  int Convert(const char* sourcePath, int source, const char* targetPath, int target);
  // The files the last conversion wrote: the target path, or one file a channel beside it for a
  // two-channel source. Empty when it wrote nothing.
  const std::vector<std::string>& GetWrittenPaths() const { return written_; }

 private:
  // With `streamed`, the samples of WAVE, WSIG and raw sources are left in the file for the save.
  int ReadSource(const char* path, int source, bool streamed);

  std::unique_ptr<DataWsig> signal_;
  std::vector<std::string> written_;
  int saveExtraInfo_ = 0;
  int rate_ = 0;
};

}  // namespace chunkel
