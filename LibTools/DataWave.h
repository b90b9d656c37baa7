// A signal read from and written to WAVE files (16-bit PCM, one or two channels), keeping the
// wave format of the file it read. The first channel is the signal's own samples; a two-channel
// file also fills a second channel, and is saved as two mono files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "DataRichSignal.h"

namespace chunkel {

// The 18-byte format block of a WAVE 'fmt ' chunk.
struct WaveFormat {
  static constexpr std::size_t kBytes = 18;
  // What a plain PCM 'fmt ' chunk holds: the block without its extra size.
  static constexpr std::size_t kPcmBytes = 16;
  WORD formatTag = 1;
  WORD channels = 1;
  DWORD samplesPerSec = 0;
  DWORD avgBytesPerSec = 0;
  WORD blockAlign = 2;
  WORD bitsPerSample = 16;
  WORD extraSize = 0;
};
// The stored block's bytes; a shorter block (the 16-byte PCM chunk) leaves the rest 0.
WaveFormat DecodeWaveFormat(const BYTE* data, std::size_t size);
void EncodeRecord(const WaveFormat& format, std::vector<BYTE>& out);

class DataWave : public DataRichSignal {
  DECLARE_RUNTIME_CLASS(DataWave, DataRichSignal)

 public:
  static constexpr WORD kPcm = 1;

  DataWave();
  // Probes the file and opens it by its format.
  DataWave(const char* path, int load);
  // An empty signal at the rate, 16-bit PCM of that many channels.
  DataWave(int rate, int channels);
  ~DataWave() override;

  // Reads the file by the signal's format code, then its WAVE chunks; 1 or 0. Without load the
  // samples stay in the file: count, rate and format are known at once.
  virtual int Open(const char* path, int load);
  // 'WAVE' writes one mono file, raw and text formats go to DataRichSignal::Write; a signal of
  // two channels writes the files "<name>1" and "<name>2" beside the path, one a channel, in every
  // format. The INFO list (WAVE) only with extraInfo.
  virtual int Save(const char* path, FOURCC format, int extraInfo);
  // The files Save writes for that path and format: the path itself, or one a channel.
  std::vector<std::string> TargetPaths(const char* path, FOURCC format) const;
  // The samples, then a 16-bit mono PCM format; the second channel is dropped.
  virtual int SetSamples(int rate, DWORD count, const short* samples);
  // A rate of 0 or less counts as 0 (no valid signal); the format follows.
  virtual void SetRate(int rate);

  void SetStereo(int stereo);
  void SetWaveFormat(WORD tag, WORD channels, WORD bits);
  int GetChannelCount() const { return format_.channels; }
  const WaveFormat& GetWaveFormat() const { return format_; }
  // The name of the current format tag; "" for a tag not in the table.
  const char* GetFormatTagName() const;
  static const char* GetFormatTagName(WORD tag);
  const short* GetSecondChannel() const { return second_.empty() ? nullptr : second_.data(); }

  // On the tree kept by the RIFF read: format, count and rate, and with load the samples. 0
  // (invalid data reported, signal reset) when the file is no usable WAVE file; 1 otherwise, also
  // when the samples could not be read (the signal is then not valid).
  int ReadWaveChunks(int load);
  int WriteWave(const char* path, int extraInfo, int channel);

  void Reset() override;

 protected:
  void InitWave();
  // One channel (1 or 2) of the signal into one file of the format.
  virtual int SaveChannel(const char* path, FOURCC format, int extraInfo, int channel);
  // `write` run with the channel's samples as the signal's own.
  template <typename Write>
  int WithChannel(int channel, Write write) {
    const bool second = channel == 2 && !second_.empty();
    if (second) SwapSamples(second_);
    SetStreamChannel(channel == 2 && StreamChannels() == 2 ? 1 : 0);
    const int result = write();
    SetStreamChannel(0);
    if (second) SwapSamples(second_);
    return result;
  }
  // Reports invalid data and resets; 0.
  int InvalidData();

 private:
  int ReadWaveData(const DataChunk& data);
  // Leaves the samples in the file for the writers; 0 (reported) when it cannot be opened.
  int StreamWaveData(const DataChunk& data);

  WaveFormat format_;
  SampleVector second_;
};

}  // namespace chunkel
