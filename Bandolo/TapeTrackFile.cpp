/*
 * Writes and reads track files: a fixed-size header with the sample rate and start time, then
 * 16-bit little-endian samples up to the end of the file. For writing, Create or CreateTemporary
 * opens the file and puts the header down, Append adds samples, and Close tells whether all of it
 * was written. file_ is set only while a file is open for writing, and failed_ carries a write
 * error forward to Close. The static readers open the file for themselves and touch neither.
 */
#include "TapeTrackFile.h"

#include <algorithm>
#include <cstdio>

#include "FileIo.h"
#include "LibFilePath.h"
#include "LibRegistry.h"
#include "LittleEndian.h"
#include "Trace.h"

namespace {

// One name serves all temporary tracks, with the index in the extension, so IsTemporaryTrack needs
// a single comparison.
constexpr const char* kTemporaryName = "~Bandotemp";

bool ValidIndex(int index) { return index >= 0 && index < TapeTrackFile::kTrackCount; }

// Returns the file positioned just after the header, so ReadSamples can go straight on to the
// samples; null means no readable header.
std::unique_ptr<torvi::io::File> OpenHeader(const std::string& path, torvi::TapeTrackHeader* header) {
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return nullptr;
  BYTE bytes[torvi::TapeTrackHeader::kBytes];
  // A file shorter than the header has none: nothing past its end is read.
  if (file->Size() < static_cast<std::int64_t>(sizeof bytes) || !file->ReadExact(bytes, sizeof bytes)) return nullptr;
  if (!torvi::DecodeRecord(bytes, sizeof bytes, *header)) return nullptr;
  return file;
}

}  // namespace

TapeTrackFile::TapeTrackFile() = default;

TapeTrackFile::~TapeTrackFile() {
  // The result is lost here, so a caller that must know of a failed write calls Close itself.
  if (file_) Close();
}

bool TapeTrackFile::Create(const std::string& path, LONG rate, const SYSTEMTIME& start) {
  return Open(path, rate, start, false);
}

bool TapeTrackFile::CreateTemporary(int index, LONG rate, const SYSTEMTIME& start) {
  if (!ValidIndex(index)) return false;
  return Open(TemporaryTrackPath(index), rate, start, true);
}

bool TapeTrackFile::Open(const std::string& path, LONG rate, const SYSTEMTIME& start, bool privateFile) {
  if (file_) Close();
  failed_ = false;
  path_ = path;
  torvi::io::OpenOptions options;
  // A temporary track is readable and writable by its owner only, and is not opened through a
  // symbolic link.
  if (privateFile) {
    options.noFollow = true;
    options.mode = 0600;
  }
  int error = 0;
  file_ = torvi::io::File::Open(path, torvi::io::OpenMode::CreateAlways, &error, options);
  if (!file_) {
    torvi::TraceFormat("TapeTrackFile : cannot create %s (error %d)\n", path.c_str(), error);
    return false;
  }
  torvi::TapeTrackHeader header;
  header.rate = rate;
  header.start = start;
  std::vector<BYTE> bytes;
  torvi::EncodeRecord(header, bytes);
  if (!file_->WriteAll(bytes.data(), bytes.size())) {
    torvi::TraceFormat("TapeTrackFile : cannot write the header of %s\n", path.c_str());
    // Close clears this again and drops file_, so later Append calls return false.
    failed_ = true;
    Close();
    return false;
  }
  return true;
}

bool TapeTrackFile::Append(const short* samples, std::size_t count) {
  if (!file_) return false;
  // An empty block succeeds even with a null pointer, so this test precedes the next.
  if (count == 0) return true;
  if (samples == nullptr) return false;
  std::vector<std::uint8_t> bytes(count * 2);
  torvi::le::PutI16Array(bytes.data(), samples, count);
  if (file_->WriteAll(bytes.data(), bytes.size())) return true;
  torvi::TraceFormat("TapeTrackFile : short write to %s\n", path_.c_str());
  failed_ = true;
  return false;
}

bool TapeTrackFile::Close() {
  // A second Close returns true, since the first one cleared failed_.
  if (!file_) return !failed_;
  const bool closed = file_->Close();
  file_.reset();
  const bool ok = closed && !failed_;
  failed_ = false;
  return ok;
}

bool TapeTrackFile::ReadStartTime(const std::string& path, SYSTEMTIME* start) {
  torvi::TapeTrackHeader header;
  if (!OpenHeader(path, &header)) return false;
  if (start) *start = header.start;
  return true;
}

bool TapeTrackFile::ReadSamples(const std::string& path, LONG* rate, std::vector<short>* samples) {
  // The outputs are reset first, so a failed read leaves rate 0 and no samples.
  if (rate) *rate = 0;
  if (samples) samples->clear();
  torvi::TapeTrackHeader header;
  auto file = OpenHeader(path, &header);
  if (!file) return false;
  const std::int64_t size = file->Size();
  // An odd last byte is dropped: 7 bytes after the header give 3 samples.
  const std::int64_t count = (size - static_cast<std::int64_t>(torvi::TapeTrackHeader::kBytes)) / 2;
  std::vector<short> values;
  if (count > 0) {
    std::vector<std::uint8_t> bytes;
    // The count comes from the file's size, so a huge file may ask for more memory than there is;
    // that counts as unreadable.
    try {
      bytes.resize(static_cast<std::size_t>(count) * 2);
      values.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      torvi::TraceFormat("TapeTrackFile : %s is too large to read\n", path.c_str());
      return false;
    }
    // The file may shrink while it is read: keep the samples that came.
    const std::size_t got = file->Read(bytes.data(), bytes.size()) / 2;
    values.resize(got);
    torvi::le::GetI16Array(values.data(), bytes.data(), got);
  }
  if (rate) *rate = header.rate;
  if (samples) *samples = std::move(values);
  return true;
}

std::string TapeTrackFile::TrackPath(const std::string& documentPath, int index) {
  if (!ValidIndex(index) || documentPath.empty()) return std::string();
  LibFilePath path(documentPath.c_str());
  char extension[8];
  // A valid index keeps this short: index 4 gives .dt4, well within 8 bytes.
  std::snprintf(extension, sizeof extension, ".dt%d", index);
  path.SetExt(extension);
  return path.GetFullPath();
}

std::string TapeTrackFile::TemporaryTrackPath(int index) {
  if (!ValidIndex(index)) return std::string();
  LibFilePath path;
  LibRegistry::GetInstance()->GetTemporaryPath(&path);
  path.SetName(kTemporaryName);
  char extension[8];
  std::snprintf(extension, sizeof extension, "dt%d", index);
  path.SetExt(extension);
  return path.GetFullPath();
}

bool TapeTrackFile::IsTemporaryTrack(const std::string& path) {
  if (path.empty()) return false;
  LibFilePath parts(path.c_str());
  // Only the name part is compared, so the track's index does not matter.
  return std::string(parts.GetName()) == kTemporaryName;
}
