/*
 * Turns the 'fmt ' and 'data' chunks of a WAVE file into one or two channels of 16-bit samples,
 * and writes the signal back as mono files. Open has the base parse the file, then ReadWaveChunks
 * checks the format and sets rate and count before it decodes the samples, leaves them to a
 * stream, or stops at the header. The first channel lives in the base, the second in second_;
 * their counts must be equal, because a write of channel 2 swaps them for its duration. format_
 * describes the file until its samples are read or streamed, and 16-bit PCM from then on.
 */
#include "DataWave.h"

#include <algorithm>
#include <climits>
#include <string>
#include <cstring>
#include <new>

#include "LastError.h"
#include "LibPath.h"
#include "LittleEndian.h"

namespace chunkel {
namespace {

constexpr FOURCC kFmtId = FourCC("fmt ");
constexpr int kDefaultRate = 22050;

struct TagName {
  WORD tag;
  const char* name;
};
constexpr TagName kTagNames[] = {
    {0, "Unknown format"},     {1, "Ms Windows PCM"},      {2, "Ms Windows ADPCM"},   {3, "IEEE float"},
    {5, "IBM CVSD"},           {6, "A-law"},               {7, "Mu-law"},             {16, "OKI ADPCM"},
    {17, "Intel DVI ADPCM"},   {18, "Videologic ADPCM"},   {19, "Sierra ADPCM"},      {20, "Antex G723 ADPCM"},
    {23, "Dialogic ADPCM"},    {24, "Media Vision ADPCM"}, {32, "Yamaha ADPCM"},      {80, "MPEG"},
    {85, "ISO/MPEG Layer3"},   {512, "Creative ADPCM"},
};
static_assert(sizeof kTagNames / sizeof kTagNames[0] == 18);

// Frames of `stride` bytes into one or two channels, the channels' samples `width` bytes each.
void DecodeFrames(const BYTE* in, std::size_t frames, std::size_t width, std::size_t stride, short* first,
                  short* second) {
  if (width == 2 && stride == 2) {
    torvi::le::GetI16Array(first, in, frames);
    return;
  }
  // The second channel starts one sample width into the frame: with 24-bit stereo, width 3 and
  // stride 6, it is read at byte 3. With four 16-bit channels `second` is null, and the stride of
  // 8 steps over the other three.
  for (std::size_t i = 0; i < frames; ++i, in += stride) {
    first[i] = DecodeSample(in, width, SampleCoding::kWave);
    if (second) second[i] = DecodeSample(in + width, width, SampleCoding::kWave);
  }
}

}  // namespace

// The copy into a zeroed block lets the reader take all 18 bytes whatever the chunk's size; bytes
// beyond them are ignored. Null data gives 0 channels, which ReadWaveChunks refuses.
WaveFormat DecodeWaveFormat(const BYTE* data, std::size_t size) {
  BYTE stored[WaveFormat::kBytes] = {};
  if (data) std::memcpy(stored, data, std::min(size, sizeof stored));
  torvi::le::Reader in(stored, sizeof stored);
  WaveFormat f;
  f.formatTag = in.U16();
  f.channels = in.U16();
  f.samplesPerSec = in.U32();
  f.avgBytesPerSec = in.U32();
  f.blockAlign = in.U16();
  f.bitsPerSample = in.U16();
  f.extraSize = in.U16();
  return f;
}

// Must write the fields in the order DecodeWaveFormat reads them. The extra size stays last, since
// WriteWave passes on just the first 16 of these 18 bytes.
void EncodeRecord(const WaveFormat& f, std::vector<BYTE>& out) {
  torvi::le::Writer(out)
      .U16(f.formatTag)
      .U16(f.channels)
      .U32(f.samplesPerSec)
      .U32(f.avgBytesPerSec)
      .U16(f.blockAlign)
      .U16(f.bitsPerSample)
      .U16(f.extraSize);
}

DataWave::DataWave() { InitWave(); }

DataWave::DataWave(const char* path, int load) {
  InitWave();
  SetPath(path);
  SetFileFormat(ProbeFileFormat(path));
  if (GetFileFormat() != 0) Open(path, load);
}

DataWave::DataWave(int rate, int channels) {
  InitWave();
  SetRate(rate);
  // Clamped before the cast, as 65536 channels would otherwise become 0 in a WORD.
  SetWaveFormat(kPcm, static_cast<WORD>(std::clamp(channels, 1, 0xFFFF)), 16);
}

DataWave::~DataWave() = default;

void DataWave::InitWave() {
  // The rate goes in before SetWaveFormat, which derives the byte rate from it: 22050 Hz mono
  // gives 44100 bytes a second.
  DataSignalBase::SetRate(kDefaultRate);
  SetFileFormat(kWave);
  SetType(FourCC("wave"));
  second_.clear();
  SetWaveFormat(kPcm, 1, 16);
}

int DataWave::Open(const char* path, int load) {
  if (!ReadByFormat(path, load)) return 0;
  return ReadWaveChunks(load);
}

int DataWave::Save(const char* path, FOURCC format, int extraInfo) {
  const std::vector<std::string> targets = TargetPaths(path, format);
  if (targets.empty()) return 0;
  int result = 1;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // A failed channel makes the result 0 but does not stop the other, and a file already written
    // stays.
    if (!SaveChannel(targets[i].c_str(), format, extraInfo, static_cast<int>(i) + 1)) result = 0;
  }
  return result;
}

std::vector<std::string> DataWave::TargetPaths(const char* path, FOURCC format) const {
  if (!path) return {};
  // A two-channel WAVE save is split by the format alone; the other formats are split when a
  // second channel is at hand, in memory or in the stream.
  if (format_.channels != 2 || (format != kWave && second_.empty() && StreamChannels() != 2)) return {path};
  // One mono file a channel, beside the path: voice.wav gives voice1.wav and voice2.wav. The
  // other formats hold one channel too, so the second is never dropped.
  LibPath target(path);
  const std::string name = target.GetName();
  std::vector<std::string> paths;
  for (int channel = 1; channel <= 2; ++channel) {
    target.SetName((name + std::to_string(channel)).c_str());
    paths.push_back(target.GetFullPath());
  }
  return paths;
}

int DataWave::SaveChannel(const char* path, FOURCC format, int extraInfo, int channel) {
  if (format == kWave) return WriteWave(path, extraInfo, channel);
  return WithChannel(channel, [&] { return DataRichSignal::Write(path, format); });
}

// The base copies first, so a refused call leaves the second channel and the format alone. On
// success the old second channel must go, as its count need not match the new one.
int DataWave::SetSamples(int rate, DWORD count, const short* samples) {
  const int result = DataSignalBase::SetSamples(std::max(rate, 0), count, samples);
  if (result) {
    second_.clear();
    SetWaveFormat(kPcm, 1, 16);
  }
  return result;
}

void DataWave::SetRate(int rate) {
  DataSignalBase::SetRate(std::max(rate, 0));
  SetWaveFormat(kPcm, format_.channels, 16);
}

void DataWave::SetStereo(int stereo) { SetWaveFormat(kPcm, stereo ? 2 : 1, 16); }

void DataWave::SetWaveFormat(WORD tag, WORD channels, WORD bits) {
  const DWORD rate = static_cast<DWORD>(std::max(GetRate(), 0));
  format_.formatTag = tag;
  format_.channels = channels;
  format_.samplesPerSec = rate;
  format_.avgBytesPerSec = bits / 8u * rate * channels;
  format_.blockAlign = static_cast<WORD>(channels * bits / 8u);
  format_.bitsPerSample = bits;
  if (tag == kPcm) format_.extraSize = 0;
}

const char* DataWave::GetFormatTagName() const { return GetFormatTagName(format_.formatTag); }

const char* DataWave::GetFormatTagName(WORD tag) {
  for (const TagName& t : kTagNames) {
    if (t.tag == tag) return t.name;
  }
  return "";
}

int DataWave::InvalidData() {
  ReportError(torvi::ERROR_INVALID_DATA);
  Reset();
  return 0;
}

int DataWave::ReadWaveChunks(int load) {
  DataChunk* riff = GetRiffChunk();
  if (GetFileFormat() != kWave || !riff) return InvalidData();
  DataChunk* fmt = riff->FindLeaf(kFmtId);
  DataChunk* data = riff->FindLeaf(kDataChunkId);
  if (!fmt || !data) return InvalidData();
  const WaveFormat format = DecodeWaveFormat(fmt->GetData(), fmt->GetSize());
  // Fewer bytes a frame than channels would make the width 0 and the count a division by zero.
  if (format.channels == 0 || format.blockAlign < format.channels) return InvalidData();
  // The sample width comes from the frame size, not from bitsPerSample. A stereo frame of 4 bytes
  // gives width 2, and 1002 data bytes give 250 samples a channel, the half frame dropped.
  const std::size_t width = format.blockAlign / format.channels;
  const DWORD count = static_cast<DWORD>(data->GetSize() / width / format.channels);
  if (count == 0 || format.samplesPerSec == 0 || format.samplesPerSec > static_cast<DWORD>(INT_MAX)) {
    return InvalidData();
  }
  format_ = format;
  // The base setter, because DataWave::SetRate would rewrite format_ as 16-bit PCM and lose the
  // tag and frame size that the sample readers need.
  DataSignalBase::SetRate(static_cast<int>(format.samplesPerSec));
  second_.clear();
  SetCountOnly(count);
  if (load) {
    ReadWaveData(*data);
  } else if (Streaming()) {
    if (!StreamWaveData(*data)) return 0;
  }
  ReleaseTree();
  return 1;
}

int DataWave::ReadWaveData(const DataChunk& data) {
  if (format_.formatTag != kPcm) return InvalidData();
  const DWORD count = GetCount();
  const std::size_t channels = format_.channels;
  const std::size_t width = format_.blockAlign / channels;
  const std::size_t stride = width * channels;
  // Beyond two channels the first one alone is kept, at the frame stride.
  const bool stereo = channels == 2;
  if (!AllocateSamples(count)) return 0;
  try {
    second_.clear();
    // The swap in WithChannel needs both channels of one count. SampleAllocator leaves the new
    // values unset, so the fills at the end are what gives them a value when the chunk is short.
    if (stereo) second_.resize(count);
  } catch (const std::bad_alloc&) {
    ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
    Reset();
    return 0;
  }
  short* first = MutableSamples();
  short* second = stereo ? second_.data() : nullptr;
  std::size_t done = 0;
  bool read = false;
  if (width == 2 && stride == 2) {
    // 16-bit mono, the usual file: straight into the samples.
    std::size_t got = 0;
    read = ReadChunkInto(data, first, static_cast<std::size_t>(count) * 2, &got);
    done = got / 2;
    torvi::le::I16ArrayToHost(first, done);
  } else {
    read = ReadChunkData(data, static_cast<std::size_t>(count) * stride, stride, [&](const BYTE* bytes, std::size_t length) {
      const std::size_t frames = length / stride;
      DecodeFrames(bytes, frames, width, stride, first + done, second ? second + done : nullptr);
      done += frames;
    });
  }
  if (!read) {
    Reset();
    return 0;
  }
  // Frames the chunk does not hold are silence.
  std::fill(first + done, first + count, short{0});
  if (second) std::fill(second + done, second + count, short{0});
  // From here the format describes the samples in memory: an 8-bit stereo file's blockAlign of 2
  // becomes 4.
  SetWaveFormat(kPcm, stereo ? 2 : 1, 16);
  return 1;
}

int DataWave::StreamWaveData(const DataChunk& data) {
  if (format_.formatTag != kPcm) return InvalidData();
  const int channels = format_.channels;
  SampleLayout layout;
  layout.offset = data.GetDataPosition();
  layout.bytes = data.GetSize();
  layout.width = format_.blockAlign / static_cast<std::size_t>(channels);
  layout.stride = layout.width * static_cast<std::size_t>(channels);
  // As when read whole: beyond two channels the first one alone is kept.
  layout.channels = channels == 2 ? 2 : 1;
  if (!SetStream(layout)) return 0;
  // Comes last, because the layout is computed from the file's blockAlign, which this replaces.
  SetWaveFormat(kPcm, static_cast<WORD>(layout.channels), 16);
  return 1;
}

int DataWave::WriteWave(const char* path, int extraInfo, int channel) {
  const WORD channels = format_.channels;
  // The header must say mono, as one channel goes into the file; the signal's own channel count is
  // put back after the write, whether it succeeded or not.
  SetWaveFormat(kPcm, 1, 16);
  std::vector<BYTE> fmtBytes;
  EncodeRecord(format_, fmtBytes);
  DataChunk* children[3] = {new DataChunk(kFmtId, WaveFormat::kPcmBytes, fmtBytes.data())};
  if (extraInfo) {
    auto* info = new DataChunk(DataChunk::kList, kInfoListType, DataChunk::kNoChildren);
    AddInfoChunks(info);
    // A list without strings cannot be written: it is left out.
    if (info->GetChildCount() > 0) {
      children[1] = info;
    } else {
      delete info;
    }
  }
  // Exactly two bytes a sample, as the suite writes it: an odd count reads back as itself.
  SampleChunk samples;
  samples.id = kDataChunkId;
  samples.count = GetCount();
  const int result = WithChannel(channel, [&] { return WriteRiff(path, kWave, children, &samples, 1); });
  SetWaveFormat(kPcm, channels, 16);
  return result;
}

// Both channels go together, so that no second channel is left whose count differs from the
// signal's.
void DataWave::Reset() {
  second_.clear();
  DataRichSignal::Reset();
}

}  // namespace chunkel
