/*
 * Reads and writes signals that carry their own scaling in 'sdsc' and 'adsc' chunks, and builds
 * the same two records for signals opened from other formats. Open picks the reader by format
 * code; sdsc_ and adsc_ then hold what WriteWsig encodes. Reading a WSIG file sets rate, count and
 * scaling first, since the sample readers work from them. Samples stored around a zero code other
 * than 0 are shifted to centre on 0 when read or streamed, and the descriptor and scaling must
 * shift with them.
 */
#include "DataWsig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "LastError.h"
#include "LittleEndian.h"
#include "ProgramName.h"

namespace chunkel {
namespace {

constexpr FOURCC kSdscId = FourCC("sdsc");
constexpr FOURCC kAdscId = FourCC("adsc");
constexpr FOURCC kWaveType = FourCC("wave");

// The text of a fixed field, ending at its first zero or at the field's end.
std::string FieldText(const char* field, std::size_t width) {
  const void* zero = std::memchr(field, 0, width);
  return std::string(field, zero ? static_cast<const char*>(zero) - field : width);
}

// The text cut to the field, the rest of the field zero: always terminated within it.
template <std::size_t N>
void SetField(char (&field)[N], const std::string& text) {
  // The whole field goes into the file, so old bytes behind a shorter text are cleared first. The
  // N - 1 keeps the last byte zero.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Clamps before narrowing: 40000 becomes 32767 instead of wrapping to -25536.
short Saturate16(int value) { return static_cast<short>(std::clamp(value, -32768, 32767)); }

// Day, month, year, as in 05/03/2024 for 5 March. localtime returns a shared buffer, so the result
// is copied under the lock, which covers just the callers of this function. If localtime fails,
// the zeroed fields give 00/01/1900.
std::string Today() {
  static std::mutex guard;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  {
    std::lock_guard<std::mutex> lock(guard);
    if (const std::tm* t = std::localtime(&now)) local = *t;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

}  // namespace

// A chunk that ends before the count or the rate leaves that field 0 from the cleared block, and
// ReadWsigChunks then refuses the file.
SignalDescriptor DecodeSignalDescriptor(const BYTE* data, std::size_t size) {
  BYTE stored[SignalDescriptor::kBytes] = {};
  if (data) std::memcpy(stored, data, std::min(size, sizeof stored));
  torvi::le::Reader in(stored, sizeof stored);
  SignalDescriptor d;
  d.size = in.U32();
  d.type = in.U32();
  in.Bytes(d.name, sizeof d.name);
  in.Bytes(d.unit, sizeof d.unit);
  d.sampleCount = in.U32();
  d.samplingRate = in.U32();
  d.maximumCode = in.I16();
  d.minimumCode = in.I16();
  d.fullScaleCode = in.I16();
  d.zeroCode = in.I16();
  d.rangeInteger = in.I32();
  d.rangeMillionths = in.U32();
  return d;
}

AcqDescriptor DecodeAcqDescriptor(const BYTE* data, std::size_t size) {
  BYTE stored[AcqDescriptor::kBytes] = {};
  if (data) std::memcpy(stored, data, std::min(size, sizeof stored));
  torvi::le::Reader in(stored, sizeof stored);
  AcqDescriptor d;
  d.size = in.U32();
  d.channels = in.I16();
  d.padding1 = in.I16();
  d.sampleCount = in.I32();
  d.samplingRate = in.I32();
  d.bitsPerSample = in.I16();
  d.padding2 = in.I16();
  d.maximumCode = in.I32();
  d.minimumCode = in.I32();
  d.zeroCode = in.I32();
  d.word1 = in.I16();
  d.word2 = in.I16();
  return d;
}

void EncodeRecord(const SignalDescriptor& d, std::vector<BYTE>& out) {
  torvi::le::Writer(out)
      .U32(d.size)
      .U32(d.type)
      .Bytes(d.name, sizeof d.name)
      .Bytes(d.unit, sizeof d.unit)
      .U32(d.sampleCount)
      .U32(d.samplingRate)
      .I16(d.maximumCode)
      .I16(d.minimumCode)
      .I16(d.fullScaleCode)
      .I16(d.zeroCode)
      .I32(d.rangeInteger)
      .U32(d.rangeMillionths);
}

void EncodeRecord(const AcqDescriptor& d, std::vector<BYTE>& out) {
  torvi::le::Writer(out)
      .U32(d.size)
      .I16(d.channels)
      .I16(d.padding1)
      .I32(d.sampleCount)
      .I32(d.samplingRate)
      .I16(d.bitsPerSample)
      .I16(d.padding2)
      .I32(d.maximumCode)
      .I32(d.minimumCode)
      .I32(d.zeroCode)
      .I16(d.word1)
      .I16(d.word2);
}

DataWsig::DataWsig() { InitWsig(); }

// Opens here and not through DataWave's path constructor: during a base constructor the virtual
// Open would still be DataWave's, and the WSIG chunks would not be read.
DataWsig::DataWsig(const char* path, int load) {
  InitWsig();
  SetPath(path);
  SetFileFormat(ProbeFileFormat(path));
  if (GetFileFormat() != 0) Open(path, load);
}

DataWsig::~DataWsig() = default;

void DataWsig::InitWsig() {
  SetFileFormat(kWsig);
  SetType(kWaveType);
  SetCreationDate(Today());
  SetSoftware(torvi::ProgramName());
  ClearDescriptors();
  sdsc_.type = kWaveType;
  sdsc_.rangeInteger = 1;
}

void DataWsig::ClearDescriptors() {
  sdsc_ = SignalDescriptor{};
  adsc_ = AcqDescriptor{};
}

int DataWsig::Open(const char* path, int load) {
  if (!ReadByFormat(path, load)) return 0;
  const FOURCC format = GetFileFormat();
  // The other formats bring no channel count of their own. Without this, the count of a stereo
  // file opened earlier would remain and split a later WAVE save in two.
  if (format != kWave) SetWaveFormat(kPcm, 1, 16);
  int result = 0;
  if (format == kWsig) {
    result = ReadWsigChunks(load);
  } else if (format == kWave) {
    result = ReadWaveChunks(load);
    if (result) DescribeFromWave();
  } else if (format == kOldFile) {
    // Fills both records with 16-bit defaults, which the old header then overrides in part; the
    // reverse order would clear the header's values.
    DescribeFromSignal();
    DescribeFromOldHeader();
    result = 1;
  } else if (format == kTextInt || format == kTextFloat || format == kTape) {
    DescribeFromSignal();
    result = 1;
  } else {
    // Another RIFF form: nothing the editor reads.
    ReleaseTree();
  }
  // A free-text comment is kept as it is: the file opens with empty speaker fields.
  if (result && !ParseSpeakerText(GetComment())) ClearSpeakerFields();
  return result;
}

int DataWsig::SaveChannel(const char* path, FOURCC format, int extraInfo, int channel) {
  if (format == kWsig) return WithChannel(channel, [&] { return WriteWsig(path); });
  return DataWave::SaveChannel(path, format, extraInfo, channel);
}

// The codes from zero to full scale cover half the range, hence the 1 added: 4095 - 2047 = 2048,
// log2 is 11, so 12 bits. A span of 32767 rounds to 16. A span of 0 or less has no logarithm and
// counts as 16 bits.
int DataWsig::GetBits() const {
  const int span = sdsc_.fullScaleCode - sdsc_.zeroCode;
  if (span <= 0) return 16;
  return static_cast<int>(std::lround(std::log2(static_cast<double>(span)) + 1.0));
}

int DataWsig::ReadWsigChunks(int load) {
  DataChunk* riff = GetRiffChunk();
  if (GetFileFormat() != kWsig || !riff) return InvalidData();
  DataChunk* sdsc = riff->FindLeaf(kSdscId);
  DataChunk* adsc = riff->FindLeaf(kAdscId);
  DataChunk* data = riff->FindLeaf(kDataChunkId);
  if (!sdsc || !data || !riff->FindList(kInfoListType)) return InvalidData();
  const SignalDescriptor d = DecodeSignalDescriptor(sdsc->GetData(), sdsc->GetSize());
  // A count is checked against the file before anything is allocated: a short 'data' chunk is
  // completed with zeros, but no file claims more samples than it has bytes.
  const std::int64_t fileBytes = static_cast<std::int64_t>(riff->GetSize()) + 8;
  // The 8 bytes added are the RIFF id and length, which its size leaves out. The bound is one byte
  // a sample: with 1008 bytes a count of 1000 passes, though its samples need 2000, and the rest
  // becomes zeros. A rate above INT_MAX would not fit the signal's int.
  if (d.sampleCount == 0 || d.samplingRate == 0 || d.samplingRate > static_cast<DWORD>(INT_MAX) ||
      d.sampleCount > static_cast<std::uint64_t>(fileBytes)) {
    return InvalidData();
  }
  sdsc_ = d;
  if (adsc) {
    adsc_ = DecodeAcqDescriptor(adsc->GetData(), adsc->GetSize());
  } else {
    adsc_ = AcqDescriptor{};
  }
  DataSignalBase::SetRate(static_cast<int>(d.samplingRate));
  SetCountOnly(d.sampleCount);
  SetType(d.type);
  SetUnit(FieldText(d.unit, sizeof d.unit));
  SetDescription(FieldText(d.name, sizeof d.name));
  // Range 2 and 500000 millionths give scale 2.5; full scale 4095 and zero 2047 give a span of
  // 2048, so code 4095 is (4095 - 2047) * 2.5 / 2048 = 2.5.
  const int span = d.fullScaleCode - d.zeroCode;
  // Equal full-scale and zero codes would divide by zero: the sample steps keep their default.
  SetScaling(static_cast<float>(d.rangeInteger + d.rangeMillionths / 1000000.0), span != 0 ? static_cast<float>(span) : 32767.0f,
             d.zeroCode);
  // A failed read resets the signal yet still ends in 1, so a caller must ask IsValid; a stream
  // that cannot be opened gives 0.
  if (load) {
    ReadWsigData(*data);
  } else if (Streaming()) {
    if (!StreamWsigData(*data)) return 0;
  }
  ReleaseTree();
  return 1;
}

int DataWsig::ReadWsigData(const DataChunk& data) {
  const DWORD count = GetCount();
  if (!AllocateSamples(count)) return 0;
  short* samples = MutableSamples();
  std::size_t got = 0;
  if (!ReadChunkInto(data, samples, static_cast<std::size_t>(count) * 2, &got)) {
    Reset();
    return 0;
  }
  torvi::le::I16ArrayToHost(samples, got / 2);
  // A 'data' chunk shorter than the count: the samples it does not hold are 0.
  std::fill(samples + got / 2, samples + count, short{0});
  const short z = sdsc_.zeroCode;
  // With zero code 2047, sample 4095 becomes 2048 and sample 0 becomes -2047.
  if (z != 0) {
    // Samples centred on 0, the physical values unchanged.
    for (DWORD i = 0; i < count; ++i) samples[i] = Saturate16(samples[i] - z);
    CentreOnZero();
  }
  return 1;
}

int DataWsig::StreamWsigData(const DataChunk& data) {
  SampleLayout layout;
  layout.offset = data.GetDataPosition();
  layout.bytes = data.GetSize();
  // Centred on 0 as it is read, as when read whole.
  layout.zero = sdsc_.zeroCode;
  if (!SetStream(layout)) return 0;
  // After the layout has taken the zero code, which this clears; the other way round the stream
  // would have nothing to subtract.
  CentreOnZero();
  return 1;
}

// Moves the codes by the zero code: zero 2047, limits 0 and 4095, full scale 4095 become 0, -2047,
// 2048 and 2048. The span is still 2048, so the scaling's range holds. A read of the header alone
// does not come here and keeps the file's codes.
void DataWsig::CentreOnZero() {
  const short z = sdsc_.zeroCode;
  if (z == 0) return;
  SetScaling(GetScale(), GetRange(), 0);
  sdsc_.zeroCode = 0;
  sdsc_.maximumCode = Saturate16(sdsc_.maximumCode - z);
  sdsc_.minimumCode = Saturate16(sdsc_.minimumCode - z);
  sdsc_.fullScaleCode = Saturate16(sdsc_.fullScaleCode - z);
}

void DataWsig::DescribeFromSignal() {
  ClearDescriptors();
  const int rate = std::max(GetRate(), 0);
  adsc_.channels = 1;
  adsc_.sampleCount = static_cast<LONG>(std::min<DWORD>(GetCount(), INT_MAX));
  adsc_.samplingRate = rate;
  adsc_.bitsPerSample = 16;
  adsc_.maximumCode = 32767;
  adsc_.minimumCode = -32768;
  adsc_.zeroCode = 0;
  sdsc_.type = GetType();
  // At most 79 characters and the terminating zero.
  SetField(sdsc_.name, GetDescription());
  sdsc_.sampleCount = GetCount();
  sdsc_.samplingRate = static_cast<DWORD>(rate);
  sdsc_.maximumCode = 32767;
  sdsc_.minimumCode = -32768;
  sdsc_.fullScaleCode = 32767;
  sdsc_.zeroCode = 0;
  sdsc_.rangeInteger = 1;
  sdsc_.rangeMillionths = 0;
}

void DataWsig::DescribeFromWave() {
  ClearDescriptors();
  const WaveFormat& f = GetWaveFormat();
  const int channels = std::max<int>(f.channels, 1);
  // 8-bit samples not read yet keep their byte codes; read samples are 16-bit.
  const bool eightBit = f.blockAlign / channels == 1;
  const std::int64_t rate = std::max(GetRate(), 0);
  adsc_.channels = static_cast<short>(channels);
  // The 'adsc' counts all channels together, the 'sdsc' one channel: 220500 stereo frames at 22050
  // Hz give 441000 samples at 44100 here. The product is taken in 64 bits, so the limit is applied
  // before it can overflow.
  adsc_.sampleCount = static_cast<LONG>(std::min<std::int64_t>(static_cast<std::int64_t>(GetCount()) * channels, INT_MAX));
  adsc_.samplingRate = static_cast<LONG>(std::min<std::int64_t>(rate * channels, INT_MAX));
  adsc_.bitsPerSample = eightBit ? 8 : 16;
  adsc_.maximumCode = eightBit ? 255 : 32767;
  adsc_.minimumCode = eightBit ? 0 : -32768;
  adsc_.zeroCode = eightBit ? 127 : 0;
  sdsc_.type = kWaveType;
  SetField(sdsc_.name, "SOUND");
  sdsc_.sampleCount = GetCount();
  sdsc_.samplingRate = static_cast<DWORD>(rate);
  sdsc_.maximumCode = eightBit ? 255 : 32767;
  sdsc_.minimumCode = eightBit ? 0 : -32768;
  sdsc_.fullScaleCode = eightBit ? 255 : 32767;
  sdsc_.zeroCode = eightBit ? 127 : 0;
  sdsc_.rangeInteger = 1;
  sdsc_.rangeMillionths = 0;
}

void DataWsig::DescribeFromOldHeader() {
  OldSignalHeader header;
  if (ReadOwnOldHeader(&header) != kOldFile) return;
  adsc_.bitsPerSample = 12;
  adsc_.maximumCode = 4095;
  adsc_.minimumCode = 0;
  adsc_.zeroCode = 2047;
  adsc_.word1 = 1;
  adsc_.word2 = 0;
  SetField(sdsc_.unit, header.unit);
  const short z = header.zeroCode;
  // Shifted as in CentreOnZero, while adsc_ keeps the 0 to 4095 codes set above.
  sdsc_.maximumCode = Saturate16(header.maximumCode - z);
  sdsc_.minimumCode = Saturate16(header.minimumCode - z);
  sdsc_.fullScaleCode = Saturate16(header.fullScaleCode - z);
  sdsc_.zeroCode = 0;
  // The range as stored: its integer part and millionths of the rest, both truncated.
  const double range = std::isfinite(header.range) ? std::clamp<double>(header.range, INT_MIN, INT_MAX) : 0.0;
  // 2.5 is stored as 2 and 500000. For -2.5 the rest is negative and is held at 0, since the field
  // is unsigned; an infinite or NaN range is stored as 0.
  const double integer = std::trunc(range);
  sdsc_.rangeInteger = static_cast<LONG>(integer);
  sdsc_.rangeMillionths = static_cast<DWORD>(std::max(0.0, std::trunc((range - integer) * 1000000.0)));
}

int DataWsig::WriteWsig(const char* path) {
  // Descriptors already filled by an open are written as they stand; they are built here for a
  // signal that has none.
  if (sdsc_.sampleCount == 0 || sdsc_.samplingRate == 0) DescribeFromSignal();
  const DWORD count = GetCount();
  // Leaves before the chunks are allocated, so nothing has to be freed.
  if (!path || !HasSamples() || count == 0) return 0;
  std::vector<BYTE> sdscBytes, adscBytes;
  EncodeRecord(sdsc_, sdscBytes);
  EncodeRecord(adsc_, adscBytes);
  auto* info = new DataChunk(DataChunk::kList, kInfoListType, DataChunk::kNoChildren);
  AddInfoChunks(info);
  // The editor's reader needs the INFO list, and a list needs one string at least.
  if (info->GetChildCount() == 0) info->AddChild(new DataChunk(FourCC("INAM"), ""));
  DataChunk* children[] = {new DataChunk(kSdscId, static_cast<DWORD>(sdscBytes.size()), sdscBytes.data()),
                           new DataChunk(kAdscId, static_cast<DWORD>(adscBytes.size()), adscBytes.data()), info, nullptr};
  // Padded to a multiple of 4, as the suite writes it; the count is in the 'sdsc'.
  SampleChunk data;
  data.id = kDataChunkId;
  data.count = count;
  data.padToFour = true;
  // The samples come from the channel SaveChannel has already swapped in.
  return WriteRiff(path, kWsig, children, &data, 3);
}

}  // namespace chunkel
