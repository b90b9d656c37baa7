// The editor's RIFF chunk tree: one node per chunk, a "RIFF" or "LIST" chunk holding up to 64
// children, every one of them a DataChunk. The tree is Platform/Core's ChunkTree, the same
// reader and writer as the suite's, so files written by either are read by both; this face
// carries the editor's names.
#pragma once

#include <cstdint>

#include "RiffChunkTree.h"
#include "WinTypes.h"

namespace chunkel {

// The sample data chunk and the information list, as every signal file format names them.
inline constexpr FOURCC kDataChunkId = FourCC("data");
inline constexpr FOURCC kInfoListType = FourCC("INFO");

class DataChunk : public torvi::riff::ChunkTree<DataChunk> {
 public:
  // A data chunk holding a copy of the bytes (size rounded up to a multiple of 4, zero pad);
  // valid when it holds data of non-zero size.
  DataChunk(FOURCC id, DWORD length, const void* data) { InitData(id, length, data); }
  // A string chunk: the text with its terminating zero.
  DataChunk(FOURCC id, const char* text) { InitText(id, text); }
  // A "RIFF" or "LIST" chunk of the given form or list type adopting a null-terminated array of
  // children (none when null); any other identifier gives an invalid chunk.
  DataChunk(FOURCC id, FOURCC type, DataChunk** children) { InitContainer(id, type, children); }
  // Reads one chunk with its descendants at the file's current position; sizes are checked
  // against the enclosing list and the file before anything is allocated.
  DataChunk(torvi::io::File* file, DataChunk* parent) { ReadFile(file, parent, 0xFFFFFFFFu); }
  // The same, leaving the data of leaves larger than `largestLoaded` bytes in the file: their data
  // position is kept for LoadData, so a long recording is described without being read.
  DataChunk(torvi::io::File* file, DataChunk* parent, DWORD largestLoaded) { ReadFile(file, parent, largestLoaded); }
  // The same from a memory image [*cursor, end); the cursor advances past what was read.
  DataChunk(const BYTE** cursor, const BYTE* end, DataChunk* parent) { ReadMemory(cursor, end, parent); }

  FOURCC GetFormType() const { return FormType(); }
  // A data chunk's size field; a RIFF or LIST chunk's 4 + the sum of (8 + child size).
  DWORD GetSize() const { return ComputeSize(); }
  // The first data chunk with this id (never a container of that type), and the first LIST of
  // this list type, depth first.
  using ChunkTree::FindLeaf;
  using ChunkTree::FindList;
  // Takes the bytes without a copy; with padToFour false the size is exactly their length.
  using ChunkTree::TakeData;

 private:
  friend class torvi::riff::ChunkTree<DataChunk>;
  // Only chunks read from a file have positions.
  static constexpr std::int64_t kMemoryPosition = -1;
  DataChunk() = default;
};

}  // namespace chunkel
