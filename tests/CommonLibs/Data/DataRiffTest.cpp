/*
 * Exercises a tree of RIFF chunks, in which containers (RIFF and LIST) hold children and leaves
 * hold bytes. Trees are built by hand, read from a file or read from memory, and some are written
 * back and compared byte for byte. The malformed and nesting tests give both readers the same
 * input, because both have to reach the same verdict. A container's size counts 4 bytes for its
 * type and, for each child, an 8-byte header plus the child's size; this has to stay true up to
 * the root whenever a child is added.
 */
#include "DataRiff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "FileIo.h"
#include "TestHome.h"
#include "Trace.h"
#include "WsigFixtures.h"

namespace io = torvi::io;
using torvi::test::Bytes;
using torvi::test::Chunk;
using torvi::test::ChunkWithSize;
using torvi::test::Container;

namespace {

// The file object is destroyed on return while the tree lives on, so leaf bytes have to be in
// memory by the end of the constructor.
std::unique_ptr<DataRiff> ReadBytes(const Bytes& bytes, const std::string& name = "tree.bin") {
  const std::string path = torvi::test::Home() + "/" + name;
  EXPECT_TRUE(torvi::test::WriteFile(path, bytes));
  auto file = io::File::Open(path, io::OpenMode::Read);
  EXPECT_TRUE(file);
  return std::make_unique<DataRiff>(file.get(), nullptr);
}

Bytes WriteBytes(const DataRiff& root) {
  const std::string path = torvi::test::Home() + "/written.bin";
  auto file = io::File::Open(path, io::OpenMode::CreateAlways);
  EXPECT_TRUE(file);
  EXPECT_EQ(root.Write(file.get()), 0);
  file->Close();
  return torvi::test::ReadFile(path);
}

// A built leaf pads its bytes with zeros to a multiple of four: 5 bytes take 8. Length 0 stays 0
// and makes the leaf invalid. Text is padded likewise, 9 characters taking 12 bytes, which leaves
// it zero-terminated.
TEST(DataRiffTest, DataAndStringChunksRoundTheirSizeUpToFour) {
  struct Case {
    DWORD length;
    DWORD stored;
    bool valid;
  } cases[] = {{5, 8, true}, {8, 8, true}, {1, 4, true}, {0, 0, false}};
  const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    DataRiff leaf(FourCC("test"), c.length, bytes);
    EXPECT_EQ(leaf.GetSize(), c.stored);
    EXPECT_EQ(leaf.IsValid(), c.valid);
    for (DWORD i = 0; i < c.stored; ++i) EXPECT_EQ(leaf.GetData()[i], i < c.length ? bytes[i] : 0);
  }
  DataRiff text(FourCC("INAM"), "123456789");
  EXPECT_EQ(text.GetSize(), 12u);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.GetData()), "123456789");
  EXPECT_EQ(text.GetData()[10], 0);
}

TEST(DataRiffTest, SizesFollowEveryAddedChildUpToTheRoot) {
  // Created on the heap because a successful AddChild hands it over to the root; the pointer is
  // kept to add to the list later.
  auto* list = new DataRiff(DataRiff::kList, FourCC("INFO"), DataRiff::kNoChildren);
  EXPECT_EQ(list->GetSize(), 0u);
  EXPECT_FALSE(list->IsValid());
  DataRiff root(DataRiff::kRiff, FourCC("WSIG"), DataRiff::kNoChildren);
  ASSERT_EQ(root.AddChild(new DataRiff(FourCC("sdsc"), 4, "abcd")), 1);
  EXPECT_EQ(root.GetSize(), 16u);
  ASSERT_EQ(list->AddChild(new DataRiff(FourCC("INAM"), "abc")), 1);
  EXPECT_EQ(list->GetSize(), 16u);
  ASSERT_EQ(root.AddChild(list), 1);
  EXPECT_EQ(root.GetSize(), 16u + 8 + 16);
  // Adding to a list that already hangs in the tree must update its ancestors too: 8 bytes of
  // header and 8 of text raise both the list and the root by 16.
  list->AddChild(new DataRiff(FourCC("ICMT"), "comment"));  // 8 bytes
  EXPECT_EQ(list->GetSize(), 32u);
  EXPECT_EQ(root.GetSize(), 16u + 8 + 32);
  EXPECT_EQ(root.GetSize(), root.ComputeSize());

  EXPECT_EQ(root.Find(FourCC("WSIG")), &root);
  EXPECT_EQ(root.Find(FourCC("INFO")), list);
  EXPECT_EQ(root.Find(FourCC("INAM"))->GetId(), FourCC("INAM"));
  EXPECT_EQ(root.Find(FourCC("ISFT")), nullptr);

  torvi::TraceCapture trace;
  DataRiff leaf(FourCC("data"), 4, "abcd");
  auto* orphan = new DataRiff(FourCC("x   "), 4, "abcd");
  // A refused child still belongs to the caller, which has to delete it; the same holds for the
  // 65th child of a full container.
  EXPECT_EQ(leaf.AddChild(orphan), 0);
  delete orphan;
  EXPECT_TRUE(trace.Contains("Warning : Unable to add a chunk to a non LIST or non RIFF chunk\n"));
}

TEST(DataRiffTest, ContainerRefusesA65thChild) {
  DataRiff list(DataRiff::kList, FourCC("INFO"), DataRiff::kNoChildren);
  for (int i = 0; i < DataRiff::kMaxChildren; ++i) ASSERT_EQ(list.AddChild(new DataRiff(FourCC("ICMT"), "x")), 1);
  auto* extra = new DataRiff(FourCC("ICMT"), "x");
  EXPECT_EQ(list.AddChild(extra), 0);
  delete extra;
  EXPECT_EQ(list.GetChildCount(), 64);
}

TEST(DataRiffTest, WriteOfAnEmptyContainerWritesItsHeaderAndFails) {
  DataRiff list(DataRiff::kList, FourCC("INFO"), DataRiff::kNoChildren);
  BYTE buffer[16] = {};
  BYTE* cursor = buffer;
  // The call fails, yet the cursor has moved past the 8 bytes of id and size, so an unmoved cursor
  // is not the sign of failure.
  EXPECT_EQ(list.WriteToMemory(&cursor, buffer + sizeof buffer), -1);
  EXPECT_EQ(cursor - buffer, 8);
}

TEST(DataRiffTest, OddLeafSizesAreReadAndWrittenAsTheyStand) {
  Bytes nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The nine bytes are followed directly by the next chunk, without a pad byte: data starts at 20,
  // so the next header is at 20 + 9 = 29. Rounding here would shift later positions and change the
  // rewritten file.
  const Bytes file = Container("RIFF", "TEST", {Chunk("odd ", nine), Chunk("next", {7, 7, 7, 7})});
  auto tree = ReadBytes(file);
  ASSERT_TRUE(tree->IsValid());
  const DataRiff* odd = tree->Find(FourCC("odd "));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->GetSize(), 9u);
  EXPECT_EQ(odd->GetChunkPosition(), 12);
  EXPECT_EQ(odd->GetDataPosition(), 20);
  const DataRiff* next = tree->Find(FourCC("next"));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->GetChunkPosition(), 29);
  EXPECT_EQ(next->GetData()[0], 7);
  EXPECT_EQ(WriteBytes(*tree), file);

  // The same from memory: positions 0, cursor advanced past the tree.
  const BYTE* cursor = file.data();
  DataRiff fromMemory(&cursor, file.data() + file.size(), nullptr);
  EXPECT_TRUE(fromMemory.IsValid());
  EXPECT_EQ(cursor, file.data() + file.size());
  EXPECT_EQ(fromMemory.Find(FourCC("next"))->GetChunkPosition(), 0);
  Bytes copy(file.size());
  EXPECT_EQ(fromMemory.WriteToMemory(copy.data(), copy.data() + copy.size()), 0);
  EXPECT_EQ(copy, file);
  // The end pointer bounds the write: with one byte less than the tree needs, the result is -1.
  EXPECT_EQ(fromMemory.WriteToMemory(copy.data(), copy.data() + copy.size() - 1), -1);

  // A clone rounds the odd leaf up to 12.
  std::unique_ptr<DataRiff> clone(tree->Clone());
  ASSERT_TRUE(clone);
  EXPECT_TRUE(clone->IsValid());
  EXPECT_EQ(clone->Find(FourCC("odd "))->GetSize(), 12u);
  EXPECT_EQ(clone->GetSize(), tree->GetSize() + 3);
}

TEST(DataRiffTest, LoadDataReadsAtTheRecordedPosition) {
  const Bytes file = Container("RIFF", "TEST", {Chunk("abcd", {1, 2, 3, 4})});
  const std::string path = torvi::test::Home() + "/load.bin";
  ASSERT_TRUE(torvi::test::WriteFile(path, file));
  auto handle = io::File::Open(path, io::OpenMode::Read);
  DataRiff tree(handle.get(), nullptr);
  DataRiff* leaf = tree.Find(FourCC("abcd"));
  EXPECT_EQ(leaf->LoadData(handle.get()), 0);  // already present
  // A null file is an error even for a leaf that has its bytes; with an open file such a leaf
  // answers 0, whether it was read or built.
  EXPECT_EQ(leaf->LoadData(nullptr), -1);
  DataRiff built(FourCC("abcd"), 4, "abcd");
  EXPECT_EQ(built.LoadData(handle.get()), 0);
}

// Malformed trees are invalid, never a crash, an endless loop or a huge allocation.
TEST(DataRiffTest, MalformedFilesGiveInvalidTrees) {
  std::vector<Bytes> many;
  for (int i = 0; i < 65; ++i) many.push_back(Chunk("ICMT", {'x', 0, 0, 0}));
  Bytes truncated = Container("RIFF", "WSIG", {Chunk("sdsc", Bytes(128, 0)), Chunk("data", Bytes(64, 1))});
  // Cuts 10 bytes off the last chunk's data while the sizes in the headers still promise all 64.
  truncated.resize(truncated.size() - 10);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"top-level leaf", Chunk("data", {1, 2, 3, 4})},
      {"empty file", {}},
      {"header only", {'R', 'I', 'F', 'F'}},
      {"truncated leaf", truncated},
      {"leaf overshooting its container",
       Container("RIFF", "WSIG", {ChunkWithSize("data", 1000, {1, 2, 3, 4})})},
      {"container overshooting the file", ChunkWithSize("RIFF", 0xFFFFFFF0u, {'W', 'S', 'I', 'G'})},
      {"list of size 4 takes the next chunk",
       Container("RIFF", "WSIG", {ChunkWithSize("LIST", 4, {'I', 'N', 'F', 'O'}), Chunk("data", {1, 2, 3, 4})})},
      {"container without room for its type", Container("RIFF", "WSIG", {ChunkWithSize("LIST", 2, {'I', 'N'})})},
      {"65 children", Container("RIFF", "WSIG", {Container("LIST", "INFO", many)})},
      {"huge leaf size", Container("RIFF", "WSIG", {ChunkWithSize("data", 0x7FFFFFFFu, {1, 2})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = ReadBytes(c.bytes);
    EXPECT_FALSE(tree->IsValid());
    const BYTE* cursor = c.bytes.data();
    // The end pointer is what limits the memory reader. For the empty file start and end coincide,
    // so not even an id may be read.
    DataRiff fromMemory(&cursor, c.bytes.data() + c.bytes.size(), nullptr);
    EXPECT_FALSE(fromMemory.IsValid());
  }
  // Exactly 64 children are fine.
  many.pop_back();
  EXPECT_TRUE(ReadBytes(Container("RIFF", "WSIG", {Container("LIST", "INFO", many)}))->IsValid());
}

TEST(DataRiffTest, ContainersNestAtMostTheDeepestLevel) {
  const Bytes leaf = Chunk("sdsc", Bytes(8, 1));
  struct Case {
    int depth;
    bool valid;
  } cases[] = {{DataRiff::kMaxDepth, true}, {DataRiff::kMaxDepth + 1, false}, {100000, false}};
  // kMaxDepth is the last depth accepted. The input of 100000 levels has to be refused early,
  // since recursion that deep could exhaust the stack.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const Bytes bytes = torvi::test::NestedContainers("WSIG", c.depth, "nest", leaf);
    EXPECT_EQ(ReadBytes(bytes)->IsValid(), c.valid);
    const BYTE* cursor = bytes.data();
    DataRiff fromMemory(&cursor, bytes.data() + bytes.size(), nullptr);
    EXPECT_EQ(fromMemory.IsValid(), c.valid);
    if (c.valid) {
      ASSERT_NE(fromMemory.FindLeaf(MakeFourCC('s', 'd', 's', 'c')), nullptr);
    }
  }
}

TEST(DataRiffTest, FindLeafAndFindListTellDataFromContainers) {
  // A list of type data, holding a leaf named INFO, comes ahead of the data leaf (bytes 3) and of
  // the INFO list, whose own data leaf holds 4. A lookup by name alone would stop at the wrong
  // node; the 3 shows that FindLeaf passed over the list and took the first matching leaf.
  const Bytes bytes = Container("RIFF", "WAVE", {Container("LIST", "data", {Chunk("INFO", Bytes(4, 2))}),
                                                 Chunk("data", Bytes(4, 3)), Container("LIST", "INFO", {Chunk("data", Bytes(4, 4))})});
  const BYTE* cursor = bytes.data();
  DataRiff tree(&cursor, bytes.data() + bytes.size(), nullptr);
  ASSERT_TRUE(tree.IsValid());
  const DataRiff* data = tree.FindLeaf(MakeFourCC('d', 'a', 't', 'a'));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetData()[0], 3);
  const DataRiff* info = tree.FindList(MakeFourCC('I', 'N', 'F', 'O'));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetListType(), MakeFourCC('I', 'N', 'F', 'O'));
  EXPECT_EQ(tree.FindList(MakeFourCC('W', 'A', 'V', 'E')), nullptr) << "a RIFF form is no list";
}

}  // namespace
