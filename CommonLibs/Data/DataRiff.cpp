#include "DataRiff.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DebugAssert.h"
#include "FileIo.h"
#include "LittleEndian.h"
#include "Trace.h"

// Where a tree is read from: a file or a memory image. Positions are absolute offsets.
class DataRiff::Source {
 public:
  virtual ~Source() = default;
  virtual bool Read(void* buffer, std::size_t count) = 0;
  virtual bool Skip(std::int64_t count) = 0;
  virtual std::int64_t Tell() const = 0;
  virtual std::int64_t Size() const = 0;
  // Nodes read from memory record positions 0, as the stored trees always had them.
  virtual bool RecordsPositions() const = 0;
};

class DataRiff::FileSource : public DataRiff::Source {
 public:
  explicit FileSource(torvi::io::File& file) : file_(file), size_(file.Size()) {}
  bool Read(void* buffer, std::size_t count) override { return file_.ReadExact(buffer, count); }
  bool Skip(std::int64_t count) override { return file_.Skip(count); }
  std::int64_t Tell() const override { return file_.Tell(); }
  std::int64_t Size() const override { return size_; }
  bool RecordsPositions() const override { return true; }

 private:
  torvi::io::File& file_;
  std::int64_t size_;
};

class DataRiff::MemorySource : public DataRiff::Source {
 public:
  MemorySource(const BYTE* begin, const BYTE* end) : begin_(begin), size_(end > begin ? end - begin : 0) {}
  bool Read(void* buffer, std::size_t count) override {
    if (count > static_cast<std::size_t>(size_ - position_)) return false;
    if (count) std::memcpy(buffer, begin_ + position_, count);
    position_ += static_cast<std::int64_t>(count);
    return true;
  }
  bool Skip(std::int64_t count) override {
    if (count > size_ - position_) return false;
    position_ += count;
    return true;
  }
  std::int64_t Tell() const override { return position_; }
  std::int64_t Size() const override { return size_; }
  bool RecordsPositions() const override { return false; }

 private:
  const BYTE* begin_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

namespace {

DWORD RoundUpTo4(DWORD length) {
  const std::uint64_t rounded = (static_cast<std::uint64_t>(length) + 3) & ~std::uint64_t{3};
  return rounded > 0xFFFFFFFFu ? 0xFFFFFFFCu : static_cast<DWORD>(rounded);
}

// Output of Write: a file or a bounded memory area.
struct FileSink {
  torvi::io::File& file;
  bool Put(const void* data, std::size_t count) { return file.WriteAll(data, count); }
};

struct MemorySink {
  BYTE*& cursor;
  const BYTE* end;
  bool Put(const void* data, std::size_t count) {
    if (!cursor || count > static_cast<std::size_t>(end - cursor)) return false;
    if (count) std::memcpy(cursor, data, count);
    cursor += count;
    return true;
  }
};

// The depth of a node read below `parent` (the top level is 1).
int DepthBelow(const DataRiff* parent) {
  int depth = 1;
  for (const DataRiff* p = parent; p && depth <= DataRiff::kMaxDepth; p = p->GetParent()) ++depth;
  return depth;
}

}  // namespace

void DataRiff::Clear() {
  valid_ = ownsData_ = isChild_ = false;
  id_ = formType_ = listType_ = 0;
  size_ = 0;
  data_.clear();
  chunkPosition_ = dataPosition_ = -1;
  parent_ = nullptr;
  childCount_ = 0;
  std::fill(std::begin(children_), std::end(children_), nullptr);
}

DataRiff::DataRiff(FOURCC id, DWORD length, const void* data) {
  Clear();
  id_ = id;
  SetData(length, data);
  valid_ = !data_.empty() && size_ != 0;
}

DataRiff::DataRiff(FOURCC id, const char* text) {
  Clear();
  id_ = id;
  const std::size_t length = text ? std::strlen(text) + 1 : 0;
  SetData(static_cast<DWORD>(std::min<std::size_t>(length, 0xFFFFFFF0u)), text);
  valid_ = !data_.empty() && size_ != 0;
}

DataRiff::DataRiff(FOURCC id, FOURCC type, DataRiff** children) {
  Clear();
  valid_ = true;
  isChild_ = true;
  id_ = id;
  if (id != kRiff && id != kList) {
    valid_ = false;
    return;
  }
  if (id == kRiff) {
    formType_ = type;
  } else {
    listType_ = type;
  }
  for (DataRiff** p = children; p && *p; ++p) {
    ASSERT(childCount_ < kMaxChildren);
    if (childCount_ >= kMaxChildren) {
      valid_ = false;
      break;
    }
    children_[childCount_++] = *p;
    (*p)->parent_ = this;
    (*p)->isChild_ = true;
  }
  size_ = IsValid() ? ComputeSize() : 0;
}

DataRiff::DataRiff(torvi::io::File* file, DataRiff* parent, DWORD largestLoaded) {
  Clear();
  if (!file) return;
  FileSource source(*file);
  Read(source, parent, parent && parent->IsContainer() ? parent->dataPosition_ + parent->size_ : source.Size(),
       largestLoaded, DepthBelow(parent));
}

DataRiff::DataRiff(const BYTE** cursor, const BYTE* end, DataRiff* parent) {
  Clear();
  if (!cursor || !*cursor) return;
  MemorySource source(*cursor, end);
  Read(source, parent, source.Size(), 0xFFFFFFFFu, DepthBelow(parent));
  *cursor += source.Tell();
}

DataRiff::~DataRiff() {
  for (int i = 0; i < childCount_; ++i) {
    if (children_[i] && children_[i]->isChild_) delete children_[i];
  }
}

void DataRiff::Read(Source& source, DataRiff* parent, std::int64_t limit, DWORD largestLoaded, int depth) {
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
      torvi::TraceFormat("DataRiff, chunks nested deeper than %d levels\n", kMaxDepth);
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
        auto* child = new DataRiff();
        child->Read(source, this, end, largestLoaded, depth + 1);
        children_[childCount_++] = child;
        const std::int64_t next = source.Tell();
        if (!child->valid_ || next <= position) valid_ = false;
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
  if (!source.RecordsPositions()) chunkPosition_ = dataPosition_ = 0;
}

bool DataRiff::IsValid() const {
  if (!valid_) return false;
  if (IsContainer()) {
    if (childCount_ == 0) return false;
    for (int i = 0; i < childCount_; ++i) {
      if (!children_[i] || !children_[i]->IsValid()) return false;
    }
  }
  return true;
}

DWORD DataRiff::ComputeSize() const {
  if (!IsContainer()) return size_;
  DWORD total = 4;
  for (int i = 0; i < childCount_; ++i) total += children_[i]->ComputeSize() + 8;
  return total;
}

DataRiff* DataRiff::Find(FOURCC code) {
  if (code == id_ || (formType_ && code == formType_) || (listType_ && code == listType_)) return this;
  for (int i = 0; i < childCount_; ++i) {
    if (DataRiff* found = children_[i]->Find(code)) return found;
  }
  return nullptr;
}

DataRiff* DataRiff::FindLeaf(FOURCC id) {
  if (!IsContainer()) return id_ == id ? this : nullptr;
  for (int i = 0; i < childCount_; ++i) {
    if (DataRiff* found = children_[i]->FindLeaf(id)) return found;
  }
  return nullptr;
}

DataRiff* DataRiff::FindList(FOURCC type) {
  if (!IsContainer()) return nullptr;
  if (id_ == kList && listType_ == type) return this;
  for (int i = 0; i < childCount_; ++i) {
    if (DataRiff* found = children_[i]->FindList(type)) return found;
  }
  return nullptr;
}

int DataRiff::AddChild(DataRiff* child) {
  if (formType_ == 0 && listType_ == 0) {
    torvi::TraceText("Warning : Unable to add a chunk to a non LIST or non RIFF chunk\n");
    return 0;
  }
  ASSERT(child != nullptr && child->IsValid());
  ASSERT(childCount_ < kMaxChildren);
  if (!child || !child->IsValid() || childCount_ >= kMaxChildren) return 0;
  children_[childCount_++] = child;
  child->parent_ = this;
  child->isChild_ = true;
  valid_ = true;
  size_ = ComputeSize();
  UpdateAncestorSizes();
  return 1;
}

void DataRiff::UpdateAncestorSizes() {
  for (DataRiff* p = parent_; p; p = p->parent_) p->size_ = p->ComputeSize();
}

void DataRiff::SetData(DWORD length, const void* data) {
  const DWORD stored = RoundUpTo4(length);
  data_.assign(stored, 0);
  if (length && data) std::memcpy(data_.data(), data, std::min(length, stored));
  size_ = stored;
  ownsData_ = true;
  if (!IsContainer()) valid_ = !data_.empty();
  UpdateAncestorSizes();
}

void DataRiff::TakeData(std::vector<BYTE>&& data, bool padToFour) {
  const DWORD length = static_cast<DWORD>(std::min<std::size_t>(data.size(), 0xFFFFFFFCu));
  data.resize(padToFour ? RoundUpTo4(length) : length, 0);
  data_ = std::move(data);
  size_ = static_cast<DWORD>(data_.size());
  ownsData_ = true;
  if (!IsContainer()) valid_ = !data_.empty();
  UpdateAncestorSizes();
}

int DataRiff::LoadData(torvi::io::File* file) {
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

template <typename Sink>
int DataRiff::WriteTo(Sink& sink) const {
  BYTE header[8];
  torvi::le::PutU32(header, id_);
  torvi::le::PutU32(header + 4, size_);
  if (!sink.Put(header, sizeof header)) return -1;
  if (IsContainer()) {
    if (childCount_ == 0) return -1;
    BYTE type[4];
    torvi::le::PutU32(type, Type());
    if (!sink.Put(type, sizeof type)) return -1;
    for (int i = 0; i < childCount_; ++i) {
      if (children_[i]->WriteTo(sink) != 0) return -1;
    }
    return 0;
  }
  if (size_ == 0 || data_.size() < size_) return -1;
  return sink.Put(data_.data(), size_) ? 0 : -1;
}

int DataRiff::Write(torvi::io::File* file) const {
  if (!file) return -1;
  FileSink sink{*file};
  return WriteTo(sink);
}

int DataRiff::WriteToMemory(BYTE** cursor, const BYTE* end) const {
  if (!cursor) return -1;
  MemorySink sink{*cursor, end};
  return WriteTo(sink);
}

DataRiff* DataRiff::Clone() const {
  if (!IsContainer()) {
    if (data_.empty()) return nullptr;
    return new DataRiff(id_, size_, data_.data());
  }
  if (childCount_ == 0) return nullptr;
  DataRiff* clones[kMaxChildren + 1] = {};
  for (int i = 0; i < childCount_; ++i) {
    clones[i] = children_[i]->Clone();
    if (!clones[i]) {
      for (int j = 0; j < i; ++j) delete clones[j];
      return nullptr;
    }
  }
  return new DataRiff(id_, Type(), clones);
}
