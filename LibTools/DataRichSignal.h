// A signal as a signal file describes it: its four-character channel type, unit and description,
// the twelve RIFF INFO strings, the speaker fields kept in the comment, and the chunk tree of the
// RIFF file it was read from. It tells an unknown file's format and picks the reader for a
// format code: RIFF, text with a header line, digital tape track or old single-channel file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DataChunk.h"
#include "DataSignalBase.h"

namespace chunkel {

// The fields of an old single-channel file's 149-byte header that the editor reads; texts cut
// at their field widths.
struct OldSignalHeader {
  static constexpr std::size_t kBytes = 149;
  std::string title;        // 80 bytes at 0
  short year = 0;           // 80
  signed char day = 0;      // 82
  signed char month = 0;    // 83
  std::string description;  // 40 bytes at 86
  short typeIndex = 0;      // 126
  short minimumCode = 0;    // 128
  short maximumCode = 0;    // 130
  WORD rate = 0;            // 134: kHz below 200, else Hz
  short zeroCode = 0;       // 136
  short fullScaleCode = 0;  // 138
  float range = 0.0f;       // 140: the physical value at full scale
  std::string unit;         // 5 bytes at 144
};
// Reads the header's fields from its 149 stored bytes; false when fewer are given.
bool DecodeRecord(const BYTE* data, std::size_t size, OldSignalHeader& header);

class DataRichSignal : public DataSignalBase {
  DECLARE_RUNTIME_CLASS(DataRichSignal, DataSignalBase)

 public:
  // The twelve INFO strings, in the order the signal keeps them.
  enum InfoIndex { kInam, kIcrd, kIcop, kIsft, kIcmt, kIarl, kIkey, kIsbj, kImed, kIsrc, kIsrf, kItch, kInfoCount };
  // Speaker fields, as the bracketed comment orders them.
  enum SpeakerIndex { kSpeakerName, kSpeakerFirstName, kSpeakerGender, kSpeakerAge, kSpeakerContent,
                      kSpeakerComment, kSpeakerKeywords, kSpeakerCount };

  DataRichSignal();
  // Probes the file's format and, when known, reads it with its samples.
  explicit DataRichSignal(const char* path);
  ~DataRichSignal() override;

  // The channel-type table: name ("" for an unknown code) and unit ("?" for an unknown code).
  static const char* GetTypeName(FOURCC type);
  static const char* GetTypeUnit(FOURCC type);
  // A display unit and factor by type; "" and 0 for other types.
  static const char* GetPhysicalUnit(FOURCC type, float* factor);
  // The channel code that a text header's four-character type field stands for. The field holds
  // the code upper-cased (as text files have always been written), so a field that matches a code
  // of the table but for case is that code, any other field without lower-case letters is a code
  // of the suite (lower case) written so, and four blanks are no type (0).
  static FOURCC TypeOfTextField(std::string_view field);

  // 'WAVE', 'WSIG' or another RIFF form, 'TXTI' or 'TXTF', 'VRTM', 'BNDL', or 0 (signal reset).
  // Silent: an unknown file shows nothing.
  FOURCC ProbeFileFormat(const char* path);
  // By the current format code: text, tape, old file, else RIFF. 1 or 0.
  int ReadByFormat(const char* path, int load);
  // Text formats with their header line, others as DataSignalBase::Write.
  int Write(const char* path, FOURCC format);

  // RIFF files. The tree read from a file (null when it cannot be opened or is not a valid tree;
  // an open failure is reported). A long 'data' chunk stays in the file, its position kept, until
  // a reader asks for the samples.
  std::unique_ptr<DataChunk> ReadRiffTree(const char* path);
  // The form type of the file's root, 0 when none; silent.
  FOURCC GetRiffForm(const char* path);
  // Keeps the file's tree and takes its INFO strings; 0 when there is none.
  int ReadRiff(const char* path);
  std::string GetInfoString(FOURCC id);
  // Appends one string chunk per non-empty INFO string to a LIST 'INFO' chunk.
  void AddInfoChunks(DataChunk* list) const;
  // A chunk of the signal's 16-bit samples (its current channel), written little-endian block by
  // block, straight from memory or from the file they were left in, so that a long recording is
  // saved without a copy of it: its size is 2 bytes a sample, rounded up to a multiple of 4 (zero
  // pad) when `padToFour`.
  struct SampleChunk {
    FOURCC id = 0;
    DWORD count = 0;
    bool padToFour = false;
  };
  // Writes a RIFF chunk of the form over the null-terminated array of top-level chunks (adopted
  // and deleted) and, when given, the samples' chunk after the first `samplesAt` of them; the old
  // file is replaced only once the new one is complete.
  int WriteRiff(const char* path, FOURCC form, DataChunk** children, const SampleChunk* samples = nullptr,
                int samplesAt = 0);
  DataChunk* GetRiffChunk() const { return riff_; }

  // Text files with a header line.
  std::string ReadTextHeaderLine(const char* path);
  FOURCC GetTextFormat(const char* path);
  int ParseTextHeader(const char* path);
  int ReadTextFile(const char* path, FOURCC format, int load);
  int WriteTextFile(const char* path, FOURCC format);

  // Digital tape track files: 'BNDL' when accepted (rates 22050 and 25000, whole samples).
  FOURCC ReadTapeHeader(const char* path, int* rate, DWORD* count, SYSTEMTIME* start);
  FOURCC ProbeTapeFile(const char* path);
  int ReadTapeFile(const char* path, int load);
  // Old single-channel files: 'VRTM' when accepted (years 1985 to 2010, whole samples).
  FOURCC ReadOldHeader(const char* path, OldSignalHeader* header, DWORD* count);
  FOURCC ReadOwnOldHeader(OldSignalHeader* header);
  FOURCC ProbeOldFile(const char* path);
  int ReadOldFile(const char* path, int load);

  // Speaker fields.
  void SetSpeakerField(int index, const std::string& text);
  std::string GetSpeakerField(int index) const;
  bool HasSpeakerFields() const { return !speaker_.empty(); }
  void ClearSpeakerFields() { speaker_.clear(); }
  // "[%s]" of the seven fields, "" when there are none.
  std::string BuildSpeakerText() const;
  // 0 when the text is no speaker text or its form fails (fields unchanged); 1 otherwise.
  int ParseSpeakerText(const std::string& text);
  int ParseSpeakerBrackets(const std::string& text);
  int ParseSpeakerCommas(const std::string& text);

  FOURCC GetType() const { return type_; }
  void SetType(FOURCC type) { type_ = type; }
  const std::string& GetUnit() const { return unit_; }
  void SetUnit(const std::string& unit) { unit_ = unit; }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(const std::string& text) { description_ = text; }

  const std::string& GetInfo(InfoIndex i) const { return info_[i]; }
  void SetInfo(InfoIndex i, const std::string& text) { info_[i] = text; }
  static FOURCC GetInfoId(InfoIndex i);
  const std::string& GetName() const { return info_[kInam]; }
  const std::string& GetCreationDate() const { return info_[kIcrd]; }
  const std::string& GetCopyright() const { return info_[kIcop]; }
  const std::string& GetSoftware() const { return info_[kIsft]; }
  const std::string& GetComment() const { return info_[kIcmt]; }
  const std::string& GetLocation() const { return info_[kIarl]; }
  const std::string& GetKeywords() const { return info_[kIkey]; }
  const std::string& GetSubject() const { return info_[kIsbj]; }
  const std::string& GetMedium() const { return info_[kImed]; }
  const std::string& GetSource() const { return info_[kIsrc]; }
  const std::string& GetForm() const { return info_[kIsrf]; }
  const std::string& GetTechnician() const { return info_[kItch]; }
  void SetName(const std::string& t) { info_[kInam] = t; }
  void SetCreationDate(const std::string& t) { info_[kIcrd] = t; }
  void SetCopyright(const std::string& t) { info_[kIcop] = t; }
  void SetSoftware(const std::string& t) { info_[kIsft] = t; }
  void SetComment(const std::string& t) { info_[kIcmt] = t; }
  void SetLocation(const std::string& t) { info_[kIarl] = t; }
  void SetKeywords(const std::string& t) { info_[kIkey] = t; }
  void SetSubject(const std::string& t) { info_[kIsbj] = t; }
  void SetMedium(const std::string& t) { info_[kImed] = t; }
  void SetSource(const std::string& t) { info_[kIsrc] = t; }
  void SetForm(const std::string& t) { info_[kIsrf] = t; }
  void SetTechnician(const std::string& t) { info_[kItch] = t; }

  // Clears the speaker fields and the kept tree, then DataSignalBase::Reset.
  void Reset() override;

 protected:
  // Deletes the kept tree once its chunks were taken.
  void ReleaseTree();
  // Hands the first `length` bytes of a data chunk of the kept tree (at most its size) to `take`
  // in blocks of whole `unit`s, from memory or, for a chunk left in the file, from the file at
  // the signal's path; false (reported) when the file cannot be read.
  bool ReadChunkData(const DataChunk& chunk, std::size_t length, std::size_t unit,
                     const std::function<void(const BYTE*, std::size_t)>& take);
  // The first `length` bytes of a data chunk of the kept tree (at most its size) straight into
  // `destination`, without a block in between; `*got` receives how many. False (reported) when
  // the file cannot be read.
  bool ReadChunkInto(const DataChunk& chunk, void* destination, std::size_t length, std::size_t* got);

 private:
  void InitRich();
  // The seven fields a comment gives by the bracket or four-item comma form; false when none.
  static bool SpeakerFieldsOf(const std::string& comment, const std::string& name, std::vector<std::string>* fields);
  FOURCC CheckTape(const char* path, bool report, int* rate, DWORD* count, SYSTEMTIME* start);
  FOURCC CheckOld(const char* path, bool report, OldSignalHeader* header, DWORD* count);
  // Reads count 16-bit samples at the offset; false (reported, signal reset) on failure.
  bool ReadSamplesAt(const char* path, std::int64_t offset, DWORD count);

  FOURCC type_ = FourCC("wave");
  std::string unit_;
  std::string description_;
  std::unique_ptr<DataChunk> tree_;
  DataChunk* riff_ = nullptr;
  std::string info_[kInfoCount];
  std::vector<std::string> speaker_;
};

}  // namespace chunkel
