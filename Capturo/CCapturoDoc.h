// The board recorder's document: owns the board driver, chooses the channels the command line
// names, sets the workstation's front end through its control byte (ranges, intensity weighting,
// F0 source and register, the calibration pulse), keeps the zero offsets of the aerodynamic
// channels with their age, and linearises the flow channels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCapturoCommandLineInfo.h"
#include "CDocument.h"
#include "LibRecorderClaim.h"
#include "RecordChannel.h"

class DataCurve;
class DTBoard;
class DTBoardBuffer;
class LibPatientInfo;
class LibRegistry;
struct PitchPeriod;
namespace torvi::sys {
class FileMapping;
class NamedMutex;
}  // namespace torvi::sys

class CCapturoDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CCapturoDoc, CDocument)

 public:
  // Offsets older than this (in seconds of the wall clock) are not reused at the next start.
  static constexpr std::int64_t kOffsetLifetimeSeconds = 300;
  static constexpr unsigned kPulseMs = 50;

  // The running application's command line.
  CCapturoDoc();
  explicit CCapturoDoc(const CCapturoCommandLineInfo& commandLine);
  ~CCapturoDoc() override;

  // FALSE when the front end cannot be driven (no board, or its digital output held elsewhere):
  // the program then ends. Otherwise chooses the channels of the command line.
  BOOL OnNewDocument() override;

  const CCapturoCommandLineInfo& GetCommandLine() const { return commandLine_; }
  DTBoard* GetBoard() const { return board_.get(); }
  std::string GetBoardName() const;
  BOOL IsFrontEndUnavailable() const { return frontEndUnavailable_; }
  int GetAcousticCount() const { return acousticCount_; }
  int GetAerodynamicCount() const { return aerodynamicCount_; }
  // The counts after the settings changed the table.
  void SetChannelCounts(int acoustic, int aerodynamic) {
    acousticCount_ = acoustic;
    aerodynamicCount_ = aerodynamic;
  }
  int GetStandAlone() const { return standAlone_; }
  int GetRealtimeMode() const { return realtimeMode_; }
  int GetFirstGeneration() const { return firstGeneration_; }
  UINT GetPollMessage() const { return pollMessage_; }

  // ---- Channel table and front end ----------------------------------------------------------
  // Enables (or disables) the row of a code; "glo " and "wav2" turn row 1 into the EGG or the
  // second speech channel, "aux " and "myo " name row 2. Other codes change nothing.
  void SetChannel(FOURCC code, int on);
  // The control byte the table and the flags imply, kept and written to the digital output.
  int ComputeControlByte() const;
  void WriteControlByte();
  int GetControlByte() const { return controlByte_; }
  // The calibration bit high for 50 ms.
  void PulseCalibration();
  // Register 0 to 4 (its full scale 125 to 2000 Hz); another register changes nothing.
  void SetF0Register(int reg);
  int GetF0Register() const;

  // ---- Zero offsets and low-pass flags ------------------------------------------------------
  void SetOffsets(short oaf, short naf, short p1, short p2);
  short GetOffset(FOURCC code) const;
  void SetLowPassFlags(int oaf, int naf, int p1, int p2);
  int GetLowPassFlag(FOURCC code) const;
  // Each sample less the channel's offset, within 16 bits; only the four aerodynamic channels.
  void RemoveOffset(FOURCC code, long n, short* samples) const;
  static void LinearizeFlow(double fullScale, long n, short* samples);
  static short LinearizeFlowValue(double fullScale, short value);

  // ---- Real-time feed ------------------------------------------------------------------------
  // The record map "KALIMORECORDMAP" over "~uvomap.raw" and its mutex, in block mode only and
  // once; a map that cannot be made leaves the feed off (traced).
  void CreateRecordMap();
  void CloseRecordMap();
  BOOL HasRecordMap() const { return map_ != nullptr; }
  // One block of the buffer's enabled rows in the map, announced to the client with a poll of
  // (0, 0); FALSE when the map is off or its mutex stayed held for 100 ms (the block is dropped).
  BOOL WriteRecordMap(const DTBoardBuffer& buffer);
  // One poll per enabled row with its single value.
  void PostPollValues(const DTBoardBuffer& buffer, double intensityDb, double f0Hz);
  // A row's samples as the map carries them: aerodynamic rows less their offset (airflow
  // linearised), then in thousandths of dm3/s or hundredths of hPa unless "rawaero".
  std::vector<short> FeedSamples(int row, const DTBoardBuffer& buffer) const;
  // A row's single value, truncated and cut to 16 bits.
  short PollValue(int row, const DTBoardBuffer& buffer, double intensityDb, double f0Hz) const;

  // ---- Work files and signal files -----------------------------------------------------------
  // Where client and first-generation recordings go: the folder "wuvo.ini" names in
  // first-generation mode, else the temporary folder; ends with a slash.
  const std::string& GetResultFolder() const { return resultFolder_; }
  // The program's product version without its dots and blanks ("3. 3. 3. 0" gives 3330).
  int GetProductVersionNumber() const { return productVersion_; }
  static int ProductVersionNumber(const std::string& version);
  // "~uvorec<row>.raw" in the temporary folder.
  std::string WorkFilePath(int row) const;
  // Every enabled row's work file made anew. Answers the number of files that could not be
  // made; their paths and the reason are kept for the one message that refuses the recording
  // (GetWorkFileError: "Cannot create file %s" and the reason, empty when all were made). The
  // work files' names are fixed: while another recorder holds them none is touched, and
  // GetFilesHolder says who holds them.
  int CreateWorkFiles();
  const std::string& GetWorkFileError() const { return workFileError_; }
  const std::string& GetFilesHolder() const { return filesHolder_; }
  // This recorder as its claims name it: "Capturo", the program that started it, and its use.
  LibRecorderClaim::Holder Claimant() const;
  void CloseWorkFiles();
  // Appends a row's samples to its open work file; false when it has none or the write failed.
  bool AppendToWorkFile(int row, const short* samples, long n);
  // One WSIG file per enabled row from its work file (path and patient only for a stand-alone
  // save). Answers 0, or the number of files that could not be written, each reported.
  int SaveRecording(const char* path, const LibPatientInfo* patient);
  // The files the last SaveRecording wrote.
  int GetFilesWritten() const { return filesWritten_; }
  // The F0 track of the speech samples with the F0 channel's, as points (ms, Hz) added to the
  // curve and as records; 0, or -1 when the detector cannot be built. Where a voice lies above the
  // register's limit its periods are unvoiced, never a subharmonic below the limit.
  int computeF0(DataCurve* curve, int speechRate, int speechCount, const short* speech, int f0Rate, int f0Count,
                const short* f0Samples, int* count, std::vector<PitchPeriod>* records);
  // The detection mode and running-median length computeF0 uses, and its F0 limit by register.
  int F0DetectionMode() const;
  int F0MedianLength() const;
  static float F0Maximum(int reg);
  // The aerodynamic low-pass: an order-8 Bessel at 500 Hz, or 125 and 250 Hz for the two
  // lowest F0 registers while the F0 channel is recorded.
  double LowPassCutOff() const;
  std::vector<short> LowPassFilter(int rate, long n, const short* samples) const;
  // At most 510 characters in a message box with the stop icon.
  static void ShowError(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // What the tests replace: the wait of the calibration pulse and the wall clock (seconds since
  // 1970). Empty functions restore the real ones.
  static void SetPulseWait(std::function<void(unsigned ms)> wait);
  static void SetWallClock(std::function<std::int64_t()> clock);
  static std::int64_t WallClockSeconds();

 private:
  void ReadOffsets();
  void SetLabelsFromStrings();
  static void SetSecondRow(FOURCC code);

  CCapturoCommandLineInfo commandLine_;
  std::unique_ptr<DTBoard> board_;
  int acousticCount_ = 0;
  int aerodynamicCount_ = 0;
  int standAlone_ = 1;
  int realtimeMode_ = 0;
  std::string workFileError_;
  std::string filesHolder_;
  // The exchange files of the temporary folder, this recorder's from its first work files on.
  std::unique_ptr<LibRecorderClaim> filesClaim_;
  std::unique_ptr<LibRecorderClaim> boardClaim_;
  int filesWritten_ = 0;
  int firstGeneration_ = 0;
  BOOL frontEndUnavailable_ = FALSE;
  int calibration_ = 0;
  int controlByte_ = 0;
  short offsets_[4] = {};
  int lowPass_[4] = {1, 1, 1, 1};
  UINT pollMessage_ = 0;
  std::unique_ptr<torvi::sys::FileMapping> map_;
  std::unique_ptr<torvi::sys::NamedMutex> mapMutex_;
  bool mapTried_ = false;
  std::string resultFolder_;
  int productVersion_ = 0;
};
