// One track of the digital tape: a file of 16-bit speech samples behind the 20-byte header that
// gives the sampling rate and the moment the recording started. A document keeps up to five
// tracks beside it ("<document>.dt0" to ".dt4"); a track recorded before the document has a
// name waits in the private temporary folder ("~Bandotemp.dt0" ...).
//
// This program reads tracks without the RIFF editor's acceptance checks: a file shorter than the
// header is an invalid track of no samples, and an odd last byte is ignored.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "TapeTrackHeader.h"

namespace torvi::io {
class File;
}

class TapeTrackFile {
 public:
  static constexpr int kTrackCount = 5;

  TapeTrackFile();
  ~TapeTrackFile();  // closes a file still open
  TapeTrackFile(const TapeTrackFile&) = delete;
  TapeTrackFile& operator=(const TapeTrackFile&) = delete;

  // Writing. Create replaces any file at path and writes the header; CreateTemporary does the
  // same for track `index` in the temporary folder, readable by the user alone and never through
  // a symbolic link. False when the file cannot be made or the header not written whole (the
  // file is then closed).
  bool Create(const std::string& path, LONG rate, const SYSTEMTIME& start);
  bool CreateTemporary(int index, LONG rate, const SYSTEMTIME& start);
  // Appends count samples; false when fewer bytes than asked reached the file (a full disk):
  // what was written stays.
  bool Append(const short* samples, std::size_t count);
  // False when a write or the close itself failed; the file is kept as written.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Reading. The start time of the recording as its header gives it; false when the file cannot
  // be opened or is shorter than the header.
  static bool ReadStartTime(const std::string& path, SYSTEMTIME* start);
  // The rate and the (size - 20) / 2 samples; false (rate 0, no samples) for a file that cannot
  // be opened or is shorter than the header.
  static bool ReadSamples(const std::string& path, LONG* rate, std::vector<short>* samples);

  // Names: the document's path with the extension ".dt<index>", the temporary track's path,
  // and whether a path names a temporary track.
  static std::string TrackPath(const std::string& documentPath, int index);
  static std::string TemporaryTrackPath(int index);
  static bool IsTemporaryTrack(const std::string& path);

 private:
  bool Open(const std::string& path, LONG rate, const SYSTEMTIME& start, bool privateFile);

  std::unique_ptr<torvi::io::File> file_;
  std::string path_;
  bool failed_ = false;
};
