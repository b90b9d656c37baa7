// The editor's signal of record: it opens a file of any format the editor knows, describes it
// with the suite's two WSIG descriptors, and writes a WSIG file or any other target format.
#pragma once

#include <cstddef>
#include <vector>

#include "DataWave.h"

namespace chunkel {

// 'sdsc', 128 bytes as the suite stores it.
struct SignalDescriptor {
  static constexpr std::size_t kBytes = 128;
  DWORD size = kBytes;
  FOURCC type = 0;
  char name[80] = {};
  char unit[16] = {};
  DWORD sampleCount = 0;
  DWORD samplingRate = 0;
  short maximumCode = 0;
  short minimumCode = 0;
  short fullScaleCode = 0;
  short zeroCode = 0;
  LONG rangeInteger = 0;
  DWORD rangeMillionths = 0;
};

// 'adsc' as the editor stores it: the suite's fields in the same order with 4-byte alignment
// (36 bytes; the suite's own chunk is the 32-byte packed form). The padding words are kept as read
// so that the bytes of a file go back out unchanged.
struct AcqDescriptor {
  static constexpr std::size_t kBytes = 36;
  DWORD size = kBytes;
  short channels = 0;
  short padding1 = 0;
  LONG sampleCount = 0;   // over all channels
  LONG samplingRate = 0;  // over all channels
  short bitsPerSample = 0;
  short padding2 = 0;
  LONG maximumCode = 0;
  LONG minimumCode = 0;
  LONG zeroCode = 0;
  short word1 = 0;
  short word2 = 0;
};

// Fill a record from the stored bytes: at most the record's width is taken, a shorter chunk
// leaves the rest 0. Names and units are read within their fields.
SignalDescriptor DecodeSignalDescriptor(const BYTE* data, std::size_t size);
AcqDescriptor DecodeAcqDescriptor(const BYTE* data, std::size_t size);
void EncodeRecord(const SignalDescriptor& record, std::vector<BYTE>& out);
void EncodeRecord(const AcqDescriptor& record, std::vector<BYTE>& out);

class DataWsig : public DataWave {
  DECLARE_RUNTIME_CLASS(DataWsig, DataWave)

 public:
  DataWsig();
  // Probes the file and, when its format is known, opens it.
  DataWsig(const char* path, int load);
  ~DataWsig() override;

  // Reads a file of the signal's format code and describes it; 1 or 0. A comment that is no
  // speaker text the editor can parse is kept as it is, with empty speaker fields.
  int Open(const char* path, int load) override;

  // The stored descriptors, written as they are. A descriptor with no count or rate is first made
  // from the signal as it is, so that every written file can be read.
  int WriteWsig(const char* path);
  // The resolution of the file: round(log2(full scale - zero) + 1); 16 when the full-scale code
  // does not exceed the zero code.
  int GetBits() const;

  int ReadWsigChunks(int load);
  // The descriptors of a signal read from a text, tape or old file, of a WAVE file, and the old
  // file's own header fields on top of the first.
  void DescribeFromSignal();
  void DescribeFromWave();
  void DescribeFromOldHeader();

  const SignalDescriptor& GetSignalDescriptor() const { return sdsc_; }
  const AcqDescriptor& GetAcqDescriptor() const { return adsc_; }
  void SetSignalDescriptor(const SignalDescriptor& d) { sdsc_ = d; }
  void SetAcqDescriptor(const AcqDescriptor& d) { adsc_ = d; }

 protected:
  // 'WSIG' through WriteWsig; other formats as a DataWave's.
  int SaveChannel(const char* path, FOURCC format, int extraInfo, int channel) override;

 private:
  void InitWsig();
  void ClearDescriptors();
  int ReadWsigData(const DataChunk& data);
  // Leaves the samples in the file for the writers; 0 (reported) when it cannot be opened.
  int StreamWsigData(const DataChunk& data);
  // The descriptor and scaling of samples moved to a zero code of 0, the physical values kept.
  void CentreOnZero();

  SignalDescriptor sdsc_;
  AcqDescriptor adsc_;
};

}  // namespace chunkel
