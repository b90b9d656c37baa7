/*
 * Tells a signal file's format, reads RIFF files into a chunk tree, writes them back and converts
 * speaker fields to and from comment text. A probe gives a format code and ReadByFormat picks the
 * reader by it; for RIFF, ReadRiff keeps the tree and copies its INFO strings, while long sample
 * chunks stay in the file until ReadChunkData or ReadChunkInto fetches them through the signal's
 * path. That path must therefore keep naming the file the tree came from. riff_ merely points into
 * tree_, so the two are set and cleared together.
 */
#include "DataRichSignal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "Cp1252.h"
#include "FileIo.h"
#include "LastError.h"
#include "LittleEndian.h"
#include "SignalTextIo.h"

namespace chunkel {
namespace {

struct ChannelType {
  FOURCC code;
  const char* name;
  const char* unit;
};

// Codes shorter than four characters are padded with blanks, and the blanks count in comparisons:
// "f0  " is found, "f0" with other padding is not.
constexpr ChannelType kChannelTypes[] = {
    {FourCC("oaf "), "Oral Airflow", "dm3/s"},
    {FourCC("naf "), "Nasal Airflow", "dm3/s"},
    {FourCC("f0  "), "Fundamental frequency", "Hz"},
    {FourCC("glo "), "Glottographic", ""},
    {FourCC("iop "), "Intra-oral pressure", "hPa"},
    {FourCC("sgp "), "Sub-glottal pressure", "hPa"},
    {FourCC("wave"), "Sound Wave", ""},
    {FourCC("wav2"), "Sound Wave #2", ""},
    {FourCC("wav3"), "Sound Wave #3", ""},
    {FourCC("wav4"), "Sound Wave #4", ""},
    {FourCC("myo "), "Electromyographic #1", ""},
    {FourCC("myo2"), "Electromyographic #2", ""},
    {FourCC("myo3"), "Electromyographic #3", ""},
    {FourCC("myo4"), "Electromyographic #4", ""},
    {FourCC("myo5"), "Electromyographic #5", ""},
    {FourCC("myo6"), "Electromyographic #6", ""},
    {FourCC("int "), "Intensity RMS", "dB"},
    {FourCC("sf  "), "Singing formant intensity", "dB"},
    {FourCC("paus"), "Pause", ""},
    {FourCC("eggw"), "EGG closed quotient", ""},
    {FourCC("dstb"), "Distrib", "%"},
    {FourCC("plot"), "Plot", ""},
    {FourCC("time"), "Timing", ""},
    {FourCC("fft "), "Fast Fourier Transform", ""},
    {FourCC("movx"), "x axis movement", ""},
    {FourCC("movy"), "y axis movement", ""},
};
static_assert(sizeof kChannelTypes / sizeof kChannelTypes[0] == 26);

const ChannelType* FindType(FOURCC code) {
  for (const ChannelType& t : kChannelTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// Indexed by InfoIndex, so the entries must stay in the order of that enum; kWriteOrder alone
// decides the order in the file.
constexpr FOURCC kInfoIds[DataRichSignal::kInfoCount] = {
    FourCC("INAM"), FourCC("ICRD"), FourCC("ICOP"), FourCC("ISFT"), FourCC("ICMT"), FourCC("IARL"),
    FourCC("IKEY"), FourCC("ISBJ"), FourCC("IMED"), FourCC("ISRC"), FourCC("ISRF"), FourCC("ITCH"),
};

// The order in which INFO strings are written.
constexpr DataRichSignal::InfoIndex kWriteOrder[] = {
    DataRichSignal::kInam, DataRichSignal::kIcmt, DataRichSignal::kIcrd, DataRichSignal::kIcop,
    DataRichSignal::kIsft, DataRichSignal::kIarl, DataRichSignal::kIkey, DataRichSignal::kIsbj,
    DataRichSignal::kImed, DataRichSignal::kIsrc, DataRichSignal::kIsrf, DataRichSignal::kItch,
};

using Fields = std::vector<std::string>;

// Leaves larger than this stay in the file when a RIFF file is read: the samples are read from it
// straight into the signal, and a file is described without reading them at all.
constexpr DWORD kLargestLoadedLeaf = 1u << 16;
// Samples are read from the file in blocks of about this many bytes.
constexpr std::size_t kReadBlock = 1u << 20;

// Loads what the readers take from a tree (formats, descriptors, INFO strings): every leaf left in
// the file but the samples.
// A sample chunk's header, the signal's samples little-endian and its pad.
bool WriteSamples(torvi::io::File& out, const DataRichSignal& signal, const DataRichSignal::SampleChunk& chunk, DWORD size) {
  BYTE header[8];
  torvi::le::PutU32(header, chunk.id);
  torvi::le::PutU32(header + 4, size);
  if (!out.WriteAll(header, sizeof header)) return false;
  std::size_t bytes = 0;
  std::vector<BYTE> block;
  // The signal may hand over more samples than chunk.count, so each block is cut to what is still
  // due. `bytes` never passes count * 2, which keeps the subtraction from wrapping.
  const bool written = signal.ForEachBlock([&](const short* samples, std::size_t count) {
    count = std::min<std::size_t>(count, chunk.count - bytes / 2);
    bytes += count * 2;
    if constexpr (std::endian::native == std::endian::little) {
      return out.WriteAll(samples, count * 2);
    } else {
      block.resize(count * 2);
      torvi::le::PutI16Array(block.data(), samples, count);
      return out.WriteAll(block.data(), block.size());
    }
  });
  // Too few samples is a failure too, since the size already written in the header would be wrong.
  if (!written || bytes != static_cast<std::size_t>(chunk.count) * 2) return false;
  const BYTE pad[4] = {};
  // The byte count is even, so the pad is 0 or 2 bytes: 3 samples take 6 bytes, and a size of 8
  // adds 2 zeros.
  return size <= bytes || out.WriteAll(pad, size - bytes);
}

// Walks the tree depth first and loads what the size limit left behind, stopping at the first
// failure. The file must be the one the tree was read from, still open.
bool LoadAllButSamples(DataChunk* node, torvi::io::File* file) {
  if (node->GetChildCount() > 0) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      if (!LoadAllButSamples(node->GetChild(i), file)) return false;
    }
    return true;
  }
  // Sample chunks are left alone on purpose; leaves already in memory or of size zero need no
  // reading.
  if (node->GetId() == kDataChunkId || node->GetData() || node->GetSize() == 0) return true;
  return node->LoadData(file) == 0;
}

std::string Trimmed(std::string_view text) { return std::string(text::Trim(text)); }

// The bracket form: one field per "[...]" group, a group without its "]" running to the end.
bool BracketFields(const std::string& text, Fields* fields) {
  Fields found;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find('[', position);
    if (open == std::string::npos) break;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos) {
      found.push_back(Trimmed(std::string_view(text).substr(open + 1)));
      break;
    }
    found.push_back(Trimmed(std::string_view(text).substr(open + 1, close - open - 1)));
    position = close + 1;
  }
  // The result is handed over only with exactly seven groups, so a failed parse leaves the
  // caller's fields as they were. Text between groups is ignored.
  if (found.size() != DataRichSignal::kSpeakerCount) return false;
  *fields = std::move(found);
  return true;
}

// The editor's older comma form: name, first name, age, gender.
bool CommaFields(const std::string& text, const std::string& name, Fields* fields) {
  Fields items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    items.push_back(Trimmed(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Age and gender change places, because the field order has gender first: "N, F, 34, M" gives N,
  // F, M, 34. The signal's name goes into the comment field, and content and keywords stay empty.
  if (items.size() != 4) return false;
  *fields = {items[0], items[1], items[3], items[2], "", name, ""};
  return true;
}

// kNone means no speaker text at all; kUnchanged means the text is accepted but gives no fields.
// ParseSpeakerText returns 0 for the first and 1 for the second.
enum class SpeakerForm { kNone, kBrackets, kCommas, kUnchanged };

// Which form the comment holds: seven bracket groups closing at the last character, else at
// least three commas (or exactly one); two commas leave the fields alone.
SpeakerForm FormOf(const std::string& text) {
  const bool bracketFirst = !text.empty() && text[0] == '[';
  // The comma search starts at the second character, so a lone leading comma, as in ",x", does not
  // make a speaker text.
  if (!bracketFirst && (text.size() < 2 || text.find(',', 1) == std::string::npos)) return SpeakerForm::kNone;
  std::size_t position = 0, open = std::string::npos, close = std::string::npos;
  bool groups = true;
  for (int i = 0; i < DataRichSignal::kSpeakerCount; ++i) {
    open = text.find('[', position);
    if (open == std::string::npos) {
      groups = false;
      break;
    }
    close = text.find(']', open);
    if (close == std::string::npos) {
      groups = false;
      break;
    }
    position = close + 1;
  }
  // The seventh group must end the text: an eighth group or trailing characters leave `close`
  // before the last position, and the text is then judged by its commas.
  if (groups && open > 0 && close == text.size() - 1) return SpeakerForm::kBrackets;
  // Three searches, each after the last comma found, or from the start after a failed one: a
  // single comma is found again by the third.
  std::size_t comma = std::string::npos;
  for (int i = 0; i < 3; ++i) comma = text.find(',', comma == std::string::npos ? 0 : comma + 1);
  return comma != std::string::npos ? SpeakerForm::kCommas : SpeakerForm::kUnchanged;
}

}  // namespace

DataRichSignal::DataRichSignal() { InitRich(); }

// The format is stored before reading because ReadByFormat takes it from the signal. The result of
// the read is not passed on, as a constructor has no return value.
DataRichSignal::DataRichSignal(const char* path) {
  InitRich();
  SetPath(path);
  SetFileFormat(ProbeFileFormat(path));
  if (GetFileFormat() != 0) ReadByFormat(path, 1);
}

DataRichSignal::~DataRichSignal() = default;

// Gives the members their starting values: a sound wave with its table unit and description, no
// tree, no speaker fields and empty INFO strings.
void DataRichSignal::InitRich() {
  type_ = FourCC("wave");
  unit_ = GetTypeUnit(type_);
  description_ = GetTypeName(type_);
  tree_.reset();
  riff_ = nullptr;
  speaker_.clear();
  for (std::string& s : info_) s.clear();
}

const char* DataRichSignal::GetTypeName(FOURCC type) {
  const ChannelType* t = FindType(type);
  return t ? t->name : "";
}

const char* DataRichSignal::GetTypeUnit(FOURCC type) {
  const ChannelType* t = FindType(type);
  return t ? t->unit : "?";
}

const char* DataRichSignal::GetPhysicalUnit(FOURCC type, float* factor) {
  struct Unit {
    FOURCC type;
    const char* unit;
    float factor;
  };
  static constexpr Unit kUnits[] = {
      {FourCC("f0  "), "Hz", 1}, {FourCC("int "), "dB", 1},   {FourCC("sf  "), "dB", 1},
      {FourCC("oaf "), "cm3/s", 1000}, {FourCC("naf "), "cm3/s", 1000}, {FourCC("iop "), "Pa", 100},
      {FourCC("sgp "), "Pa", 100}, {FourCC("eggw"), "%", 100},
  };
  for (const Unit& u : kUnits) {
    if (u.type == type) {
      if (factor) *factor = u.factor;
      return u.unit;
    }
  }
  if (factor) *factor = 0;
  return "";
}

FOURCC DataRichSignal::TypeOfTextField(std::string_view field) {
  if (field.size() != 4 || field == "    ") return 0;
  const auto code = [](std::string_view text) { return MakeFourCC(text[0], text[1], text[2], text[3]); };
  // Table codes are compared in lower case and returned as the table spells them, so "WAVE" gives
  // 'wave'. The code is unpacked lowest byte first, the order in which its characters are stored.
  const std::string lower = torvi::Cp1252Lower(field);
  for (const ChannelType& t : kChannelTypes) {
    const char text[4] = {static_cast<char>(t.code & 0xFF), static_cast<char>((t.code >> 8) & 0xFF),
                          static_cast<char>((t.code >> 16) & 0xFF), static_cast<char>(t.code >> 24)};
    if (torvi::Cp1252Lower(std::string_view(text, 4)) == lower) return t.code;
  }
  // Outside the table, "ABCD" becomes 'abcd', while "AbCd" holds lower-case letters and is kept as
  // it stands.
  return field == torvi::Cp1252Upper(field) ? code(lower) : code(field);
}

FOURCC DataRichSignal::GetInfoId(InfoIndex i) { return i >= 0 && i < kInfoCount ? kInfoIds[i] : 0; }

// Format choice -------------------------------------------------------------------------------

FOURCC DataRichSignal::ProbeFileFormat(const char* path) {
  // The first test that accepts the file wins, so the order decides for a file that would pass
  // several. When none does, Reset discards the speaker fields and tree the signal held.
  FOURCC format = GetRiffForm(path);
  if (format == 0) format = GetTextFormat(path);
  if (format == 0) format = ProbeOldFile(path);
  if (format == 0) format = ProbeTapeFile(path);
  if (format == 0) Reset();
  return format;
}

int DataRichSignal::ReadByFormat(const char* path, int load) {
  const FOURCC format = GetFileFormat();
  if (format == kTextFloat || format == kTextInt) return ReadTextFile(path, format, load);
  if (format == kTape) return ReadTapeFile(path, load);
  if (format == kOldFile) return ReadOldFile(path, load);
  // Any other code is taken as a RIFF form. `load` has no effect here: ReadRiff takes the tree and
  // INFO strings but not the samples.
  return ReadRiff(path);
}

int DataRichSignal::Write(const char* path, FOURCC format) {
  if (format == kTextFloat || format == kTextInt) return WriteTextFile(path, format);
  return DataSignalBase::Write(path, format);
}

// RIFF files -----------------------------------------------------------------------------------

std::unique_ptr<DataChunk> DataRichSignal::ReadRiffTree(const char* path) {
  if (!path) return nullptr;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) {
    ReportError(0);
    return nullptr;
  }
  // Leaves above 64 KB are first only located, then LoadAllButSamples fetches those that are not
  // samples. Both need the file open, and it closes on return, so later sample reads open it
  // again.
  auto tree = std::make_unique<DataChunk>(file.get(), nullptr, kLargestLoadedLeaf);
  if (!tree->IsValid() || !LoadAllButSamples(tree.get(), file.get())) return nullptr;
  return tree;
}

FOURCC DataRichSignal::GetRiffForm(const char* path) {
  if (!path) return 0;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return 0;
  // Only the tree's shape is needed: no leaf is read.
  DataChunk tree(file.get(), nullptr, 0);
  return tree.IsValid() ? tree.GetFormType() : 0;
}

int DataRichSignal::ReadRiff(const char* path) {
  // Resetting first means a failed read leaves no earlier tree or speaker fields behind.
  Reset();
  tree_ = ReadRiffTree(path);
  if (!tree_) return 0;
  SetFileFormat(tree_->GetFormType());
  // ReadChunkData and ReadChunkInto reopen the file at this path for samples left in it.
  SetPath(path);
  riff_ = tree_->Find(DataChunk::kRiff);
  if (riff_) {
    // Each string is overwritten, so one that this file lacks becomes empty instead of keeping an
    // earlier file's text.
    for (int i = 0; i < kInfoCount; ++i) info_[i] = GetInfoString(kInfoIds[i]);
  }
  return 1;
}

std::string DataRichSignal::GetInfoString(FOURCC id) {
  if (!riff_) return "";
  const DataChunk* chunk = riff_->Find(id);
  // A missing chunk, a container and a leaf without loaded bytes all read as an empty string.
  if (!chunk || chunk->GetChildCount() > 0 || !chunk->GetData()) return "";
  // A string without its terminating zero ends with its chunk.
  const char* text = reinterpret_cast<const char*>(chunk->GetData());
  const std::size_t size = chunk->GetSize();
  const void* zero = std::memchr(text, 0, size);
  return std::string(text, zero ? static_cast<const char*>(zero) - text : size);
}

bool DataRichSignal::ReadChunkData(const DataChunk& chunk, std::size_t length, std::size_t unit,
                                   const std::function<void(const BYTE*, std::size_t)>& take) {
  length = std::min<std::size_t>(length, chunk.GetSize());
  if (unit == 0) unit = 1;
  // Only whole units are delivered: 1001 bytes asked with a unit of 4 give 1000.
  length -= length % unit;
  if (length == 0) return true;
  if (const BYTE* data = chunk.GetData()) {
    take(data, length);
    return true;
  }
  auto file = torvi::io::File::Open(GetPath(), torvi::io::OpenMode::Read);
  // A negative position marks a chunk that was not read from a file, so there is nothing to seek
  // to.
  if (!file || chunk.GetDataPosition() < 0 || !file->Seek(chunk.GetDataPosition())) {
    ReportError(0);
    return false;
  }
  // The block is the largest multiple of `unit` within 1 MB, so no unit is split between two
  // calls: a unit of 6 gives 1048572 bytes. A unit above 1 MB would round to zero, hence the max,
  // which makes the block one unit.
  const std::size_t blockSize = std::max(unit, kReadBlock - kReadBlock % unit);
  std::vector<BYTE> block;
  try {
    block.resize(std::min(blockSize, length));
  } catch (const std::bad_alloc&) {
    ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(block.size(), length - done);
    // `take` may already have received earlier blocks when a read fails, so on false the caller
    // must not rely on what it gathered.
    if (!file->ReadExact(block.data(), n)) {
      ReportError(0);
      return false;
    }
    take(block.data(), n);
    done += n;
  }
  return true;
}

// `destination` needs room for the smaller of `length` and the chunk's size. `*got` is set only
// after a full read; on failure it stays 0, though the destination may be partly overwritten.
bool DataRichSignal::ReadChunkInto(const DataChunk& chunk, void* destination, std::size_t length, std::size_t* got) {
  *got = 0;
  length = std::min<std::size_t>(length, chunk.GetSize());
  if (length == 0) return true;
  if (const BYTE* data = chunk.GetData()) {
    std::memcpy(destination, data, length);
    *got = length;
    return true;
  }
  auto file = torvi::io::File::Open(GetPath(), torvi::io::OpenMode::Read);
  if (!file || chunk.GetDataPosition() < 0 || !file->Seek(chunk.GetDataPosition()) ||
      !file->ReadExact(destination, length)) {
    ReportError(0);
    return false;
  }
  *got = length;
  return true;
}

// Empty strings are left out, since GetInfoString reads a missing chunk as empty anyway.
void DataRichSignal::AddInfoChunks(DataChunk* list) const {
  if (!list) return;
  for (InfoIndex i : kWriteOrder) {
    if (!info_[i].empty()) list->AddChild(new DataChunk(kInfoIds[i], info_[i].c_str()));
  }
}

int DataRichSignal::WriteRiff(const char* path, FOURCC form, DataChunk** children, const SampleChunk* samples,
                              int samplesAt) {
  // The children are taken over before the first return, so they are deleted on failure too, even
  // for a null path.
  std::vector<std::unique_ptr<DataChunk>> chunks;
  for (DataChunk** child = children; child && *child; ++child) chunks.emplace_back(*child);
  if (!path) return 0;
  // The kept tree goes before anything is written and does not come back if the write fails. The
  // children must no longer be nodes of it.
  tree_.reset();
  riff_ = nullptr;
  // Sizes are summed in 64 bits so that a large count cannot wrap before the 4 GB check. The RIFF
  // size counts 4 for the form plus 8 and the data for each chunk: 3 padded samples and a 16-byte
  // chunk give 4 + 16 + 24 = 44.
  const std::uint64_t sampleBytes = samples ? std::uint64_t{samples->count} * 2 : 0;
  const std::uint64_t sampleSize = samples && samples->padToFour ? (sampleBytes + 3) & ~std::uint64_t{3} : sampleBytes;
  std::uint64_t riffSize = 4 + (samples ? 8 + sampleSize : 0);
  for (const auto& chunk : chunks) {
    if (!chunk->IsValid()) return 0;
    // A chunk of odd size writes its pad byte after it.
    riffSize += 8 + std::uint64_t{chunk->GetSize()} + (chunk->GetSize() & 1);
  }
  // Samples asked for but not there, or a file with no chunk at all, are refused without a report.
  if ((samples && (!HasSamples() || samples->count == 0)) || (!samples && chunks.empty())) return 0;
  if (riffSize > 0xFFFFFFFFu) {
    // A RIFF chunk holds less than 4 GB.
    ReportError(torvi::ERROR_INVALID_DATA);
    return 0;
  }
  auto file = torvi::io::AtomicFile::Create(path);
  if (!file) {
    ReportError(0);
    return 0;
  }
  // The samples may still be read from the very file being saved over, so it must stay intact
  // until Commit.
  torvi::io::File& out = file->Stream();
  BYTE header[12];
  torvi::le::PutU32(header, DataChunk::kRiff);
  torvi::le::PutU32(header + 4, static_cast<DWORD>(riffSize));
  torvi::le::PutU32(header + 8, form);
  bool written = out.WriteAll(header, sizeof header);
  // The loop runs one step past the last chunk so that the samples can also come at the end.
  // `samplesAt` must not exceed the number of chunks, as the header already counts the samples; a
  // negative value counts as 0.
  for (std::size_t i = 0; written && i <= chunks.size(); ++i) {
    if (samples && i == static_cast<std::size_t>(std::max(samplesAt, 0))) {
      written = WriteSamples(out, *this, *samples, static_cast<DWORD>(sampleSize));
    }
    if (written && i < chunks.size()) written = chunks[i]->Write(&out) == 0;
  }
  if (!written || !file->Commit()) {
    ReportError(0);
    return 0;
  }
  SetPath(path);
  return 1;
}

// Speaker text ---------------------------------------------------------------------------------

void DataRichSignal::SetSpeakerField(int index, const std::string& text) {
  if (index < 0) return;
  // Setting a later field first fills the gap with empty strings: index 3 on an empty list gives
  // four entries.
  if (speaker_.size() <= static_cast<std::size_t>(index)) speaker_.resize(static_cast<std::size_t>(index) + 1);
  speaker_[static_cast<std::size_t>(index)] = text;
}

std::string DataRichSignal::GetSpeakerField(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < speaker_.size() ? speaker_[static_cast<std::size_t>(index)] : "";
}

std::string DataRichSignal::BuildSpeakerText() const {
  if (speaker_.empty()) return "";
  std::string text;
  // All seven groups are written even when fewer fields are stored, because FormOf accepts no
  // other number: a lone name A gives "[A][][][][][][]".
  for (int i = 0; i < kSpeakerCount; ++i) text += "[" + GetSpeakerField(i) + "]";
  return text;
}

// Recognising a form does not guarantee success: "a, b" counts as the comma form, but its two
// items are not the four needed, so the result is 0.
int DataRichSignal::ParseSpeakerText(const std::string& text) {
  switch (FormOf(text)) {
    case SpeakerForm::kNone: return 0;
    case SpeakerForm::kBrackets: return ParseSpeakerBrackets(text);
    case SpeakerForm::kCommas: return ParseSpeakerCommas(text);
    case SpeakerForm::kUnchanged: return 1;
  }
  return 0;
}

int DataRichSignal::ParseSpeakerBrackets(const std::string& text) { return BracketFields(text, &speaker_) ? 1 : 0; }

int DataRichSignal::ParseSpeakerCommas(const std::string& text) {
  // The signal's name is used as it is now, so it has to be set before the comment is parsed.
  return CommaFields(text, info_[kInam], &speaker_) ? 1 : 0;
}

// Works on the given texts alone and touches no signal. Unlike ParseSpeakerText, it also returns
// false for kUnchanged, since no fields were produced.
bool DataRichSignal::SpeakerFieldsOf(const std::string& comment, const std::string& name, Fields* fields) {
  switch (FormOf(comment)) {
    case SpeakerForm::kBrackets: return BracketFields(comment, fields);
    case SpeakerForm::kCommas: return CommaFields(comment, name, fields);
    default: return false;
  }
}

// Chunk pointers taken from the tree, including GetRiffChunk's, are invalid afterwards. The
// strings in info_ are copies and remain.
void DataRichSignal::ReleaseTree() {
  tree_.reset();
  riff_ = nullptr;
}

// Type, unit, description and INFO strings are not cleared here; InitRich sets those.
void DataRichSignal::Reset() {
  speaker_.clear();
  tree_.reset();
  riff_ = nullptr;
  DataSignalBase::Reset();
}

}  // namespace chunkel
