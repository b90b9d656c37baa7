// One node of a RIFF chunk tree in memory: a leaf holding data, or a "RIFF"/"LIST" container
// holding up to 64 children. Signal files are read into such a tree and searched by code, or
// built as a tree and written in one pass. The tree itself is Platform/Core's ChunkTree, shared
// with the editor; this face carries the suite's names.
#pragma once

#include <cstdint>
#include <vector>

#include "RiffChunkTree.h"
#include "WinTypes.h"

class DataRiff : public torvi::riff::ChunkTree<DataRiff> {
 public:
  // A data chunk: a private copy of length bytes (stored size rounded up to 4, zero-filled).
  DataRiff(FOURCC id, DWORD length, const void* data) { InitData(id, length, data); }
  // A string chunk: the text with its terminating NUL.
  DataRiff(FOURCC id, const char* text) { InitText(id, text); }
  // A "RIFF" or "LIST" container of the given type adopting a null-terminated array of children
  // (or none when null). Any other identifier gives an invalid node.
  DataRiff(FOURCC id, FOURCC type, DataRiff** children) { InitContainer(id, type, children); }
  // Reads one chunk with its descendants at the file's current position (see ChunkTree). Leaves
  // larger than `largestLoaded` bytes are skipped, their data left for LoadData.
  DataRiff(torvi::io::File* file, DataRiff* parent, DWORD largestLoaded = 0xFFFFFFFFu) {
    ReadFile(file, parent, largestLoaded);
  }
  // The same from a memory image [*cursor, end); the cursor advances past what was read.
  DataRiff(const BYTE** cursor, const BYTE* end, DataRiff* parent) { ReadMemory(cursor, end, parent); }

  FOURCC GetRiffType() const { return FormType(); }
  // The stored size (a container's follows every change below it).
  DWORD GetSize() const { return StoredSize(); }
  using ChunkTree::ComputeSize;
  // Readers that take bytes from a chunk find it with FindLeaf, so a container named like it is
  // never read as data; FindList finds a "LIST" by its list type only.
  using ChunkTree::FindLeaf;
  using ChunkTree::FindList;
  // A whole recording travels as one leaf without a copy.
  using ChunkTree::TakeData;

 private:
  friend class torvi::riff::ChunkTree<DataRiff>;
  // Nodes read from memory record positions 0, as the stored trees always had them.
  static constexpr std::int64_t kMemoryPosition = 0;
  DataRiff() = default;
};
