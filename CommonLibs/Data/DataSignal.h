// One recorded channel in memory: its descriptors, information texts and 16-bit samples, with the
// pitch-period and EGG-cycle tables some channel types carry, and the records that travel
// unchanged between memory and the signal files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Object.h"
#include "WinTypes.h"

class DataCurve;
class DataRiff;

// The stored records below are plain structs in memory; each is written and read field by
// field, little-endian, by its own serialiser (never by copying the struct's bytes).

// What a channel is and how its 16-bit codes map to physical values ("sdsc", 128 bytes).
struct SignalDescriptor {
  static constexpr DWORD kSize = 128;
  DWORD size = 0;          // record size, 128 once filled
  FOURCC type = 0;         // channel code, see ChannelTypeTable
  char name[80] = {};      // NUL-terminated
  char unit[16] = {};      // NUL-terminated
  DWORD sampleCount = 0;
  DWORD samplingRate = 0;  // Hz
  short largestCode = 0;   // extrema of the codes present in the data
  short smallestCode = 0;
  short fullScaleCode = 0;
  short zeroCode = 0;
  LONG rangeInteger = 0;   // physical value of the full-scale code: integer part ...
  DWORD rangeMicros = 0;   // ... plus millionths
};

// How the channel was acquired ("adsc", 32 bytes, packed: fields at offsets 6 and 10 are not aligned).
struct AcqDescriptor {
  static constexpr DWORD kSize = 32;
  DWORD size = 0;
  short channels = 0;       // channels acquired together
  LONG sampleCount = 0;     // of the acquisition
  LONG samplingRate = 0;    // of the acquisition, Hz
  short bitsPerSample = 0;  // 8, 12 or 16
  LONG largestCode = 0;     // converter codes
  LONG smallestCode = 0;
  LONG zeroCode = 0;
  short recorderWord1 = 0;  // set by the recording program, carried unchanged
  short recorderWord2 = 0;
};

// The texts of a recording (a "LIST"/"INFO" chunk in a file). CP1252, NUL-terminated.
struct SignalInfo {
  static constexpr DWORD kSize = 776;
  DWORD size = 0;
  char creationDate[20] = {};  // "ICRD": year-month-day
  char copyright[80] = {};     // "ICOP"
  char software[80] = {};      // "ISFT": program that wrote the signal
  char name[80] = {};          // "INAM": title of the recording
  char comment[512] = {};      // "ICMT": the patient as bracket text
};

// One period of an F0 track ("ptch" records, 20 bytes). F0 0 marks an unvoiced stretch.
struct PitchPeriod {
  float start = 0;      // ms
  float end = 0;        // ms
  float f0 = 0;         // Hz; 0 unvoiced
  float amplitude = 0;  // peak of the speech signal within the period, fraction of full scale
  float peakTime = 0;   // ms, time of that peak
};

// One glottal cycle measured on the EGG ("eggd" records, 28 bytes).
struct EggCycle {
  float start = 0;          // ms, the pitch period's start
  float end = 0;            // ms, the pitch period's end
  float f0 = 0;             // Hz; 0 unvoiced
  float closing = 0;        // ms, EGG rises through the threshold
  float opening = 0;        // ms, it next falls through the threshold
  float nextClosing = 0;    // ms, it next rises through the threshold
  float closedQuotient = 0; // (opening - closing) / (nextClosing - closing); 0 when not measured
};

// Where an F0 track came from ("fsrc", 8 bytes): code = a + 2 x b; 3 means F0 from the EGG.
struct PitchSource {
  static constexpr LONG kSize = 8;
  LONG size = 0;
  LONG code = 0;
};

// Calibration of an intensity channel ("ical", 12 bytes), carried unchanged.
struct IntensityCalibration {
  static constexpr LONG kSize = 12;
  LONG size = 0;
  LONG value1 = 0;
  LONG value2 = 0;
};

// The known channel codes with their name, unit and default display range.
struct ChannelType {
  FOURCC code;
  const char* name;
  const char* unit;
  float defaultMin;
  float defaultMax;
};

class ChannelTypeTable {
 public:
  static constexpr int kRowCount = 26;
  // The first row with the code, or null when the code is not in the table.
  static const ChannelType* Find(FOURCC code);
  static const ChannelType* Rows();
  // Empty text for an unknown code.
  static const char* GetTypeName(FOURCC code);
  static const char* GetTypeUnit(FOURCC code);
  // The unit and the default range; "?" and the outputs untouched for an unknown code.
  static const char* GetTypeDefaults(FOURCC code, float* minimum, float* maximum);
};

class DataSignal : public CObject {
  DECLARE_RUNTIME_CLASS(DataSignal, CObject)

 public:
  enum FileType { kNoFile = 0, kWsigFile = 1, kWaveFile = 2, kOldFile = 3 };

  DataSignal();
  // Reads a WSIG, WAVE or old single-channel file; an unreadable file leaves an invalid signal.
  explicit DataSignal(const char* path);
  // The descriptor is copied (its sample count must be non-zero) with that many samples; a null
  // acquisition descriptor leaves a cleared one of size 32.
  DataSignal(const char* name, const SignalDescriptor* descriptor, const AcqDescriptor* acq,
             const short* samples);
  // Samples a point curve at a fixed rate: fill mode 0 holds, 1 interpolates linearly, 2 joins
  // the points by half-parabolas flat at both ends. Codes c stand for c x M / 32767, M being the
  // largest |y| of the curve.
  DataSignal(FOURCC type, unsigned rate, float durationMs, const DataCurve* curve, int fillMode);
  DataSignal(const DataSignal& other);
  DataSignal& operator=(const DataSignal&) = delete;
  ~DataSignal() override;

  void Init();
  void Reset();
  void Copy(const DataSignal& other);

  bool IsValid();
  void AssertValid() const;
  void Dump() const;

  // Channel type table, by code and for this signal's own type.
  static const char* GetTypeName(FOURCC code) { return ChannelTypeTable::GetTypeName(code); }
  static const char* GetTypeUnit(FOURCC code) { return ChannelTypeTable::GetTypeUnit(code); }
  static const char* GetTypeDefaults(FOURCC code, float* minimum, float* maximum) {
    return ChannelTypeTable::GetTypeDefaults(code, minimum, maximum);
  }
  const char* GetTypeName() const { return ChannelTypeTable::GetTypeName(descriptor_.type); }

  // Records.
  void SetDescriptor(FOURCC type, double range, const char* unit, const char* name, short zero,
                     short fullScale);
  const SignalDescriptor& GetDescriptor() const { return descriptor_; }
  void SetAcqDescriptor(short recorderWord1, short recorderWord2, short channels, LONG sampleCount,
                        LONG rate, short bits);
  int GetAcqDescriptor(AcqDescriptor* out) const;
  const AcqDescriptor& GetAcq() const { return acq_; }
  void SetInfo(const char* name, const char* comment);
  const SignalInfo& GetInfo() const { return info_; }
  const char* GetInfoName() const { return info_.name; }
  const char* GetInfoComment() const { return info_.comment; }
  const char* GetInfoSoftware() const { return info_.software; }
  int GetCreationDate(int* year, int* month, int* day) const;
  void SetPitchPeriods(const PitchPeriod* records, unsigned count);
  PitchPeriod* GetPitchPeriods(int* count);
  void SetEggCycles(const EggCycle* records, int count);
  EggCycle* GetEggCycles(int* count);
  void SetPitchSource(int a, int b);
  int GetPitchSource() const { return pitchSource_; }
  void SetIntensityCalibration(LONG value1, LONG value2);
  void GetIntensityCalibration(LONG* value1, LONG* value2) const;
  // An intensity measured without calibration (relative levels): the recorder marks it with an
  // "ical" record whose first value is 0, which reading keeps and writing gives back.
  void SetIntensityUncalibrated(bool uncalibrated) { uncalibrated_ = uncalibrated; }
  bool IsIntensityUncalibrated() const { return uncalibrated_; }

  // Signal files. The readers fill an empty signal and answer 0, or -1 leaving it without
  // samples. The writers answer 0, or -1 when the file could not be written completely, in
  // which case the file that was there before is left as it was.
  static int FindSignalType(const char* path, FOURCC* type);
  int ReadWSIGFile(const char* path);
  // `mode`: the new file's permission bits (before the umask).
  int WriteWSIGFile(const char* path, unsigned mode = 0666);
  // A new chunk tree of this signal; the signal owns it until the next build, a reset or its end.
  DataRiff* BuildWSIGTree();
  int ReadWaveFile(const char* path);
  int WriteWaveFile(const char* path, int withExtras);
  int ReadOldFile(const char* path);

  // Getters.
  short* GetData() { return samples_.empty() ? nullptr : samples_.data(); }
  const short* GetData() const { return samples_.empty() ? nullptr : samples_.data(); }
  const char* GetFileName() const { return fileName_.c_str(); }
  const char* GetUnit() const { return descriptor_.unit; }
  FOURCC GetType() const { return descriptor_.type; }
  unsigned GetSampleCount() const { return descriptor_.sampleCount; }
  unsigned GetSamplingRate() const { return descriptor_.samplingRate; }
  short GetZero() const { return descriptor_.zeroCode; }
  float GetDuration() const { return IndexToMs(descriptor_.sampleCount); }
  void GetCodeRange(short* smallest, short* largest) const;
  void GetValueRange(float* smallest, float* largest) const;
  float GetRange() const { return range_; }
  float GetSpan() const { return span_; }
  int GetFileType() const { return fileType_; }

  // Samples.
  int InitSamples(unsigned rate, unsigned count, const short* samples);
  int SetSamples(unsigned rate, unsigned count, const short* samples);
  short* GetSamples(unsigned start, unsigned end, short** buffer);
  short GetSample(unsigned i) const;
  short GetSampleAtTime(float ms) const;
  float GetValue(unsigned i) const;
  float GetValueAtTime(float ms) const;

  // Windows and statistics (times in ms). Index arguments beyond the samples are clipped.
  double GetIntegral(float t0, float t1, int sign) const;
  float GetMeanInRange(float t0, float t1, float low, float high) const;
  float GetStdDevInRange(float t0, float t1, float low, float high) const;
  void FindExtremes(unsigned i0, unsigned i1, short* smallest, unsigned* smallestAt, short* largest,
                    unsigned* largestAt) const;
  void FindExtremesAtTime(float t0, float t1, short* smallest, float* smallestAt, short* largest,
                          float* largestAt) const;
  void FindValueExtremes(unsigned i0, unsigned i1, float* smallest, unsigned* smallestAt, float* largest,
                         unsigned* largestAt) const;
  void FindValueExtremesAtTime(float t0, float t1, float* smallest, float* smallestAt, float* largest,
                               float* largestAt) const;

  // Code width changes; range and span stay, so physical values keep following the span
  // computed before. 1 when done, 0 when the codes are not of the expected width.
  int ConvertTo12Bits();
  int ConvertTo16Bits();
  // 8-bit offset codes (full scale 255, a zero code above 0, as an 8-bit WAVE file gives) to
  // signed 16-bit codes: (code - zero code) x 256. Unlike the widths above, the span follows the
  // new codes, so physical values stay as they were. 1 when done, 0 for other codes.
  int ConvertFrom8Bits();

  // Rebuilds this F0 signal's pitch-period table from its codes, with the amplitudes of the
  // speech signal. 1 when built; 0 (table untouched, with a trace) when the codes give an F0
  // above kMaxPitchF0 Hz, more than kMaxPitchPeriods records, or the memory runs out.
  static constexpr float kMaxPitchF0 = 5000.0f;
  static constexpr std::size_t kMaxPitchPeriods = std::size_t{1} << 22;
  int BuildPitchPeriods(const DataSignal* speech);

  // Conversions (times in ms).
  unsigned MsToIndex(float ms) const;
  float IndexToMs(unsigned i) const;
  float CodeToValue(short code) const;
  short ValueToCode(float value) const;

 private:
  void ComputeRangeAndSpan();
  // Every usable code c becomes (c - zero) x factor, clamped to 16 bits; the descriptors take
  // signed 16-bit codes (zero 0, full scale 32767) and the new extrema.
  void WidenTo16Bits(int zero, int factor);
  void UpdateCodeExtrema();
  // The ordered window [lower, upper) of two indices, the upper one clipped to the samples.
  void Window(unsigned i0, unsigned i1, unsigned* lower, unsigned* upper) const;
  unsigned UsableCount() const;
  // The physical values of the window strictly between low and high.
  std::vector<float> ValuesInRange(float t0, float t1, float low, float high) const;
  void SetDefaults();
  void FreeTree();
  void ReadInfoList(DataRiff* info);
  void AddInfoList(DataRiff* parent) const;
  int FailRead();

  static constexpr const char* kCopyright = "Copyright (c) Torvi";
  static constexpr const char* kOldCopyright = "(c) Torvi, earlier product";
  static constexpr const char* kMaker = "Torvi";
  static constexpr std::size_t kMaxFileName = 259;

  SignalDescriptor descriptor_;
  AcqDescriptor acq_;
  SignalInfo info_;
  std::vector<short> samples_;
  std::vector<PitchPeriod> pitchPeriods_;
  std::vector<EggCycle> eggCycles_;
  LONG calibration1_ = 0;
  LONG calibration2_ = 0;
  bool uncalibrated_ = false;
  int pitchSource_ = 0;
  float range_ = 0;
  float span_ = 0;
  int valid_ = 0;
  std::string fileName_;  // at most 259 characters
  int fileType_ = kNoFile;
  // The last tree built by BuildWSIGTree, with pointers to four of its chunks.
  std::unique_ptr<DataRiff> tree_;
  DataRiff* treeDescriptor_ = nullptr;
  DataRiff* treeAcq_ = nullptr;
  DataRiff* treeInfo_ = nullptr;
  DataRiff* treeData_ = nullptr;
};
