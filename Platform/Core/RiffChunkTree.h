// The one implementation of a RIFF chunk tree in memory, below the suite's `DataRiff` and the
// editor's `DataChunk`: both read and write the same files byte for byte, and both parse outside
// data, so the hardened reader exists once. Each face derives from ChunkTree<itself> (every node
// of its tree is of its own type) and publishes the names its callers know.
#pragma once

#include <cstdint>
#include <vector>

#include "WinTypes.h"

namespace torvi::io {
class File;
}

namespace torvi::riff {

// Where a tree is read from (a file or a memory image) and where it is written to.
class Source;
class Sink;

// Node is the face deriving from this class. It provides the constructors
// Node(FOURCC, DWORD, const void*) and Node(FOURCC, FOURCC, Node**) used by Clone, a private
// default constructor reachable from here, and kMemoryPosition: the chunk and data positions of
// a node read from memory.
template <typename Node>
class ChunkTree {
 public:
  static constexpr int kMaxChildren = 64;
  // Containers nest at most this deep when read (the top level is 1): far above any real file,
  // and it keeps every walk of a read tree within a small stack.
  static constexpr int kMaxDepth = 64;
  static constexpr FOURCC kRiff = MakeFourCC('R', 'I', 'F', 'F');
  static constexpr FOURCC kList = MakeFourCC('L', 'I', 'S', 'T');
  // The child array of a container made without children (a bare nullptr would also match the
  // data constructor).
  static constexpr Node** kNoChildren = nullptr;

  ~ChunkTree();
  ChunkTree(const ChunkTree&) = delete;
  ChunkTree& operator=(const ChunkTree&) = delete;

  FOURCC GetId() const { return id_; }
  FOURCC GetListType() const { return id_ == kList ? listType_ : 0; }
  const BYTE* GetData() const { return data_.empty() ? nullptr : data_.data(); }
  int GetChildCount() const { return childCount_; }
  Node* GetChild(int i) const { return i >= 0 && i < childCount_ ? children_[i] : nullptr; }
  Node* GetParent() const { return parent_; }
  std::int64_t GetChunkPosition() const { return chunkPosition_; }
  std::int64_t GetDataPosition() const { return dataPosition_; }
  bool IsChild() const { return isChild_; }
  void MarkAsChild() { isChild_ = true; }
  void SetParent(Node* parent) { parent_ = parent; }

  // Valid flag; a container also needs children, each of them valid.
  bool IsValid() const;
  // This node when the code is its identifier, form type or list type; else the first match
  // among the descendants, depth first; null when none.
  Node* Find(FOURCC code);

  // 1 when adopted; 0 (with a trace) on a leaf, on a 65th child or on a null or invalid child.
  int AddChild(Node* child);
  // Replaces the data by a copy, the stored size rounded up to a multiple of 4 (zero-filled);
  // every ancestor's size follows.
  void SetData(DWORD length, const void* data);

  // Reads the data of a node whose data was not loaded: -1 on failure, 0 when done or present.
  int LoadData(torvi::io::File* file);
  // Writes the chunk and its descendants: 0, or -1 on an empty container, an empty leaf or a
  // failed write. A leaf of odd size is followed by a zero pad byte, counted in its container's
  // size, as standard RIFF files have it.
  int Write(torvi::io::File* file) const;
  // The same into [*cursor, end), advancing the cursor; -1 also when the room runs out.
  int WriteToMemory(BYTE** cursor, const BYTE* end) const;
  int WriteToMemory(BYTE* buffer, const BYTE* end) const { return WriteToMemory(&buffer, end); }

  // A new tree equal to this one (leaves through SetData, so sizes rounded up to 4); null when
  // a node cannot be cloned.
  Node* Clone() const;

 protected:
  ChunkTree() = default;

  // The faces' constructors.
  void InitData(FOURCC id, DWORD length, const void* data);
  void InitText(FOURCC id, const char* text);
  void InitContainer(FOURCC id, FOURCC type, Node** children);
  // Reads one chunk with its descendants. A child of odd size may be followed by a pad byte
  // (standard files) or not (the suite's earlier files); both are read. Every size is checked against the parent and the file
  // before anything is allocated: a chunk that overshoots, a 65th child, a chunk nested deeper
  // than kMaxDepth or a container that makes no progress leaves the node invalid. Leaves larger
  // than `largestLoaded` bytes are skipped, their data left for LoadData.
  void ReadFile(torvi::io::File* file, Node* parent, DWORD largestLoaded);
  void ReadMemory(const BYTE** cursor, const BYTE* end, Node* parent);

  FOURCC FormType() const { return id_ == kRiff ? formType_ : 0; }
  // The size field: what was read, or what the last change computed.
  DWORD StoredSize() const { return size_; }
  // A leaf's stored size; a container's 4 + the sum of (8 + child size + its pad byte, if odd).
  DWORD ComputeSize() const;
  // The first data chunk (never a container) with this identifier, depth first.
  Node* FindLeaf(FOURCC id);
  // The first "LIST" container of this list type, depth first.
  Node* FindList(FOURCC type);
  // Takes the buffer as the data without copying it, zero-padded to a multiple of 4 unless
  // `padToFour` is false.
  void TakeData(std::vector<BYTE>&& data, bool padToFour = true);

 private:
  Node* Self() { return static_cast<Node*>(this); }
  static ChunkTree* Base(Node* node) { return node; }
  void Read(Source& source, Node* parent, std::int64_t limit, DWORD largestLoaded, int depth);
  void UpdateAncestorSizes();
  bool IsContainer() const { return id_ == kRiff || id_ == kList; }
  FOURCC Type() const { return id_ == kRiff ? formType_ : listType_; }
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
  Node* parent_ = nullptr;
  int childCount_ = 0;
  Node* children_[kMaxChildren] = {};
};

}  // namespace torvi::riff
