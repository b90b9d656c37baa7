// DataSignal's signal files: the WSIG file, PCM WAVE files and the old single-channel files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "DataRiff.h"
#include "DataSignal.h"
#include "DebugAssert.h"
#include "FileIo.h"
#include "LittleEndian.h"
#include "SignalRecordIo.h"
#include "Trace.h"
#include "UserMessage.h"

namespace {

// The ids below are stored in the files: the writers tag a chunk with one and the readers search
// by it, so changing a value makes that chunk in existing files impossible to find. An id is four
// characters, which is why fmt carries a trailing space.
constexpr FOURCC kWsig = MakeFourCC('W', 'S', 'I', 'G');
constexpr FOURCC kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr FOURCC kInfo = MakeFourCC('I', 'N', 'F', 'O');
constexpr FOURCC kSdsc = MakeFourCC('s', 'd', 's', 'c');
constexpr FOURCC kAdsc = MakeFourCC('a', 'd', 's', 'c');
constexpr FOURCC kData = MakeFourCC('d', 'a', 't', 'a');
constexpr FOURCC kPtch = MakeFourCC('p', 't', 'c', 'h');
constexpr FOURCC kEggd = MakeFourCC('e', 'g', 'g', 'd');
constexpr FOURCC kFsrc = MakeFourCC('f', 's', 'r', 'c');
constexpr FOURCC kIcal = MakeFourCC('i', 'c', 'a', 'l');
constexpr FOURCC kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr FOURCC kFact = MakeFourCC('f', 'a', 'c', 't');

// Leaves larger than this are left in the file until needed, so classing a file and reading
// its samples never go through a second copy of a long recording.
constexpr DWORD kLargestLoadedLeaf = 1u << 20;

// The default limit is the largest DWORD, so no leaf is too big and the whole file is loaded. The
// rewind makes the parse start at the first byte even if the file has been read before.
std::unique_ptr<DataRiff> ReadTree(torvi::io::File& file, DWORD largestLoaded = 0xFFFFFFFFu) {
  file.Seek(0);
  return std::make_unique<DataRiff>(&file, nullptr, largestLoaded);
}

// The node's data, read from the file first when it was left there; null when it cannot be.
const BYTE* Loaded(DataRiff* node, torvi::io::File& file) {
  // A node already holding its data is not read again, and an empty one never causes a read. The
  // result may be null, so a caller either tests it or hands it to a decoder that reports null as
  // false or as an empty table.
  if (!node) return nullptr;
  if (!node->GetData() && node->GetSize() != 0) node->LoadData(&file);
  return node->GetData();
}

// Adds a child the tree can hold; one it cannot (an empty leaf) is dropped.
void Adopt(DataRiff* parent, DataRiff* child) {
  // Ownership ends here in both cases: the parent takes the child or the child is deleted, so a
  // caller must not delete it afterwards.
  if (!child->IsValid() || !parent->AddChild(child)) delete child;
}

// For a vector argument this overload beats the template below, because a non-template wins an
// equal match. The template relies on that to pass on its encoded bytes; otherwise it would call
// itself.
DataRiff* RecordChunk(FOURCC id, const std::vector<BYTE>& bytes) {
  return new DataRiff(id, static_cast<DWORD>(bytes.size()), bytes.data());
}

// The record goes through EncodeRecord because its layout in memory may hold padding and follows
// the host's byte order, while a chunk needs packed little-endian fields.
template <typename Record>
DataRiff* RecordChunk(FOURCC id, const Record& record) {
  std::vector<BYTE> bytes;
  EncodeRecord(record, bytes);
  return RecordChunk(id, bytes);
}

// Each word takes four bytes, so two words make 8 bytes with the value at offset 4, and three make
// 12 bytes with values at 4 and 8. ReadWSIGFile tests those sizes and reads at those offsets.
DataRiff* WordsChunk(FOURCC id, std::initializer_list<LONG> words) {
  std::vector<BYTE> bytes;
  torvi::le::Writer out(bytes);
  for (LONG w : words) out.I32(w);
  return RecordChunk(id, bytes);
}

// The header of the earlier product's single-channel files (149 bytes, then 16-bit codes).
struct OldHeader {
  // The sum of the stored fields, with two unused words that have no member here: 80 + 2 + 1 + 1 +
  // 2 + 40 + 7 * 2 + 4 + 5. The struct itself may be padded, so sizeof must not stand in for this
  // value.
  static constexpr std::size_t kSize = 149;
  char title[80];
  WORD year;
  BYTE day;
  BYTE month;
  char channelName[40];
  short typeIndex;
  short smallestCode;
  short largestCode;
  WORD rate;  // kHz below 200, else Hz
  short zeroCode;
  short fullScaleCode;
  float range;
  char unit[5];

  // The date is the only content tested, and day 0 or month 0 passes. Other files can match by
  // chance, so FindSignalType tries this format last.
  bool Recognised() const { return day <= 31 && month <= 12 && year >= 1970; }
};

bool DecodeOldHeader(const BYTE* data, std::size_t size, OldHeader& h) {
  if (size < OldHeader::kSize) return false;
  // The order of the reads is the file layout: the year lies at byte 80, the channel name at 86,
  // the rate at 134, the range at 140 and the unit at 144. Texts are copied raw and may lack a
  // final zero, so they must be used together with their array size.
  torvi::le::Reader in(data, size);
  in.Bytes(h.title, sizeof h.title);
  h.year = in.U16();
  in.Bytes(&h.day, 1);
  in.Bytes(&h.month, 1);
  in.U16();  // not used
  in.Bytes(h.channelName, sizeof h.channelName);
  h.typeIndex = in.I16();
  h.smallestCode = in.I16();
  h.largestCode = in.I16();
  in.U16();  // not used
  h.rate = in.U16();
  h.zeroCode = in.I16();
  h.fullScaleCode = in.I16();
  h.range = in.F32();
  in.Bytes(h.unit, sizeof h.unit);
  return in.Ok();
}

// The position in the table is the number stored in the file, so entries cannot be reordered: 2
// has to stay wave and 8 epg. Index 0, negative ones and those from 9 up give type 0.
FOURCC OldTypeFromIndex(int index) {
  static const FOURCC types[] = {0,
                                 FourCC("oaf "),
                                 FourCC("wave"),
                                 FourCC("myo "),
                                 FourCC("time"),
                                 FourCC("fft "),
                                 FourCC("int "),
                                 FourCC("spec"),
                                 FourCC("epg ")};
  return index > 0 && index < 9 ? types[index] : 0;
}

// On success the file stands at byte 149, just behind the header. ReadOldFile depends on this and
// reads the codes without another seek.
bool ReadOldHeader(torvi::io::File& file, OldHeader& header) {
  BYTE bytes[OldHeader::kSize];
  return file.Seek(0) && file.ReadExact(bytes, sizeof bytes) && DecodeOldHeader(bytes, sizeof bytes, header) &&
         header.Recognised();
}

}  // namespace

// Reading ------------------------------------------------------------------------------------------

DataSignal::DataSignal(const char* path) {
  Init();
  if (!path) {
    torvi::TraceText("DataSignal::Constructor, filename is NULL\n");
    return;
  }
  // Only the remembered name is cut to kMaxFileName; the file is opened by the full path.
  fileName_.assign(path, strnlen(path, kMaxFileName));
  fileType_ = FindSignalType(path, nullptr);
  // This stays -1 when no type matched, so an unrecognised file ends up as invalid as one whose
  // reader failed.
  int result = -1;
  switch (fileType_) {
    case kWsigFile: result = ReadWSIGFile(path); break;
    case kWaveFile: result = ReadWaveFile(path); break;
    case kOldFile: result = ReadOldFile(path); break;
    default: break;
  }
  valid_ = result >= 0;
  if (valid_ && IsValid()) ComputeRangeAndSpan();
}

// The readers return this result directly from every failing branch. Assigning a new vector gives
// the sample memory back, which clear would not do. The descriptor and the texts are left as they
// stand, so valid_ has to be checked before they are used.
int DataSignal::FailRead() {
  samples_ = std::vector<short>();
  pitchPeriods_.clear();
  eggCycles_.clear();
  valid_ = 0;
  return -1;
}

// The RIFF forms are tried before the old header. The type pointer may be null, and its target is
// written only when a file type was recognised.
int DataSignal::FindSignalType(const char* path, FOURCC* type) {
  if (!path) {
    torvi::TraceText("FindSignalType, filename is NULL\n");
    return 0;
  }
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return 0;
  try {
    // The chunks' layout is enough: the samples are read once, by the reader the type names.
    std::unique_ptr<DataRiff> tree = ReadTree(*file, 0);
    if (tree->IsValid()) {
      if (tree->Find(kWsig)) {
        if (type) {
          // The channel type is the second word of the descriptor, behind the size word, hence
          // offset 4 and the minimum of 8 bytes. With the limit of 0 the leaf was left in the file
          // and is loaded now. A missing or short descriptor gives type 0, but the file still
          // counts as a WSIG file.
          DataRiff* sdsc = tree->FindLeaf(kSdsc);
          const BYTE* bytes = Loaded(sdsc, *file);
          *type = bytes && sdsc->GetSize() >= 8 ? torvi::le::GetU32(bytes + 4) : 0;
        }
        return kWsigFile;
      }
      if (tree->Find(kWave)) {
        if (type) *type = FourCC("wave");
        return kWaveFile;
      }
    }
  } catch (const std::bad_alloc&) {
    // Control goes on to the old-header test below, which needs only a small buffer on the stack.
    torvi::TraceText("DataSignal::FindSignalType, N.E.M\n");
  }
  OldHeader header;
  if (!ReadOldHeader(*file, header)) return kNoFile;
  if (type) *type = OldTypeFromIndex(header.typeIndex);
  return kOldFile;
}

void DataSignal::ReadInfoList(DataRiff* info) {
  // Clearing first keeps texts of an earlier read from surviving; without a list all texts stay
  // empty.
  info_ = SignalInfo{};
  info_.size = SignalInfo::kSize;
  if (!info) return;
  struct Field {
    FOURCC id;
    char* text;
    std::size_t capacity;
  } fields[] = {
      {FourCC("ICRD"), info_.creationDate, sizeof info_.creationDate},
      {FourCC("ICOP"), info_.copyright, sizeof info_.copyright},
      {FourCC("ISFT"), info_.software, sizeof info_.software},
      {FourCC("INAM"), info_.name, sizeof info_.name},
      {FourCC("ICMT"), info_.comment, sizeof info_.comment},
  };
  for (const Field& f : fields) {
    const DataRiff* chunk = info->FindLeaf(f.id);
    if (chunk && chunk->GetData()) {
      // Text in a chunk need not end in a zero, so the chunk size bounds the copy and
      // CopyFixedText terminates the field.
      CopyFixedText(f.text, f.capacity, reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize());
    }
  }
}

int DataSignal::ReadWSIGFile(const char* path) {
  if (!path) return FailRead();
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return FailRead();
  try {
    std::unique_ptr<DataRiff> tree = ReadTree(*file, kLargestLoadedLeaf);
    if (!tree->IsValid()) return FailRead();
    DataRiff* sdsc = tree->FindLeaf(kSdsc);
    DataRiff* adsc = tree->FindLeaf(kAdsc);
    DataRiff* data = tree->FindLeaf(kData);
    // Decoding into a local keeps descriptor_ unchanged until the samples have been read.
    SignalDescriptor descriptor;
    if (!sdsc || !DecodeRecord(Loaded(sdsc, *file), sdsc->GetSize(), descriptor)) return FailRead();
    // The count is widened so that 2 * count cannot wrap: 0x80000001 samples need 0x100000002
    // bytes, which in 32 bits would become 2 and pass the size test. Data longer than needed is
    // accepted, since BuildWSIGTree pads it.
    const std::uint64_t count = descriptor.sampleCount;
    // A signal without a sampling rate has no time axis: nothing of it can be drawn or measured.
    if (count == 0 || descriptor.samplingRate == 0 || !data || data->GetSize() < 2 * count) return FailRead();

    samples_.resize(count);
    // Up to kLargestLoadedLeaf, which is 1048576 bytes or 524288 samples, the data came in with
    // the tree and is decoded from there.
    if (data->GetData()) {
      torvi::le::GetI16Array(samples_.data(), data->GetData(), count);
    } else {
      // A long recording goes from the file straight into the samples.
      if (!file->Seek(data->GetDataPosition()) || !file->ReadExact(samples_.data(), 2 * count)) return FailRead();
      // The file's bytes were read straight into the shorts, so their byte order is put right in
      // place.
      torvi::le::I16ArrayToHost(samples_.data(), count);
    }
    descriptor_ = descriptor;
    // The acquisition record is not required. Without a readable one acq_ gets its defaults and
    // the right size word, so a later save still encodes a proper record.
    if (!adsc || !DecodeRecord(Loaded(adsc, *file), adsc->GetSize(), acq_)) {
      acq_ = AcqDescriptor{};
      acq_.size = AcqDescriptor::kSize;
    }
    ReadInfoList(tree->FindList(kInfo));
    ComputeRangeAndSpan();

    // Optional records belong to their channel types only.
    const FOURCC type = descriptor_.type;
    if (type == FourCC("f0  ")) {
      // If the chunk cannot be loaded, the decoder gets null and returns an empty table; the file
      // is still accepted. The same holds for the eggd chunk below.
      if (DataRiff* ptch = tree->FindLeaf(kPtch)) pitchPeriods_ = DecodePitchTable(Loaded(ptch, *file), ptch->GetSize());
      if (DataRiff* fsrc = tree->FindLeaf(kFsrc); fsrc && fsrc->GetSize() >= 8 && Loaded(fsrc, *file)) {
        pitchSource_ = torvi::le::GetI32(fsrc->GetData() + 4);
      }
    } else if (type == FourCC("eggw")) {
      if (DataRiff* eggd = tree->FindLeaf(kEggd)) eggCycles_ = DecodeEggTable(Loaded(eggd, *file), eggd->GetSize());
    } else if (type == FourCC("int ")) {
      if (DataRiff* ical = tree->FindLeaf(kIcal); ical && ical->GetSize() >= 12 && Loaded(ical, *file)) {
        calibration1_ = torvi::le::GetI32(ical->GetData() + 4);
        calibration2_ = torvi::le::GetI32(ical->GetData() + 8);
        // A chunk whose first value is zero marks the signal as uncalibrated. BuildWSIGTree writes
        // the chunk for that state too, so it survives a save and a reload.
        uncalibrated_ = calibration1_ == 0;
      }
    }
  } catch (const std::bad_alloc&) {
    torvi::TraceText("DataSignal::ReadWSIGFile, N.E.M\n");
    return FailRead();
  }
  IsValid();
  return 0;
}

int DataSignal::ReadWaveFile(const char* path) {
  if (!path) return FailRead();
  int error = 0;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read, &error);
  if (!file) {
    torvi::ShowUserMessage(std::strerror(error), "Error", torvi::MB_OK | torvi::MB_ICONINFORMATION);
    return FailRead();
  }
  try {
    // No limit is given, so every leaf is in memory and the file can be closed at once. The code
    // below therefore uses GetData without Loaded.
    std::unique_ptr<DataRiff> tree = ReadTree(*file);
    file.reset();
    if (!tree->IsValid()) return FailRead();
    const DataRiff* fmt = tree->FindLeaf(kFmt);
    const DataRiff* data = tree->FindLeaf(kData);
    if (!fmt || !data || fmt->GetSize() < 14) return FailRead();
    const BYTE* f = fmt->GetData();
    const unsigned tag = torvi::le::GetU16(f);
    const unsigned channels = torvi::le::GetU16(f + 2);
    const DWORD rate = torvi::le::GetU32(f + 4);
    const unsigned blockAlign = torvi::le::GetU16(f + 12);
    // Only plain PCM (tag 1) is read. A blockAlign below the channel count would make
    // bytesPerSample 0 and the divisions below would fail. The limit on the rate keeps rate *
    // channels within a LONG for acqRate, as the later limit on count does for acqCount.
    if (tag != 1 || channels == 0 || blockAlign < channels || rate == 0 || rate > 0x7FFFFFFF / channels) {
      return FailRead();
    }
    const std::size_t bytesPerSample = blockAlign / channels;
    const std::size_t stride = bytesPerSample * channels;
    // Only whole frames count: 10 bytes of 16-bit stereo give 10 / 2 / 2 = 2 frames, and the last
    // 2 bytes are ignored.
    const std::size_t count = data->GetSize() / bytesPerSample / channels;
    if (count == 0 || count > 0x7FFFFFFF / channels) return FailRead();
    const BYTE* in = data->GetData();
    samples_.resize(count);
    descriptor_ = SignalDescriptor{};
    descriptor_.size = SignalDescriptor::kSize;
    descriptor_.type = FourCC("wave");
    CopyFixedText(descriptor_.name, "SOUND");
    descriptor_.sampleCount = static_cast<DWORD>(count);
    descriptor_.samplingRate = rate;
    descriptor_.rangeInteger = 1;
    info_ = SignalInfo{};
    info_.size = SignalInfo::kSize;
    const LONG acqCount = static_cast<LONG>(count * channels);
    const LONG acqRate = static_cast<LONG>(rate * channels);
    if (bytesPerSample == 1) {
      // The first channel alone is kept, here and in the wider case below, by stepping a whole
      // frame each time. 8-bit WAVE samples are unsigned, so the codes run from 0 to 255 and are
      // stored without a shift.
      for (std::size_t i = 0; i < count; ++i) samples_[i] = in[i * stride];
      SetAcqDescriptor(0, 0, static_cast<short>(channels), acqCount, acqRate, 8);
      descriptor_.largestCode = 255;
      descriptor_.smallestCode = 0;
      descriptor_.fullScaleCode = 255;
      descriptor_.zeroCode = 127;
    } else {
      // Samples wider than 16 bits keep their most significant 16 bits.
      const std::size_t high = bytesPerSample - 2;
      // A stride of 2 means 16-bit mono: the samples lie side by side and are converted in one
      // call.
      if (stride == 2) {
        torvi::le::GetI16Array(samples_.data(), in, count);
      } else {
        for (std::size_t i = 0; i < count; ++i) samples_[i] = torvi::le::GetI16(in + i * stride + high);
      }
      SetAcqDescriptor(0, 0, static_cast<short>(channels), acqCount, acqRate, 16);
      const auto [lo, hi] = std::minmax_element(samples_.begin(), samples_.end());
      // When all samples are equal, the full 16-bit range is used instead, so that the largest and
      // smallest codes still differ.
      const bool spread = *lo < *hi;
      descriptor_.largestCode = spread ? *hi : 32767;
      descriptor_.smallestCode = spread ? *lo : -32768;
      descriptor_.fullScaleCode = 32767;
      descriptor_.zeroCode = 0;
      // A descriptor such as WriteWaveFile adds with its extras replaces the one made up above. It
      // may name fewer samples than the data holds, but never more, because sampleCount must be
      // covered by samples_.
      if (const DataRiff* sdsc = tree->FindLeaf(kSdsc)) {
        SignalDescriptor stored;
        if (DecodeRecord(sdsc->GetData(), sdsc->GetSize(), stored)) {
          if (stored.sampleCount == 0 || stored.sampleCount > count || stored.samplingRate == 0) return FailRead();
          descriptor_ = stored;
        }
      }
      // The result can be ignored: DecodeRecord changes acq_ only on success, so otherwise the
      // values from SetAcqDescriptor remain.
      if (const DataRiff* adsc = tree->FindLeaf(kAdsc)) DecodeRecord(adsc->GetData(), adsc->GetSize(), acq_);
      ReadInfoList(tree->FindList(kInfo));
    }
    ComputeRangeAndSpan();
  } catch (const std::bad_alloc&) {
    torvi::TraceText("DataSignal::ReadWaveFile, N.E.M\n");
    return FailRead();
  }
  IsValid();
  return 0;
}

int DataSignal::ReadOldFile(const char* path) {
  if (!path) return FailRead();
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  OldHeader header;
  if (!file || !ReadOldHeader(*file, header)) return FailRead();
  // This cannot be negative, because the whole header has just been read.
  const std::int64_t dataLength = file->Size() - static_cast<std::int64_t>(OldHeader::kSize);
  const FOURCC type = OldTypeFromIndex(header.typeIndex);
  // For epg the count is in frames of four words: 80 bytes of data give a count of 10, while
  // samples_ receives 40 words.
  const std::uint64_t count = type == FourCC("epg ") ? dataLength / 8 : dataLength / 2;
  // A stored 10 becomes 10000 Hz, and a stored 200 is taken as 200 Hz.
  const DWORD rate = header.rate < 200 ? header.rate * 1000u : header.rate;
  if (count == 0 || count > 0xFFFFFFFFu || rate == 0) return FailRead();
  try {
    // An electropalatography frame is 8 bytes: the buffer keeps every data word.
    const std::size_t words = static_cast<std::size_t>(dataLength / 2);
    std::vector<BYTE> bytes(words * 2);
    if (!file->ReadExact(bytes.data(), bytes.size())) return FailRead();
    samples_.resize(words);
    torvi::le::GetI16Array(samples_.data(), bytes.data(), words);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("DataSignal::ReadOldFile, N.E.M\n");
    return FailRead();
  }
  // The members are filled only now, when nothing further can make the read fail.
  descriptor_ = SignalDescriptor{};
  descriptor_.size = SignalDescriptor::kSize;
  descriptor_.type = type;
  CopyFixedText(descriptor_.name, sizeof descriptor_.name, header.channelName, sizeof header.channelName);
  CopyFixedText(descriptor_.unit, sizeof descriptor_.unit, header.unit, sizeof header.unit);
  descriptor_.sampleCount = static_cast<DWORD>(count);
  descriptor_.samplingRate = rate;
  descriptor_.largestCode = header.largestCode;
  descriptor_.smallestCode = header.smallestCode;
  descriptor_.fullScaleCode = header.fullScaleCode;
  descriptor_.zeroCode = header.zeroCode;
  SplitRange(header.range, &descriptor_.rangeInteger, &descriptor_.rangeMicros);
  acq_ = AcqDescriptor{};
  SetAcqDescriptor(1, 0, 1, static_cast<LONG>(count), static_cast<LONG>(rate), 12);
  info_ = SignalInfo{};
  info_.size = SignalInfo::kSize;
  CopyFixedText(info_.name, sizeof info_.name, header.title, sizeof header.title);
  CopyFixedText(info_.comment, "translated file");
  char date[64];
  std::snprintf(date, sizeof date, "%4d-%02d-%02d", header.year, header.month, header.day);
  CopyFixedText(info_.creationDate, date);
  CopyFixedText(info_.copyright, kOldCopyright);
  CopyFixedText(info_.software, "VORTEMALIUM");
  ComputeRangeAndSpan();
  IsValid();
  return 0;
}

// Writing ------------------------------------------------------------------------------------------

void DataSignal::AddInfoList(DataRiff* parent) const {
  // The list is filled before it is adopted, because Adopt may delete it. Both the WSIG and the
  // WAVE writer use this method, each with its own root.
  auto* info = new DataRiff(DataRiff::kList, kInfo, DataRiff::kNoChildren);
  Adopt(info, new DataRiff(FourCC("INAM"), info_.name));
  Adopt(info, new DataRiff(FourCC("ICMT"), info_.comment));
  Adopt(info, new DataRiff(FourCC("ICRD"), info_.creationDate));
  Adopt(info, new DataRiff(FourCC("ICOP"), info_.copyright));
  Adopt(info, new DataRiff(FourCC("ISFT"), info_.software));
  Adopt(parent, info);
}

DataRiff* DataSignal::BuildWSIGTree() {
  // The earlier tree goes first, since the tree pointers set below refer to nodes inside tree_.
  // The returned root stays owned by tree_, so the caller must not delete it.
  FreeTree();
  auto* root = new DataRiff(DataRiff::kRiff, kWsig, DataRiff::kNoChildren);
  tree_.reset(root);
  Adopt(root, treeDescriptor_ = RecordChunk(kSdsc, descriptor_));
  Adopt(root, treeAcq_ = RecordChunk(kAdsc, acq_));
  AddInfoList(root);
  // AddInfoList returns nothing and may have dropped the list, so the node is looked up in the
  // finished tree.
  treeInfo_ = root->Find(kInfo);
  const std::size_t count = descriptor_.sampleCount;
  // The size is rounded up to a multiple of 4: 3 samples need 6 bytes and get (6 + 3) & ~3 = 8.
  // The vector starts zeroed, so the padding is zero, as are samples the descriptor counts but
  // samples_ does not hold.
  std::vector<BYTE> bytes((2 * count + 3) & ~std::size_t{3});
  torvi::le::PutI16Array(bytes.data(), samples_.data(), std::min(count, samples_.size()));
  treeData_ = new DataRiff(kData, 0, static_cast<const void*>(nullptr));
  // The buffer is moved into the node, which spares a second copy of a long recording.
  treeData_->TakeData(std::move(bytes));
  if (!treeData_->IsValid() || !root->AddChild(treeData_)) {
    delete treeData_;
    treeData_ = nullptr;
  }
  // Empty tables and zero values get no chunk; the reader treats these chunks as optional.
  if (!pitchPeriods_.empty()) Adopt(root, RecordChunk(kPtch, EncodeTable(pitchPeriods_)));
  if (!eggCycles_.empty()) Adopt(root, RecordChunk(kEggd, EncodeTable(eggCycles_)));
  if (pitchSource_ != 0) Adopt(root, WordsChunk(kFsrc, {PitchSource::kSize, pitchSource_}));
  if (calibration1_ != 0 || uncalibrated_) {
    Adopt(root, WordsChunk(kIcal, {IntensityCalibration::kSize, calibration1_, calibration2_}));
  }
  return root;
}

namespace {

// The descriptor of samples written as (code - zero) * factor: zero at code 0 and the full-scale
// code moved with the samples, so every code keeps its physical value. A full scale beyond the
// 16-bit codes (12-bit 4095 gives 32768) is halved with the range until it fits.
SignalDescriptor WaveDescriptor(const SignalDescriptor& d, int factor) {
  // For example, zero 2047, full scale 4095 and factor 16 give a span of 2048 * 16 = 32768, which
  // is halved to 16384. A range of 10 then becomes 10 * 16384 / 32768 = 5. The range uses the real
  // quotient, not a plain half, because halving an odd span cuts it.
  SignalDescriptor out = d;
  auto scaled = [&](int code) { return static_cast<short>(std::clamp((code - d.zeroCode) * factor, -32768, 32767)); };
  const long span = static_cast<long>(d.fullScaleCode - d.zeroCode) * factor;
  long fitted = span;
  while (fitted > 32767 || fitted < -32768) fitted /= 2;
  out.zeroCode = 0;
  out.fullScaleCode = static_cast<short>(fitted);
  out.largestCode = scaled(d.largestCode);
  out.smallestCode = scaled(d.smallestCode);
  if (fitted != span) {
    const double range = (d.rangeInteger + d.rangeMicros / 1000000.0) * static_cast<double>(fitted) / span;
    SplitRange(range, &out.rangeInteger, &out.rangeMicros);
  }
  return out;
}

// Saves a tree beside the path and moves it over the path only once it is wholly written.
int SaveTree(const char* path, const DataRiff& root, unsigned mode = 0666) {
  auto file = torvi::io::AtomicFile::Create(path, nullptr, mode);
  if (!file) return -1;
  if (root.Write(&file->Stream()) != 0) return -1;  // abandoned: the old file stays
  // Until this call the target is untouched, so a failed write cannot damage an existing file.
  return file->Commit() ? 0 : -1;
}

}  // namespace

int DataSignal::WriteWSIGFile(const char* path, unsigned mode) {
  // A signal without samples would make a file that no reader takes.
  if (!path || samples_.empty() || descriptor_.sampleCount == 0) return -1;
  return SaveTree(path, *BuildWSIGTree(), mode);
}

int DataSignal::WriteWaveFile(const char* path, int withExtras) {
  if (!path || samples_.empty() || descriptor_.sampleCount == 0) return -1;
  const std::size_t count = std::min<std::size_t>(descriptor_.sampleCount, samples_.size());
  try {
    // The full-scale code tells the sample width: 12-bit codes are multiplied by 16 and 8-bit
    // codes by 256 to fill 16 bits, and others are only shifted to zero. With zero 127, the 8-bit
    // code 0 becomes -127 * 256 = -32512.
    const int factor = descriptor_.fullScaleCode == 4095 ? 16 : descriptor_.fullScaleCode == 255 ? 256 : 1;
    // 12-bit code 4095 gives 32768: clamped rather than wrapped to -32768.
    auto toWave = [&](int code) { return static_cast<short>(std::clamp((code - descriptor_.zeroCode) * factor, -32768, 32767)); };
    std::vector<BYTE> bytes(2 * count);
    for (std::size_t i = 0; i < count; ++i) torvi::le::PutI16(bytes.data() + 2 * i, toWave(samples_[i]));
    DataRiff root(DataRiff::kRiff, kWave, DataRiff::kNoChildren);
    std::vector<BYTE> format;
    // The fields are PCM, one channel, the rate, the bytes per second, 2 bytes per frame, 16 bits
    // and an empty extension, 18 bytes in all.
    torvi::le::Writer(format).U16(1).U16(1).U32(descriptor_.samplingRate).U32(2 * descriptor_.samplingRate).U16(2).U16(
        16).U16(0);
    Adopt(&root, RecordChunk(kFmt, format));
    Adopt(&root, WordsChunk(kFact, {static_cast<LONG>(count)}));
    // Exactly two bytes per sample, so an odd count reads back as the same count.
    auto* data = new DataRiff(kData, 0, static_cast<const void*>(nullptr));
    data->TakeData(std::move(bytes), false);
    Adopt(&root, data);
    if (withExtras) {
      // The samples were shifted and scaled, so the stored descriptor has to be converted by the
      // same factor; descriptor_ itself still describes the codes in memory.
      Adopt(&root, RecordChunk(kSdsc, WaveDescriptor(descriptor_, factor)));
      Adopt(&root, RecordChunk(kAdsc, acq_));
      AddInfoList(&root);
    }
    return SaveTree(path, root);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("DataSignal::WriteWaveFile, N.E.M\n");
    return -1;
  }
}
