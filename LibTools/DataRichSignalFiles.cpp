// DataRichSignal's readers of the files that are not RIFF files: text files with a header line,
// digital tape tracks and old single-channel files.
#include <cstdio>
#include <cstring>
#include <new>

#include "Cp1252.h"
#include "DataRichSignal.h"
#include "FileIo.h"
#include "LastError.h"
#include "LittleEndian.h"
#include "SignalTextIo.h"
#include "TapeTrackHeader.h"

namespace chunkel {
namespace {

// These four keys are what marks a line as a header, so WriteTextFile puts out all of them, even
// when a value is empty.
constexpr char kUnitKey[] = "UNIT";
constexpr char kRateKey[] = "SAMPLINGRATE";
constexpr char kCountKey[] = "NSAMPLES";
constexpr char kFormatKey[] = "DATAFORMAT";
constexpr char kIntegerData[] = "integer_data";
constexpr char kFloatData[] = "float_data";
// A header line is looked for among the file's first lines.
constexpr int kHeaderSearchLines = 10;

// The header's items beyond the four fixed keys, in the order they are written: a speaker field
// or an INFO string each.
struct HeaderItem {
  const char* key;
  int speaker;  // -1: an INFO string
  // Looked at only when speaker is -1; the speaker rows carry kInfoCount as a filler that must not
  // index info_.
  DataRichSignal::InfoIndex info;
};
// The order matters only to WriteTextFile; ParseTextHeader looks each key up by exact match, so a
// file may hold the items in another order.
constexpr HeaderItem kItems[] = {
    {"SPEAKER_FIRST_NAME", DataRichSignal::kSpeakerFirstName, DataRichSignal::kInfoCount},
    {"SPEAKER_NAME", DataRichSignal::kSpeakerName, DataRichSignal::kInfoCount},
    {"SPEAKER_GENDER", DataRichSignal::kSpeakerGender, DataRichSignal::kInfoCount},
    {"SPEAKER_AGE", DataRichSignal::kSpeakerAge, DataRichSignal::kInfoCount},
    {"CONTENT", DataRichSignal::kSpeakerContent, DataRichSignal::kInfoCount},
    {"COMMENT", -1, DataRichSignal::kIcmt},
    {"KEYWORDS", -1, DataRichSignal::kIkey},
    {"NAME", -1, DataRichSignal::kInam},
    {"CREATION_DATE", -1, DataRichSignal::kIcrd},
    {"SOFTWARE", -1, DataRichSignal::kIsft},
    {"COPYRIGHT", -1, DataRichSignal::kIcop},
    {"LOCATION", -1, DataRichSignal::kIarl},
    {"SUBJECT", -1, DataRichSignal::kIsbj},
    {"MEDIUM", -1, DataRichSignal::kImed},
    {"SOURCE", -1, DataRichSignal::kIsrc},
    {"FORM", -1, DataRichSignal::kIsrf},
    {"TECHNICIAN", -1, DataRichSignal::kItch},
};

// The keys may stand anywhere and in any order, since each is searched for as a substring. Exact
// key matching is left to ParseTextHeader.
bool IsHeaderLine(const std::string& line) {
  return line.find(kUnitKey) != std::string::npos && line.find(kRateKey) != std::string::npos &&
         line.find(kCountKey) != std::string::npos && line.find(kFormatKey) != std::string::npos;
}

// Takes either a whole header line or the value of DATAFORMAT alone. The integer name is tried
// first, so a text holding both counts as integer; neither gives 0.
FOURCC TextFormatOf(const std::string& text) {
  if (text.find(kIntegerData) != std::string::npos) return DataSignalBase::kTextInt;
  if (text.find(kFloatData) != std::string::npos) return DataSignalBase::kTextFloat;
  return 0;
}

// Whatever is not recognised, an empty string included, becomes "X", so the result is never empty
// and WriteTextFile writes a gender whenever there are speaker fields.
std::string NormalisedGender(const std::string& gender) {
  if (gender == "1" || gender == "m" || gender == "M") return "M";
  if (gender == "2" || gender == "f" || gender == "F") return "F";
  return "X";
}

// Day first and without padding: 5, 3, 1994 gives "5/3/1994". Three ints of at most 11 characters,
// two slashes and the final zero need 36 bytes, so nothing is cut off.
std::string DateText(int day, int month, int year) {
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d", day, month, year);
  return text;
}

// The text of a fixed field, ending at its first zero or at the field's end.
std::string FieldString(const BYTE* field, std::size_t width) {
  // The search stops at width, so a field filled to its last byte needs no closing zero and the
  // next field is never read into this one.
  const void* zero = std::memchr(field, 0, width);
  return std::string(reinterpret_cast<const char*>(field), zero ? static_cast<const BYTE*>(zero) - field : width);
}

// Slot 0 of the table stands for no type. Indexes 1 to 8 select an entry, for example 8 gives "epg
// "; 0, negative values and 9 upwards give 0.
FOURCC OldTypeFromIndex(int index) {
  static constexpr FOURCC kTypes[] = {0, FourCC("oaf "), FourCC("wave"), FourCC("myo "), FourCC("time"),
                                      FourCC("fft "), FourCC("int "), FourCC("spec"), FourCC("epg ")};
  return index > 0 && index < 9 ? kTypes[index] : 0;
}

// The difference is taken as an int and then held within 16 bits: -32000 minus 1000 is -33000 and
// becomes -32768 instead of wrapping round to a positive value.
short SubtractSaturated(short sample, short zero) {
  const int v = sample - zero;
  return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace

// Reads each field at its fixed byte offset, little-endian, so the layout of OldSignalHeader in
// memory does not matter. The last field, unit, ends at byte 149, the same figure CheckOld takes
// from the file size to count samples.
bool DecodeRecord(const BYTE* data, std::size_t size, OldSignalHeader& header) {
  if (!data || size < OldSignalHeader::kBytes) return false;
  // Filled apart and copied at the end; when the data are too short the caller's header keeps its
  // former values.
  OldSignalHeader h;
  h.title = FieldString(data, 80);
  h.year = torvi::le::GetI16(data + 80);
  h.day = static_cast<signed char>(data[82]);
  h.month = static_cast<signed char>(data[83]);
  h.description = FieldString(data + 86, 40);
  h.typeIndex = torvi::le::GetI16(data + 126);
  h.minimumCode = torvi::le::GetI16(data + 128);
  h.maximumCode = torvi::le::GetI16(data + 130);
  h.rate = torvi::le::GetU16(data + 134);
  h.zeroCode = torvi::le::GetI16(data + 136);
  h.fullScaleCode = torvi::le::GetI16(data + 138);
  h.range = torvi::le::GetF32(data + 140);
  h.unit = FieldString(data + 144, 5);
  header = h;
  return true;
}

// Text files with a header line ---------------------------------------------------------------

std::string DataRichSignal::ReadTextHeaderLine(const char* path) {
  if (!path) return "";
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return "";
  // Lines are taken whole, however long; a zero byte shows a binary file, which holds no header.
  std::string line;
  // Reading goes on in blocks while a line may run across several of them, so line keeps its
  // content from one block to the next.
  char block[4096];
  int lines = 0;
  for (;;) {
    const std::size_t got = file->Read(block, sizeof block);
    // Checked before a line of this block is looked at, so a zero byte anywhere in the block
    // refuses the file, even when a header line comes before it. Blocks after the one with the
    // header are not read.
    if (std::memchr(block, 0, got)) return "";
    for (std::size_t i = 0; i < got; ++i) {
      if (block[i] != '\n') {
        line.push_back(block[i]);
        continue;
      }
      // The newline has been left out but a carriage return before it is still in the line;
      // ParseTextHeader trims it from the last value.
      if (IsHeaderLine(line)) return line;
      line.clear();
      if (++lines == kHeaderSearchLines) return "";
    }
    // A short block means the end of the file. The text after the last newline is then tested
    // below, so a header with no line end is still found.
    if (got < sizeof block) break;
  }
  return IsHeaderLine(line) ? line : "";
}

FOURCC DataRichSignal::GetTextFormat(const char* path) { return TextFormatOf(ReadTextHeaderLine(path)); }

// Splits the header at its tabs: a four-character type, the description, then key and value in
// turn. Returns 0 without changing the signal when there is no header line or its first field is
// not four characters long. Keys that are not known are passed over.
int DataRichSignal::ParseTextHeader(const char* path) {
  const std::string line = ReadTextHeaderLine(path);
  if (line.empty()) return 0;
  const std::size_t first = line.find('\t');
  if (first != 4) return 0;
  SetType(TypeOfTextField(std::string_view(line).substr(0, 4)));
  // From here on second is the tab in front of the next key, or npos when the line has no more
  // fields.
  std::size_t second = line.find('\t', first + 1);
  description_ = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  bool speaker = false, hasComment = false, hasKeywords = false;
  std::string comment, keywords;
  while (second != std::string::npos) {
    const std::size_t keyEnd = line.find('\t', second + 1);
    // A key with no tab after it has no value, so it ends the parsing and is dropped.
    if (keyEnd == std::string::npos) break;
    const std::string key = line.substr(second + 1, keyEnd - second - 1);
    second = line.find('\t', keyEnd + 1);
    std::string value;
    // The last value runs to the end of the line and takes the carriage return with it, hence the
    // trimming; values in the middle are kept exactly as they stand.
    if (second == std::string::npos) {
      value = line.substr(keyEnd + 1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' || value.back() == '\n')) value.pop_back();
    } else {
      value = line.substr(keyEnd + 1, second - keyEnd - 1);
    }
    if (key == kUnitKey) {
      unit_ = value;
    } else if (key == kRateKey) {
      const long long rate = text::ParseInteger(value);
      // Clamped before the cast, as the text can hold more than an int does: 3000000000 becomes
      // 2147483647.
      SetRate(rate < -2147483647ll ? -2147483647 : rate > 2147483647ll ? 2147483647 : static_cast<int>(rate));
    } else if (key == kCountKey) {
      // A count beyond 32 bits, or a negative one, can be no file's: it stays beyond any file.
      const long long count = text::ParseInteger(value);
      SetCountOnly(count < 0 || count > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(count));
    } else if (key == kFormatKey) {
      SetFileFormat(TextFormatOf(value));
    } else {
      for (const HeaderItem& item : kItems) {
        if (key != item.key) continue;
        if (item.speaker >= 0) {
          SetSpeakerField(item.speaker, value);
          speaker = true;
        } else if (item.info == kIcmt) {
          // Comment and keywords are held back until the whole line is read, because where they go
          // depends on whether a speaker field turns up, and that may come later in the line.
          comment = value;
          hasComment = true;
        } else if (item.info == kIkey) {
          keywords = value;
          hasKeywords = true;
        } else {
          info_[item.info] = value;
        }
        break;
      }
    }
  }
  // With a speaker, comment and keywords become speaker fields and are folded into the one text
  // stored under kIcmt. The fields must be set before BuildSpeakerText is called, and kIkey is
  // cleared so that the keywords are not held twice.
  if (speaker) {
    SetSpeakerField(kSpeakerComment, comment);
    SetSpeakerField(kSpeakerKeywords, keywords);
    info_[kIkey].clear();
    info_[kIcmt] = BuildSpeakerText();
  } else {
    // The flags tell a missing item from an empty one: an empty value overwrites the stored
    // string, a missing one leaves it alone.
    if (hasComment) info_[kIcmt] = comment;
    if (hasKeywords) info_[kIkey] = keywords;
  }
  return 1;
}

int DataRichSignal::ReadTextFile(const char* path, FOURCC format, int load) {
  // The header's NSAMPLES, when it has one, is the count to read; otherwise the lines count.
  Reset();
  // The result is ignored on purpose of the format: a file without a header is still read, with
  // its lines counted. ReadText is called directly because the base class's Read would set the
  // count back to 0.
  ParseTextHeader(path);
  return ReadText(path, format, load);
}

int DataRichSignal::WriteTextFile(const char* path, FOURCC format) {
  if ((format != kTextInt && format != kTextFloat) || !path) return 0;
  const FOURCC type = GetType();
  // The type code holds its first character in the low byte, so the bytes are taken from low to
  // high to spell it. All four are kept, since ParseTextHeader wants the first tab at index 4.
  const char code[4] = {static_cast<char>(type & 0xFF), static_cast<char>((type >> 8) & 0xFF),
                        static_cast<char>((type >> 16) & 0xFF), static_cast<char>(type >> 24)};
  std::string header = text::FieldText(torvi::Cp1252Upper(std::string_view(code, 4)));
  auto item = [&header](const char* key, const std::string& value) {
    header += '\t';
    header += key;
    header += '\t';
    header += text::FieldText(value);
  };
  header += '\t' + text::FieldText(description_);
  item(kUnitKey, unit_);
  header += std::string("\t") + kRateKey + '\t';
  text::AppendInteger(header, GetRate());
  header += std::string("\t") + kCountKey + '\t';
  text::AppendInteger(header, GetCount());
  item(kFormatKey, format == kTextInt ? kIntegerData : kFloatData);

  std::vector<std::string> speaker;
  // When the stored comment yields speaker fields, the comment and keywords are taken from these
  // below and not from info_, which undoes the folding made by ParseTextHeader.
  const bool withSpeaker = SpeakerFieldsOf(info_[kIcmt], info_[kInam], &speaker);
  for (const HeaderItem& i : kItems) {
    std::string value;
    if (i.speaker >= 0) {
      if (!withSpeaker) continue;
      value = i.speaker == kSpeakerGender ? NormalisedGender(speaker[kSpeakerGender]) : speaker[static_cast<std::size_t>(i.speaker)];
    } else if (withSpeaker && i.info == kIcmt) {
      value = speaker[kSpeakerComment];
    } else if (withSpeaker && i.info == kIkey) {
      value = speaker[kSpeakerKeywords];
    } else {
      value = info_[i.info];
    }
    // Empty items are left out altogether, so on reading back they count as missing, not as empty.
    if (!value.empty()) item(i.key, value);
  }
  return WriteTextLines(path, format, header);
}

// Digital tape tracks ------------------------------------------------------------------------

FOURCC DataRichSignal::CheckTape(const char* path, bool report, int* rate, DWORD* count, SYSTEMTIME* start) {
  if (!path) return 0;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) {
    if (report) ReportError(0);
    return 0;
  }
  // Zeroed so that a file shorter than the header still decodes from defined bytes; the test on
  // got below then turns it down.
  BYTE bytes[torvi::TapeTrackHeader::kBytes] = {};
  const std::size_t got = file->Read(bytes, sizeof bytes);
  torvi::TapeTrackHeader header;
  DecodeRecord(bytes, sizeof bytes, header);
  // A foreign rate is no track of ours: refused without a word.
  if (got >= 4 && header.rate != 22050 && header.rate != 25000) return 0;
  const std::int64_t size = file->Size();
  // After the 20-byte header the rest must be whole 16-bit samples, and their number must fit a
  // DWORD.
  if (got < sizeof bytes || size < static_cast<std::int64_t>(sizeof bytes) || (size - 20) % 2 != 0 ||
      (size - 20) / 2 > 0xFFFFFFFFll) {
    if (report) ReportError(torvi::ERROR_INVALID_DATA);
    return 0;
  }
  if (rate) *rate = header.rate;
  // A file of 44120 bytes holds (44120 - 20) / 2 = 22050 samples, one second at 22050 Hz. A bare
  // header passes with a count of 0. The outputs are written only on success, and each may be
  // null.
  if (count) *count = static_cast<DWORD>((size - 20) / 2);
  if (start) *start = header.start;
  return kTape;
}

FOURCC DataRichSignal::ReadTapeHeader(const char* path, int* rate, DWORD* count, SYSTEMTIME* start) {
  return CheckTape(path, true, rate, count, start);
}

// Runs the same checks as ReadTapeHeader but without messages, for trying a file whose kind is not
// yet known.
FOURCC DataRichSignal::ProbeTapeFile(const char* path) { return CheckTape(path, false, nullptr, nullptr, nullptr); }

int DataRichSignal::ReadTapeFile(const char* path, int load) {
  int rate = 0;
  DWORD count = 0;
  SYSTEMTIME start;
  // Comes before the check, so the former signal is gone even when the file is refused.
  Reset();
  if (ReadTapeHeader(path, &rate, &count, &start) != kTape) return 0;
  SetFileFormat(kTape);
  SetPath(path);
  SetRate(rate);
  SetCountOnly(count);
  info_[kIcrd] = DateText(start.wDay, start.wMonth, start.wYear);
  info_[kIsft] = "Bandolo Kalimo";
  info_[kIcop] = "Torvi";
  // With load 0 only the description is filled in. When the samples cannot be read, ReadSamplesAt
  // has already reported and reset the signal.
  if (load && !ReadSamplesAt(path, torvi::TapeTrackHeader::kBytes, count)) return 0;
  return 1;
}

// Old single-channel files ---------------------------------------------------------------------

FOURCC DataRichSignal::CheckOld(const char* path, bool report, OldSignalHeader* header, DWORD* count) {
  if (!path) return 0;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) {
    if (report) ReportError(0);
    return 0;
  }
  BYTE bytes[OldSignalHeader::kBytes];
  OldSignalHeader h;
  const std::int64_t size = file->Size();
  // The order of the tests counts: h holds values only after the full header has been read and
  // decoded. No signature is decoded, so a plausible date and a fitting size are what identify the
  // file.
  const bool accepted = file->ReadExact(bytes, sizeof bytes) && DecodeRecord(bytes, sizeof bytes, h) &&
                        h.day <= 31 && h.month <= 12 && h.year >= 1985 && h.year <= 2010 &&
                        size >= static_cast<std::int64_t>(sizeof bytes) && (size - 149) % 2 == 0 &&
                        (size - 149) / 2 <= 0xFFFFFFFFll;
  if (!accepted) {
    if (report) ReportError(torvi::ERROR_INVALID_DATA);
    return 0;
  }
  if (header) *header = h;
  // For example, 2149 bytes less the 149 of the header leave 2000, which is 1000 samples.
  if (count) *count = static_cast<DWORD>((size - 149) / 2);
  return kOldFile;
}

FOURCC DataRichSignal::ReadOldHeader(const char* path, OldSignalHeader* header, DWORD* count) {
  return CheckOld(path, true, header, count);
}

// Reads the header again from the signal's own path, for the fields that ReadOldFile does not
// keep. It gives 0 when no path is set.
FOURCC DataRichSignal::ReadOwnOldHeader(OldSignalHeader* header) {
  if (GetPath().empty()) return 0;
  return CheckOld(GetPath().c_str(), true, header, nullptr);
}

FOURCC DataRichSignal::ProbeOldFile(const char* path) { return CheckOld(path, false, nullptr, nullptr); }

int DataRichSignal::ReadOldFile(const char* path, int load) {
  OldSignalHeader header;
  DWORD count = 0;
  Reset();
  if (ReadOldHeader(path, &header, &count) != kOldFile) return 0;
  SetFileFormat(kOldFile);
  SetPath(path);
  // A rate below 200 is taken as kilohertz: 20 becomes 20000, while 10000 stays as it is.
  SetRate(header.rate < 200 ? header.rate * 1000 : header.rate);
  info_[kIcrd] = DateText(header.day, header.month, header.year);
  info_[kIsft] = "Vortemalium";
  info_[kInam] = header.title;
  type_ = OldTypeFromIndex(header.typeIndex);
  // Palatography frames are 8 bytes: a quarter of the 16-bit words.
  if (type_ == FourCC("epg ")) count /= 4;
  SetCountOnly(count);
  description_ = header.description;
  unit_ = header.unit;
  // Full scale is measured from the zero code: with zero 2048 and full scale 4095 the range is
  // 2047, so code 4095 converts to exactly header.range.
  SetScaling(header.range, static_cast<float>(header.fullScaleCode - header.zeroCode), header.zeroCode);
  if (!load) return 1;
  if (!ReadSamplesAt(path, OldSignalHeader::kBytes, count)) return 0;
  // Samples centred on 0: the physical values stay the same.
  if (header.zeroCode != 0) {
    short* samples = MutableSamples();
    for (DWORD i = 0; i < count; ++i) samples[i] = SubtractSaturated(samples[i], header.zeroCode);
    // The zero has moved into the samples, so it must leave the scaling too, or ToPhysical would
    // subtract it twice. With zero 2048, code 3072 is now 1024 and converts as before. Without
    // loading, the scaling keeps the file's zero code.
    SetScaling(GetScale(), GetRange(), 0);
  }
  return 1;
}

// Loads count little-endian 16-bit samples starting at offset. Any failure reports and leaves the
// signal reset, so callers must not go on using what they set before the call.
bool DataRichSignal::ReadSamplesAt(const char* path, std::int64_t offset, DWORD count) {
  // AllocateSamples reports a lack of memory itself, so there is nothing to add here.
  if (!AllocateSamples(count)) return false;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) {
    ReportError(0);
    Reset();
    return false;
  }
  short* samples = MutableSamples();
  // A count of 0 needs neither seek nor read and succeeds with no samples.
  if (count > 0 && (!file->Seek(offset) || !file->ReadExact(samples, static_cast<std::size_t>(count) * 2))) {
    ReportError(0);
    Reset();
    return false;
  }
  torvi::le::I16ArrayToHost(samples, count);
  return true;
}

}  // namespace chunkel
