// The definitions of ChunkTree, included by the two faces' sources, each of which instantiates
// the template for its node type once.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>

#include "DebugAssert.h"
#include "FileIo.h"
#include "LittleEndian.h"
#include "RiffChunkTree.h"
#include "Trace.h"

namespace torvi::riff {

// Input of a read. Positions are absolute offsets.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool Read(void* buffer, std::size_t count) = 0;
  virtual bool Skip(std::int64_t count) = 0;
  // Reads without moving on; false when fewer bytes remain.
  virtual bool Peek(void* buffer, std::size_t count) = 0;
  virtual std::int64_t Tell() const = 0;
  virtual std::int64_t Size() const = 0;
  virtual bool FromMemory() const = 0;
};

class FileSource : public Source {
 public:
  explicit FileSource(torvi::io::File& file);
  bool Read(void* buffer, std::size_t count) override;
  bool Skip(std::int64_t count) override;
  bool Peek(void* buffer, std::size_t count) override;
  std::int64_t Tell() const override;
  std::int64_t Size() const override { return size_; }
  bool FromMemory() const override { return false; }

 private:
  torvi::io::File& file_;
  std::int64_t size_;
};

class MemorySource : public Source {
 public:
  MemorySource(const BYTE* begin, const BYTE* end);
  bool Read(void* buffer, std::size_t count) override;
  bool Skip(std::int64_t count) override;
  bool Peek(void* buffer, std::size_t count) override;
  std::int64_t Tell() const override { return position_; }
  std::int64_t Size() const override { return size_; }
  bool FromMemory() const override { return true; }

 private:
  const BYTE* begin_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

// Output of a write: a file or a bounded memory area.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Put(const void* data, std::size_t count) = 0;
};

class FileSink : public Sink {
 public:
  explicit FileSink(torvi::io::File& file) : file_(file) {}
  bool Put(const void* data, std::size_t count) override;

 private:
  torvi::io::File& file_;
};

class MemorySink : public Sink {
 public:
  MemorySink(BYTE*& cursor, const BYTE* end) : cursor_(cursor), end_(end) {}
  bool Put(const void* data, std::size_t count) override;

 private:
  BYTE*& cursor_;
  const BYTE* end_;
};

// A leaf's stored size for `length` data bytes: the next multiple of 4.
DWORD RoundUpTo4(DWORD length);

// Whether a chunk of odd size that ends at `position`, inside a container ending at `end`, is
// followed by the pad byte of standard RIFF files rather than directly by the next chunk, as in
// the files the suite wrote before it padded. A chunk identifier is four printable characters, so
// a zero byte there is a pad; so is a stray byte that ends the container, or one after which an
// identifier begins when none begins at the byte itself.
bool PadByteFollows(Source& source, std::int64_t position, std::int64_t end);

template <typename Node>
ChunkTree<Node>::~ChunkTree() {
  for (int i = 0; i < childCount_; ++i) {
    if (children_[i] && Base(children_[i])->isChild_) delete children_[i];
  }
}

template <typename Node>
void ChunkTree<Node>::InitData(FOURCC id, DWORD length, const void* data) {
  id_ = id;
  SetData(length, data);
  valid_ = !data_.empty() && size_ != 0;
}

template <typename Node>
void ChunkTree<Node>::InitText(FOURCC id, const char* text) {
  const std::size_t length = text ? std::strlen(text) + 1 : 0;
  InitData(id, static_cast<DWORD>(std::min<std::size_t>(length, 0xFFFFFFF0u)), text);
}

template <typename Node>
void ChunkTree<Node>::InitContainer(FOURCC id, FOURCC type, Node** children) {
  valid_ = true;
  isChild_ = true;
  id_ = id;
  if (id != kRiff && id != kList) {
    valid_ = false;
    return;
  }
  (id == kRiff ? formType_ : listType_) = type;
  for (Node** p = children; p && *p; ++p) {
    ASSERT(childCount_ < kMaxChildren);
    if (childCount_ >= kMaxChildren) {
      valid_ = false;
      break;
    }
    children_[childCount_++] = *p;
    Base(*p)->parent_ = Self();
    Base(*p)->isChild_ = true;
  }
  size_ = IsValid() ? ComputeSize() : 0;
}

// The depth of a node read below `parent` (the top level is 1).
template <typename Node>
int DepthBelow(const Node* parent, int most) {
  int depth = 1;
  for (const Node* p = parent; p && depth <= most; p = p->GetParent()) ++depth;
  return depth;
}

template <typename Node>
void ChunkTree<Node>::ReadFile(torvi::io::File* file, Node* parent, DWORD largestLoaded) {
  if (!file) return;
  FileSource source(*file);
  const ChunkTree* above = parent;
  const std::int64_t limit =
      above && above->IsContainer() ? above->dataPosition_ + above->size_ : source.Size();
  Read(source, parent, limit, largestLoaded, DepthBelow(parent, kMaxDepth));
}

template <typename Node>
void ChunkTree<Node>::ReadMemory(const BYTE** cursor, const BYTE* end, Node* parent) {
  if (!cursor || !*cursor) return;
  MemorySource source(*cursor, end);
  Read(source, parent, source.Size(), 0xFFFFFFFFu, DepthBelow(parent, kMaxDepth));
  *cursor += source.Tell();
}

template <typename Node>
void ChunkTree<Node>::Read(Source& source, Node* parent, std::int64_t limit, DWORD largestLoaded, int depth) {
  valid_ = true;
  if (parent) {
    isChild_ = true;
    parent_ = parent;
  }
  const std::int64_t start = source.Tell();
  chunkPosition_ = start;
  dataPosition_ = start + 8;
  BYTE header[8];
  if (!source.Read(header, sizeof header)) {
    valid_ = false;
    return;
  }
  id_ = torvi::le::GetU32(header);
  size_ = torvi::le::GetU32(header + 4);
  const std::int64_t end = dataPosition_ + size_;
  if (IsContainer()) {
    BYTE type[4];
    if (depth > kMaxDepth) {
      // Read no further: the walks of the tree recurse once per level.
      torvi::TraceFormat("RIFF chunk tree, chunks nested deeper than %d levels\n", kMaxDepth);
      valid_ = false;
    } else if (end > limit || size_ < 4 || !source.Read(type, sizeof type)) {
      valid_ = false;
    } else {
      (id_ == kRiff ? formType_ : listType_) = torvi::le::GetU32(type);
      std::int64_t position = source.Tell();
      // A container with no room for a child is empty, hence invalid; reading stops at the
      // first child that is invalid, makes no progress or would be the 65th.
      if (position >= end) valid_ = false;
      while (valid_ && position < end) {
        if (childCount_ >= kMaxChildren) {
          valid_ = false;
          break;
        }
        Node* child = new Node();
        Base(child)->Read(source, Self(), end, largestLoaded, depth + 1);
        children_[childCount_++] = child;
        std::int64_t next = source.Tell();
        if (!Base(child)->valid_ || next <= position) valid_ = false;
        if (valid_ && (Base(child)->size_ & 1) && PadByteFollows(source, next, end)) {
          if (!source.Skip(1)) valid_ = false;
          ++next;
        }
        position = next;
      }
      if (position > end) valid_ = false;
    }
  } else if (!parent) {
    valid_ = false;  // a leaf at the top level is no tree
  } else if (end > limit) {
    valid_ = false;
  } else if (size_ > largestLoaded) {
    if (!source.Skip(size_)) valid_ = false;
  } else {
    try {
      data_.resize(size_);
      ownsData_ = true;
      if (!source.Read(data_.data(), size_)) valid_ = false;
    } catch (const std::bad_alloc&) {
      data_ = std::vector<BYTE>();
      valid_ = false;
    }
  }
  if (source.FromMemory()) chunkPosition_ = dataPosition_ = Node::kMemoryPosition;
}

template <typename Node>
bool ChunkTree<Node>::IsValid() const {
  if (!valid_) return false;
  if (IsContainer()) {
    if (childCount_ == 0) return false;
    for (int i = 0; i < childCount_; ++i) {
      if (!children_[i] || !Base(children_[i])->IsValid()) return false;
    }
  }
  return true;
}

template <typename Node>
DWORD ChunkTree<Node>::ComputeSize() const {
  if (!IsContainer()) return size_;
  DWORD total = 4;
  for (int i = 0; i < childCount_; ++i) {
    const DWORD child = Base(children_[i])->ComputeSize();
    total += child + (child & 1) + 8;
  }
  return total;
}

template <typename Node>
Node* ChunkTree<Node>::Find(FOURCC code) {
  if (code == id_ || (formType_ && code == formType_) || (listType_ && code == listType_)) return Self();
  for (int i = 0; i < childCount_; ++i) {
    if (Node* found = Base(children_[i])->Find(code)) return found;
  }
  return nullptr;
}

template <typename Node>
Node* ChunkTree<Node>::FindLeaf(FOURCC id) {
  if (!IsContainer()) return id_ == id ? Self() : nullptr;
  for (int i = 0; i < childCount_; ++i) {
    if (Node* found = Base(children_[i])->FindLeaf(id)) return found;
  }
  return nullptr;
}

template <typename Node>
Node* ChunkTree<Node>::FindList(FOURCC type) {
  if (!IsContainer()) return nullptr;
  if (id_ == kList && listType_ == type) return Self();
  for (int i = 0; i < childCount_; ++i) {
    if (Node* found = Base(children_[i])->FindList(type)) return found;
  }
  return nullptr;
}

template <typename Node>
int ChunkTree<Node>::AddChild(Node* child) {
  if (formType_ == 0 && listType_ == 0) {
    torvi::TraceText("Warning : Unable to add a chunk to a non LIST or non RIFF chunk\n");
    return 0;
  }
  ASSERT(child != nullptr && Base(child)->IsValid());
  ASSERT(childCount_ < kMaxChildren);
  if (!child || !Base(child)->IsValid() || childCount_ >= kMaxChildren) return 0;
  children_[childCount_++] = child;
  Base(child)->parent_ = Self();
  Base(child)->isChild_ = true;
  valid_ = true;
  size_ = ComputeSize();
  UpdateAncestorSizes();
  return 1;
}

template <typename Node>
void ChunkTree<Node>::UpdateAncestorSizes() {
  for (Node* p = parent_; p; p = Base(p)->parent_) Base(p)->size_ = Base(p)->ComputeSize();
}

template <typename Node>
void ChunkTree<Node>::SetData(DWORD length, const void* data) {
  const DWORD stored = RoundUpTo4(length);
  data_.assign(stored, 0);
  if (length && data) std::memcpy(data_.data(), data, std::min(length, stored));
  size_ = stored;
  ownsData_ = true;
  if (!IsContainer()) valid_ = !data_.empty();
  UpdateAncestorSizes();
}

template <typename Node>
void ChunkTree<Node>::TakeData(std::vector<BYTE>&& data, bool padToFour) {
  const DWORD length = static_cast<DWORD>(std::min<std::size_t>(data.size(), 0xFFFFFFFCu));
  data.resize(padToFour ? RoundUpTo4(length) : length, 0);
  data_ = std::move(data);
  size_ = static_cast<DWORD>(data_.size());
  ownsData_ = true;
  if (!IsContainer()) valid_ = !data_.empty();
  UpdateAncestorSizes();
}

template <typename Node>
int ChunkTree<Node>::LoadData(torvi::io::File* file) {
  if (!file) return -1;
  if (!data_.empty()) return 0;
  if (dataPosition_ < 0) return -1;
  if (dataPosition_ + size_ > file->Size() || !file->Seek(dataPosition_)) return -1;
  try {
    data_.resize(size_);
  } catch (const std::bad_alloc&) {
    data_ = std::vector<BYTE>();
    return -1;
  }
  ownsData_ = true;
  if (!file->ReadExact(data_.data(), size_)) {
    data_.clear();
    return -1;
  }
  return 0;
}

template <typename Node>
int ChunkTree<Node>::WriteTo(Sink& sink) const {
  BYTE header[8];
  torvi::le::PutU32(header, id_);
  // A container's size follows what is written below it, pad bytes included.
  torvi::le::PutU32(header + 4, ComputeSize());
  if (!sink.Put(header, sizeof header)) return -1;
  if (IsContainer()) {
    if (childCount_ == 0) return -1;
    BYTE type[4];
    torvi::le::PutU32(type, Type());
    if (!sink.Put(type, sizeof type)) return -1;
    for (int i = 0; i < childCount_; ++i) {
      if (Base(children_[i])->WriteTo(sink) != 0) return -1;
    }
    return 0;
  }
  if (size_ == 0 || data_.size() < size_) return -1;
  if (!sink.Put(data_.data(), size_)) return -1;
  // A chunk of odd size is followed by a zero pad byte, as RIFF readers expect.
  const BYTE pad = 0;
  return (size_ & 1) == 0 || sink.Put(&pad, 1) ? 0 : -1;
}

template <typename Node>
int ChunkTree<Node>::Write(torvi::io::File* file) const {
  if (!file) return -1;
  FileSink sink(*file);
  return WriteTo(sink);
}

template <typename Node>
int ChunkTree<Node>::WriteToMemory(BYTE** cursor, const BYTE* end) const {
  if (!cursor) return -1;
  MemorySink sink(*cursor, end);
  return WriteTo(sink);
}

template <typename Node>
Node* ChunkTree<Node>::Clone() const {
  if (!IsContainer()) {
    if (data_.empty()) return nullptr;
    return new Node(id_, size_, data_.data());
  }
  if (childCount_ == 0) return nullptr;
  Node* clones[kMaxChildren + 1] = {};
  for (int i = 0; i < childCount_; ++i) {
    clones[i] = Base(children_[i])->Clone();
    if (!clones[i]) {
      for (int j = 0; j < i; ++j) delete clones[j];
      return nullptr;
    }
  }
  return new Node(id_, Type(), clones);
}

}  // namespace torvi::riff
