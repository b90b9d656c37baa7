// One node of a RIFF chunk tree in memory: a leaf holding data, or a "RIFF"/"LIST" container
// holding up to 64 children. Signal files are read into such a tree and searched by code, or
// built as a tree and written in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "WinTypes.h"

namespace torvi::io {
class File;
}

class DataRiff {
 public:
  static constexpr int kMaxChildren = 64;
  // Containers nest at most this deep when read (the top level is 1): far above any real file,
  // and it keeps every walk of a read tree within a small stack.
  static constexpr int kMaxDepth = 64;
  static constexpr FOURCC kRiff = MakeFourCC('R', 'I', 'F', 'F');
  static constexpr FOURCC kList = MakeFourCC('L', 'I', 'S', 'T');
  // The child array of a container made without children (a bare nullptr would also match the
  // data constructor).
  static constexpr DataRiff** kNoChildren = nullptr;

  // A data chunk: a private copy of length bytes (stored size rounded up to 4, zero-filled).
  DataRiff(FOURCC id, DWORD length, const void* data);
  // A string chunk: the text with its terminating NUL.
  DataRiff(FOURCC id, const char* text);
  // A "RIFF" or "LIST" container of the given type adopting a null-terminated array of children
  // (or none when null). Any other identifier gives an invalid node.
  DataRiff(FOURCC id, FOURCC type, DataRiff** children);
  // Reads one chunk with its descendants at the file's current position. Every size is checked
  // against the parent and the file before anything is allocated: a chunk that overshoots, a
  // 65th child, a chunk nested deeper than kMaxDepth or a container that makes no progress
  // leaves the node invalid. Leaves larger
  // than `largestLoaded` bytes are skipped, their data left for LoadData.
  DataRiff(torvi::io::File* file, DataRiff* parent, DWORD largestLoaded = 0xFFFFFFFFu);
  // The same from a memory image [*cursor, end); the cursor advances past what was read.
  DataRiff(const BYTE** cursor, const BYTE* end, DataRiff* parent);
  ~DataRiff();
  DataRiff(const DataRiff&) = delete;
  DataRiff& operator=(const DataRiff&) = delete;

  FOURCC GetId() const { return id_; }
  FOURCC GetRiffType() const { return id_ == kRiff ? formType_ : 0; }
  FOURCC GetListType() const { return id_ == kList ? listType_ : 0; }
  const BYTE* GetData() const { return data_.empty() ? nullptr : data_.data(); }
  DWORD GetSize() const { return size_; }
  int GetChildCount() const { return childCount_; }
  DataRiff* GetChild(int i) const { return i >= 0 && i < childCount_ ? children_[i] : nullptr; }
  DataRiff* GetParent() const { return parent_; }
  std::int64_t GetChunkPosition() const { return chunkPosition_; }
  std::int64_t GetDataPosition() const { return dataPosition_; }
  bool IsChild() const { return isChild_; }
  void MarkAsChild() { isChild_ = true; }
  void SetParent(DataRiff* parent) { parent_ = parent; }

  // Valid flag; a container also needs children, each of them valid.
  bool IsValid() const;
  // A leaf's stored size; a container's 4 + the sum of (8 + child size).
  DWORD ComputeSize() const;
  // This node when the code is its identifier, form type or list type; else the first match
  // among the descendants, depth first; null when none.
  DataRiff* Find(FOURCC code);
  // The first data chunk (never a container) with this identifier, depth first; null when none.
  // Readers that take bytes from a chunk find it this way, so a container named like it is
  // never read as data.
  DataRiff* FindLeaf(FOURCC id);
  // The first "LIST" container of this list type, depth first; null when none.
  DataRiff* FindList(FOURCC type);

  // 1 when adopted; 0 (with a trace) on a leaf, on a 65th child or on a null or invalid child.
  int AddChild(DataRiff* child);
  // Replaces the data by a copy, the stored size rounded up to a multiple of 4 (zero-filled).
  void SetData(DWORD length, const void* data);
  // Takes the buffer as the data without copying it (a whole recording travels as one leaf),
  // zero-padded to a multiple of 4 unless `padToFour` is false.
  void TakeData(std::vector<BYTE>&& data, bool padToFour = true);

  // Reads the data of a node whose data was not loaded: -1 on failure, 0 when done or present.
  int LoadData(torvi::io::File* file);
  // Writes the chunk and its descendants: 0, or -1 on an empty container, an empty leaf or a
  // failed write. No pad byte is written.
  int Write(torvi::io::File* file) const;
  // The same into [*cursor, end), advancing the cursor; -1 also when the room runs out.
  int WriteToMemory(BYTE** cursor, const BYTE* end) const;
  int WriteToMemory(BYTE* buffer, const BYTE* end) const { return WriteToMemory(&buffer, end); }

  // A new tree equal to this one (leaves through SetData, so sizes rounded up to 4); null when
  // a node cannot be cloned.
  DataRiff* Clone() const;

 private:
  class Source;
  class FileSource;
  class MemorySource;

  DataRiff() { Clear(); }
  void Clear();
  void Read(Source& source, DataRiff* parent, std::int64_t limit, DWORD largestLoaded, int depth);
  void UpdateAncestorSizes();
  bool IsContainer() const { return id_ == kRiff || id_ == kList; }
  FOURCC Type() const { return id_ == kRiff ? formType_ : listType_; }
  template <typename Sink>
  int WriteTo(Sink& sink) const;

  bool valid_ = false;
  bool ownsData_ = false;
  bool isChild_ = false;
  FOURCC id_ = 0;
  FOURCC formType_ = 0;
  FOURCC listType_ = 0;
  DWORD size_ = 0;
  std::vector<BYTE> data_;
  std::int64_t chunkPosition_ = -1;
  std::int64_t dataPosition_ = -1;
  DataRiff* parent_ = nullptr;
  int childCount_ = 0;
  DataRiff* children_[kMaxChildren] = {};
};
