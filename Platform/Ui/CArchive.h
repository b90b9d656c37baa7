// A document's byte stream on a file. Loading reads the whole file at once; storing collects the
// bytes and replaces the file only when Close finds them all written, so a failed save never
// destroys the previous document.
#pragma once

#include <string>

#include "WinTypes.h"

class CArchive {
 public:
  enum Mode { load, store };

  CArchive(const std::string& path, Mode mode);
  ~CArchive() = default;
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  // Loading: FALSE when the file could not be read.
  BOOL IsOpen() const { return open_; }
  bool IsStoring() const { return mode_ == store; }
  bool IsLoading() const { return mode_ == load; }
  std::size_t Read(void* buffer, std::size_t count);
  bool Write(const void* data, std::size_t count);
  // Storing: writes the file whole; FALSE (old file kept) when it could not.
  BOOL Close();
  const std::string& GetFilePath() const { return path_; }

 private:
  std::string path_;
  Mode mode_;
  BOOL open_ = FALSE;
  std::string bytes_;
  std::size_t at_ = 0;
};
