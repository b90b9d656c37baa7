// The byte stream a document is stored to or loaded from. The document framework hands its
// archive to the data classes' Serialize through this.
#pragma once

#include <cstddef>

class DataArchive {
 public:
  virtual ~DataArchive() = default;
  virtual bool IsStoring() const = 0;
  // Bytes read; fewer than asked at the end of the stream.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // False when the bytes could not all be written.
  virtual bool Write(const void* data, std::size_t count) = 0;
};
