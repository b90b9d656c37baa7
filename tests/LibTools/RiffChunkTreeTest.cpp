// The chunk tree below the suite's DataRiff and the editor's DataChunk, run through both faces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DataChunk.h"
#include "DataRiff.h"
#include "FileIo.h"
#include "TestHome.h"
#include "Trace.h"
#include "WsigFixtures.h"

namespace io = torvi::io;
using chunkel::DataChunk;
using torvi::test::Bytes;
using torvi::test::Chunk;
using torvi::test::ChunkWithSize;
using torvi::test::Container;
using torvi::test::Padded;

namespace {

// What differs between the faces: the names of the computed size and of the form type, what
// GetSize answers for a container without children, and the positions of a node read from
// memory.
template <typename Node>
struct Face;

// This face answers GetSize from a stored field, so the calculated size has its own method; tests
// compare the two to see that the stored one keeps up.
template <>
struct Face<DataRiff> {
  static DWORD Computed(const DataRiff& node) { return node.ComputeSize(); }
  static FOURCC FormType(const DataRiff& node) { return node.GetRiffType(); }
  static constexpr std::int64_t kMemoryPosition = 0;
  static constexpr DWORD kEmptyContainerSize = 0;  // the stored size, computed only when valid
};

// Here GetSize is itself the calculation, so a container without children already reports the 4
// bytes of its type field. A node read from memory has position -1, which no file offset can
// equal.
template <>
struct Face<DataChunk> {
  static DWORD Computed(const DataChunk& node) { return node.GetSize(); }
  static FOURCC FormType(const DataChunk& node) { return node.GetFormType(); }
  static constexpr std::int64_t kMemoryPosition = -1;
  static constexpr DWORD kEmptyContainerSize = 4;  // the type field alone
};

// Opens the file just for the constructor; it is closed on return, so a tree may rely only on data
// it read while being built. The checks are EXPECT because gtest's ASSERT macros need a function
// that returns void. Tests that hold bytes from two sources pass a name to keep the files apart.
template <typename Node>
std::unique_ptr<Node> ReadBytes(const Bytes& bytes, const std::string& name = "tree.bin") {
  const std::string path = torvi::test::Home() + "/" + name;
  EXPECT_TRUE(torvi::test::WriteFile(path, bytes));
  auto file = io::File::Open(path, io::OpenMode::Read);
  EXPECT_TRUE(file);
  return std::make_unique<Node>(file.get(), nullptr);
}

template <typename Node>
Bytes WriteBytes(const Node& root) {
  const std::string path = torvi::test::Home() + "/written.bin";
  auto file = io::File::Open(path, io::OpenMode::CreateAlways);
  EXPECT_TRUE(file);
  EXPECT_EQ(root.Write(file.get()), 0);
  // Closed before it is read back, so that the complete contents are on disk. The file is created
  // anew at each call, so nothing of an earlier tree remains.
  file->Close();
  return torvi::test::ReadFile(path);
}

template <typename Node>
class ChunkTreeTest : public ::testing::Test {};
using Faces = ::testing::Types<DataRiff, DataChunk>;
// Each TYPED_TEST below runs once per type in Faces. The bodies use the members both classes share
// and go through Face for the rest.
TYPED_TEST_SUITE(ChunkTreeTest, Faces);

TYPED_TEST(ChunkTreeTest, DataAndStringChunksRoundTheirSizeUpToFour) {
  using Node = TypeParam;
  // The stored size is the length rounded up to a multiple of 4: 5 becomes 8 and 1 becomes 4. A
  // length of 0 stays 0 and leaves the leaf invalid.
  struct Case {
    DWORD length;
    DWORD stored;
    bool valid;
  } cases[] = {{4, 4, true}, {5, 8, true}, {6, 8, true}, {7, 8, true}, {8, 8, true}, {1, 4, true}, {0, 0, false}};
  const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Node leaf(FourCC("test"), c.length, bytes);
    EXPECT_EQ(leaf.GetSize(), c.stored);
    EXPECT_EQ(leaf.IsValid(), c.valid);
    // Bytes beyond the given length must be zero: with length 5, indexes 5 to 7 are the filling.
    for (DWORD i = 0; i < c.stored; ++i) EXPECT_EQ(leaf.GetData()[i], i < c.length ? bytes[i] : 0);
  }
  Node text(FourCC("INAM"), "123456789");
  // Nine letters and their closing zero make 10 bytes, rounded up to 12. Index 9 is the closing
  // zero, and index 10, checked below, is the first byte of filling.
  EXPECT_EQ(text.GetSize(), 12u);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.GetData()), "123456789");
  EXPECT_EQ(text.GetData()[10], 0);

  // Four letters and their zero are written as 8 data bytes.
  Node list(Node::kList, FourCC("INFO"), Node::kNoChildren);
  ASSERT_EQ(list.AddChild(new Node(FourCC("INAM"), "abcd")), 1);
  const Bytes expected = Container("LIST", "INFO", {Chunk("INAM", {'a', 'b', 'c', 'd', 0, 0, 0, 0})});
  Bytes written(expected.size());
  // The buffer is exactly as long as the expected bytes, so a write that needed one more would
  // fail.
  ASSERT_EQ(list.WriteToMemory(written.data(), written.data() + written.size()), 0);
  EXPECT_EQ(written, expected);
}

TYPED_TEST(ChunkTreeTest, SizesFollowEveryAddedChildUpToTheRoot) {
  using Node = TypeParam;
  auto* list = new Node(Node::kList, FourCC("INFO"), Node::kNoChildren);
  EXPECT_EQ(list->GetSize(), Face<Node>::kEmptyContainerSize);
  EXPECT_FALSE(list->IsValid());
  Node root(Node::kRiff, FourCC("WSIG"), Node::kNoChildren);
  ASSERT_EQ(root.AddChild(new Node(FourCC("sdsc"), 4, "abcd")), 1);
  // The type field takes 4 bytes, the child's header 8 and its data 4, which makes 16. The root's
  // own header of 8 is not counted.
  EXPECT_EQ(root.GetSize(), 16u);
  ASSERT_EQ(list->AddChild(new Node(FourCC("INAM"), "abc")), 1);
  EXPECT_EQ(list->GetSize(), 16u);
  ASSERT_EQ(root.AddChild(list), 1);
  // Adding the list brings its 8-byte header and its content of 16, so the root goes from 16 to
  // 40.
  EXPECT_EQ(root.GetSize(), 16u + 8 + 16);
  // The list already hangs in the root here, so the change has to travel up. "comment" and its
  // zero take 8 bytes plus a header of 8: the list grows from 16 to 32 and the root from 40 to 56.
  list->AddChild(new Node(FourCC("ICMT"), "comment"));  // 8 bytes
  EXPECT_EQ(list->GetSize(), 32u);
  EXPECT_EQ(root.GetSize(), 16u + 8 + 32);
  EXPECT_EQ(root.GetSize(), Face<Node>::Computed(root));
  EXPECT_EQ(Face<Node>::FormType(root), FourCC("WSIG"));
  // A form type belongs to the RIFF root; a LIST answers 0 even though it has a type of its own.
  EXPECT_EQ(Face<Node>::FormType(*list), 0u);

  // Find matches a container by its id as well as by its type, which is why "WSIG" and "RIFF" both
  // give the root.
  EXPECT_EQ(root.Find(FourCC("WSIG")), &root);
  EXPECT_EQ(root.Find(FourCC("RIFF")), &root);
  EXPECT_EQ(root.Find(FourCC("INFO")), list);
  EXPECT_EQ(root.Find(FourCC("INAM"))->GetId(), FourCC("INAM"));
  EXPECT_EQ(root.Find(FourCC("ISFT")), nullptr);
}

TYPED_TEST(ChunkTreeTest, AddingToALeafTracesTheWarningAndChangesNothing) {
  using Node = TypeParam;
  torvi::TraceCapture trace;
  Node leaf(FourCC("data"), 4, "abcd");
  auto* orphan = new Node(FourCC("x   "), 4, "abcd");
  // A refused child is not taken over: it has no parent afterwards, and the caller still has to
  // delete it.
  EXPECT_EQ(leaf.AddChild(orphan), 0);
  EXPECT_TRUE(trace.Contains("Warning : Unable to add a chunk to a non LIST or non RIFF chunk\n"));
  EXPECT_EQ(leaf.GetChildCount(), 0);
  EXPECT_EQ(leaf.GetSize(), 4u);
  EXPECT_EQ(std::memcmp(leaf.GetData(), "abcd", 4), 0);
  EXPECT_EQ(orphan->GetParent(), nullptr);
  EXPECT_FALSE(orphan->IsChild());
  delete orphan;
}

TYPED_TEST(ChunkTreeTest, ContainerRefusesA65thChild) {
  using Node = TypeParam;
  Node list(Node::kList, FourCC("INFO"), Node::kNoChildren);
  // The limit itself must be reachable, so each of these additions is asserted; the count of 64 at
  // the end also shows that the refused one left no trace.
  for (int i = 0; i < Node::kMaxChildren; ++i) ASSERT_EQ(list.AddChild(new Node(FourCC("ICMT"), "x")), 1);
  auto* extra = new Node(FourCC("ICMT"), "x");
  EXPECT_EQ(list.AddChild(extra), 0);
  delete extra;
  EXPECT_EQ(list.GetChildCount(), 64);
}

TYPED_TEST(ChunkTreeTest, WriteOfAnEmptyContainerWritesItsHeaderAndFails) {
  using Node = TypeParam;
  Node list(Node::kList, FourCC("INFO"), Node::kNoChildren);
  EXPECT_FALSE(list.IsValid());
  BYTE buffer[16] = {};
  BYTE* cursor = buffer;
  EXPECT_EQ(list.WriteToMemory(&cursor, buffer + sizeof buffer), -1);
  // The cursor has moved past the id and the size, 4 bytes each, although the call returned -1. A
  // caller must therefore not take a moved cursor as success.
  EXPECT_EQ(cursor - buffer, 8);
  auto file = io::File::Open(torvi::test::Home() + "/empty.bin", io::OpenMode::CreateAlways);
  ASSERT_TRUE(file);
  EXPECT_EQ(list.Write(file.get()), -1);
}

TYPED_TEST(ChunkTreeTest, OddLeafSizesAreReadAsTheyStandAndWrittenWithTheirPad) {
  using Node = TypeParam;
  Bytes nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The suite's earlier form: the next chunk right after the odd one.
  const Bytes file = Container("RIFF", "TEST", {Chunk("odd ", nine), Chunk("next", {7, 7, 7, 7})});
  const Bytes padded = Container("RIFF", "TEST", {Padded(Chunk("odd ", nine)), Chunk("next", {7, 7, 7, 7})});
  auto tree = ReadBytes<Node>(file);
  ASSERT_TRUE(tree->IsValid());
  const Node* odd = tree->Find(FourCC("odd "));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->GetSize(), 9u);
  // The root's header of 8 and its type field of 4 put the first chunk at 12, and its data starts
  // 8 bytes later at 20.
  EXPECT_EQ(odd->GetChunkPosition(), 12);
  EXPECT_EQ(odd->GetDataPosition(), 20);
  const Node* next = tree->Find(FourCC("next"));
  ASSERT_TRUE(next);
  // 20 plus the 9 data bytes gives 29: without a pad the next header starts at an odd position.
  EXPECT_EQ(next->GetChunkPosition(), 29);
  EXPECT_EQ(next->GetData()[0], 7);
  // Written as standard readers read it: a zero after the odd chunk, counted in the root's size.
  EXPECT_EQ(WriteBytes(*tree), padded);

  // The same from memory: no file positions, cursor advanced past the tree.
  const BYTE* cursor = file.data();
  // This constructor takes the address of the cursor and moves it, which lets the caller see how
  // much of the buffer the tree used.
  Node fromMemory(&cursor, file.data() + file.size(), nullptr);
  EXPECT_TRUE(fromMemory.IsValid());
  EXPECT_EQ(cursor, file.data() + file.size());
  EXPECT_EQ(fromMemory.Find(FourCC("next"))->GetChunkPosition(), Face<Node>::kMemoryPosition);
  Bytes copy(padded.size());
  EXPECT_EQ(fromMemory.WriteToMemory(copy.data(), copy.data() + copy.size()), 0);
  EXPECT_EQ(copy, padded);
  // One byte too few has to give an error instead of a write past the end.
  EXPECT_EQ(fromMemory.WriteToMemory(copy.data(), copy.data() + copy.size() - 1), -1);

  // A clone rounds the odd leaf up to 12.
  std::unique_ptr<Node> clone(tree->Clone());
  ASSERT_TRUE(clone);
  EXPECT_TRUE(clone->IsValid());
  EXPECT_EQ(clone->Find(FourCC("odd "))->GetSize(), 12u);
  // The type field takes 4, the rounded leaf 8 + 12 and the second leaf 8 + 4, 36 in total. A
  // clone of a tree with odd leaves can thus be larger than its source.
  EXPECT_EQ(clone->GetSize(), 4u + 20u + 12u);
}

// Standard files put a zero byte after every chunk of odd size; the suite's earlier files did
// not. Both forms are read, from a file and from memory, at every place an odd chunk can sit.
TYPED_TEST(ChunkTreeTest, ChunksAfterAnOddChunkAreFoundWithOrWithoutItsPad) {
  using Node = TypeParam;
  const Bytes three = {1, 2, 3};
  // Its content is odd because the last chunk has no pad: 4 for the type, 14 for the padded "INAM"
  // and 11 for "ISFT" make 29, or 37 bytes with the header. The cases below use that 37.
  const Bytes oddList = Container("LIST", "INFO", {Padded(Chunk("INAM", {'a', 'b', 'c', 'd', 0})), Chunk("ISFT", {'x', 0, 0})});
  Bytes oddListPadded = oddList;
  oddListPadded.push_back(0);
  // Positions count from the start of the file. An odd leaf of 3 bytes at 12 ends at 23, where an
  // unpadded neighbour starts, and a pad moves that neighbour to 24. The case with 0x7F shows that
  // a pad is recognised even when its value is not zero.
  struct Case {
    const char* name;
    Bytes file;
    std::int64_t lastPosition;  // of the "last" chunk
  } cases[] = {
      {"padded leaf", Container("RIFF", "TEST", {Padded(Chunk("odd ", three)), Chunk("last", {9, 9})}), 24},
      {"unpadded leaf", Container("RIFF", "TEST", {Chunk("odd ", three), Chunk("last", {9, 9})}), 23},
      {"padded odd leaf last", Container("RIFF", "TEST", {Chunk("last", {9, 9}), Padded(Chunk("odd ", three))}), 12},
      {"padded leaf last in a list", Container("RIFF", "TEST", {Container("LIST", "abcd", {Padded(Chunk("odd ", three))}),
                                                                Chunk("last", {9, 9})}), 36},
      {"list of odd size, padded", Container("RIFF", "TEST", {oddListPadded, Chunk("last", {9, 9})}), 12 + 37 + 1},
      {"list of odd size, unpadded", Container("RIFF", "TEST", {oddList, Chunk("last", {9, 9})}), 12 + 37},
      {"a pad of another value", Container("RIFF", "TEST", {Chunk("odd ", three), Bytes{0x7F}, Chunk("last", {9, 9})}), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = ReadBytes<Node>(c.file);
    ASSERT_TRUE(tree->IsValid());
    const Node* last = tree->Find(FourCC("last"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetChunkPosition(), c.lastPosition);
    EXPECT_EQ(last->GetData()[1], 9);
    const BYTE* cursor = c.file.data();
    Node fromMemory(&cursor, c.file.data() + c.file.size(), nullptr);
    ASSERT_TRUE(fromMemory.IsValid());
    // The whole buffer has to be used up, including a pad that comes after the last chunk.
    EXPECT_EQ(cursor, c.file.data() + c.file.size());
    ASSERT_TRUE(fromMemory.Find(FourCC("last")));
    // Written in the standard form, which reads back with the same chunks.
    const Bytes written = WriteBytes(*tree);
    EXPECT_EQ(written.size() % 2, 0u);
    auto reread = ReadBytes<Node>(written, "reread.bin");
    ASSERT_TRUE(reread->IsValid());
    EXPECT_EQ(reread->Find(FourCC("last"))->GetData()[1], 9);
    // Writing the reread tree gives the same bytes again, so the standard form is stable and pads
    // do not pile up with repeated saving.
    EXPECT_EQ(WriteBytes(*reread), written);
  }
}

// A chunk of odd size built for writing (the suite's 16-bit samples always give even sizes, but a
// chunk taken without rounding can be odd) is written with its pad, counted in every ancestor.
TEST(DataRiffTest, AnOddChunkIsWrittenWithItsPadCountedInItsAncestors) {
  DataRiff root(DataRiff::kRiff, FourCC("TEST"), DataRiff::kNoChildren);
  auto* list = new DataRiff(DataRiff::kList, FourCC("INFO"), DataRiff::kNoChildren);
  auto* odd = new DataRiff(FourCC("odd "), 0, static_cast<const void*>(nullptr));
  // The false turns off rounding, so the chunk keeps its 3 bytes. The constructors that copy data
  // would have made it 4, and no pad would be needed.
  odd->TakeData({1, 2, 3}, false);
  ASSERT_EQ(list->AddChild(odd), 1);
  ASSERT_EQ(root.AddChild(list), 1);
  // Two bytes handed to the constructor are rounded up to 4, hence the two zeros in the expected
  // bytes.
  ASSERT_EQ(root.AddChild(new DataRiff(FourCC("last"), 2, "\x09\x09")), 1);
  const Bytes expected = Container("RIFF", "TEST", {Container("LIST", "INFO", {Padded(Chunk("odd ", {1, 2, 3}))}),
                                                    Chunk("last", {9, 9, 0, 0})});
  // The list holds 4 + 8 + 3 + 1 = 16, so the root counts 4 for its type, 24 for the list and 12
  // for "last", which is 40. Its own header makes 48 bytes in the file. Without the pad in the
  // count the root would declare one byte less than is written.
  EXPECT_EQ(root.GetSize() + 8, expected.size());
  EXPECT_EQ(WriteBytes(root), expected);
}

TYPED_TEST(ChunkTreeTest, LoadDataReadsAtTheRecordedPosition) {
  using Node = TypeParam;
  const Bytes file = Container("RIFF", "TEST", {Chunk("abcd", {1, 2, 3, 4})});
  const std::string path = torvi::test::Home() + "/load.bin";
  ASSERT_TRUE(torvi::test::WriteFile(path, file));
  // The handle stays open for the whole test, because LoadData is given it again after the tree is
  // built.
  auto handle = io::File::Open(path, io::OpenMode::Read);
  Node tree(handle.get(), nullptr);
  Node* leaf = tree.Find(FourCC("abcd"));
  EXPECT_EQ(leaf->LoadData(handle.get()), 0);  // already present
  // A null file is an error even though the data is already in memory.
  EXPECT_EQ(leaf->LoadData(nullptr), -1);
  // Built in memory and not read from a file, this leaf already has its data, so the call succeeds
  // as well.
  Node built(FourCC("abcd"), 4, "abcd");
  EXPECT_EQ(built.LoadData(handle.get()), 0);
}

// Malformed trees are invalid, never a crash, an endless loop or a huge allocation.
TYPED_TEST(ChunkTreeTest, MalformedFilesGiveInvalidTrees) {
  using Node = TypeParam;
  std::vector<Bytes> many;
  for (int i = 0; i < 65; ++i) many.push_back(Chunk("ICMT", {'x', 0, 0, 0}));
  Bytes truncated = Container("RIFF", "WSIG", {Chunk("sdsc", Bytes(128, 0)), Chunk("data", Bytes(64, 1))});
  // Cuts into the last chunk, which still declares 64 bytes but has 54 left.
  truncated.resize(truncated.size() - 10);
  // Declared sizes of 0xFFFFFFF0 in a file of 100 bytes, on the root and on a leaf.
  Bytes hugeRoot = ChunkWithSize("RIFF", 0xFFFFFFF0u, {'W', 'S', 'I', 'G'});
  // The root takes 12 bytes so far; a chunk header of 8 and 80 data bytes bring the file to 100.
  for (const BYTE b : Chunk("sdsc", Bytes(100 - hugeRoot.size() - 8, 5))) hugeRoot.push_back(b);
  // The leaf's data starts at 20, and 20 + 0xFFFFFFF0 wraps round to 4 in 32 bits. A bounds check
  // done in that width would accept this size, so the case guards the arithmetic too.
  Bytes hugeLeaf = Container("RIFF", "WSIG", {ChunkWithSize("data", 0xFFFFFFF0u, Bytes(80, 1))});
  ASSERT_EQ(hugeRoot.size(), 100u);
  ASSERT_EQ(hugeLeaf.size(), 100u);
  // The cases fall into groups: files too short for a header, sizes that reach past the container
  // or the file, containers with less than their type field or nothing after it, a leaf at the top
  // and too many children. The same bytes are read from a file and from memory, since both ways
  // must refuse them.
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
      {"root of size 0xFFFFFFF0 in 100 bytes", hugeRoot},
      {"leaf of size 0xFFFFFFF0 in 100 bytes", hugeLeaf},
      {"list of size 4 takes the next chunk",
       Container("RIFF", "WSIG", {ChunkWithSize("LIST", 4, {'I', 'N', 'F', 'O'}), Chunk("data", {1, 2, 3, 4})})},
      {"container without room for its type", Container("RIFF", "WSIG", {ChunkWithSize("LIST", 2, {'I', 'N'})})},
      {"65 children", Container("RIFF", "WSIG", {Container("LIST", "INFO", many)})},
      {"huge leaf size", Container("RIFF", "WSIG", {ChunkWithSize("data", 0x7FFFFFFFu, {1, 2})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = ReadBytes<Node>(c.bytes);
    EXPECT_FALSE(tree->IsValid());
    const BYTE* cursor = c.bytes.data();
    Node fromMemory(&cursor, c.bytes.data() + c.bytes.size(), nullptr);
    EXPECT_FALSE(fromMemory.IsValid());
  }
  // Exactly 64 children are fine.
  many.pop_back();
  // Dropping one child is the sole change from the refused case of 65, so that result comes from
  // the count and not from the chunks themselves.
  EXPECT_TRUE(ReadBytes<Node>(Container("RIFF", "WSIG", {Container("LIST", "INFO", many)}))->IsValid());
}

TYPED_TEST(ChunkTreeTest, ContainersNestAtMostTheDeepestLevel) {
  using Node = TypeParam;
  const Bytes leaf = Chunk("sdsc", Bytes(8, 1));
  // The first two depths sit on either side of the limit. The third is far beyond it and could
  // exhaust the stack of a reader that descended without checking the depth.
  struct Case {
    int depth;
    bool valid;
  } cases[] = {{Node::kMaxDepth, true}, {Node::kMaxDepth + 1, false}, {100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const Bytes bytes = torvi::test::NestedContainers("WSIG", c.depth, "nest", leaf);
    EXPECT_EQ(ReadBytes<Node>(bytes)->IsValid(), c.valid);
    const BYTE* cursor = bytes.data();
    Node fromMemory(&cursor, bytes.data() + bytes.size(), nullptr);
    EXPECT_EQ(fromMemory.IsValid(), c.valid);
    if (c.valid) {
      const Node* found = fromMemory.Find(MakeFourCC('s', 'd', 's', 'c'));
      ASSERT_NE(found, nullptr);
      // The leaf found at the bottom shows that the deepest allowed tree is read completely and
      // not cut off at some level.
      EXPECT_EQ(found->GetChildCount(), 0);
    }
  }
}

// The suite's own lookups, which the editor does not have.
TEST(DataRiffTest, FindLeafAndFindListTellDataFromContainers) {
  // Each name appears both as a leaf id and as a list type, and the data bytes tell the chunks
  // apart: 2 in the leaf "INFO", 3 in the outer leaf "data" and 4 in the one inside the list
  // "INFO".
  const Bytes bytes = Container("RIFF", "WAVE", {Container("LIST", "data", {Chunk("INFO", Bytes(4, 2))}),
                                                 Chunk("data", Bytes(4, 3)), Container("LIST", "INFO", {Chunk("data", Bytes(4, 4))})});
  const BYTE* cursor = bytes.data();
  DataRiff tree(&cursor, bytes.data() + bytes.size(), nullptr);
  ASSERT_TRUE(tree.IsValid());
  const DataRiff* data = tree.FindLeaf(MakeFourCC('d', 'a', 't', 'a'));
  ASSERT_NE(data, nullptr);
  // The value 3 means that the search passed over the list of type "data", which comes first in
  // the file.
  EXPECT_EQ(data->GetData()[0], 3);
  const DataRiff* info = tree.FindList(MakeFourCC('I', 'N', 'F', 'O'));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetListType(), MakeFourCC('I', 'N', 'F', 'O'));
  EXPECT_EQ(tree.FindList(MakeFourCC('W', 'A', 'V', 'E')), nullptr) << "a RIFF form is no list";
}

// A file either face writes is read by the other, and the editor's computed size of every
// container is the suite's.
TEST(ChunkTreeFacesTest, EachFaceReadsWhatTheOtherWroteWithTheSameSizes) {
  // The mix matters: an odd leaf with its pad and a nested list are where two ways of counting
  // could drift apart. The root's size here is 4 + 44 + 12 + 24 + 18 = 102.
  const Bytes file = Container("RIFF", "WSIG", {Chunk("sdsc", Bytes(36, 9)), Padded(Chunk("odd ", {1, 2, 3})),
                                                Container("LIST", "INFO", {Chunk("INAM", {'a', 'b', 0, 0})}),
                                                Chunk("data", Bytes(10, 4))});
  auto suite = ReadBytes<DataRiff>(file, "suite.bin");
  auto editor = ReadBytes<DataChunk>(file, "editor.bin");
  ASSERT_TRUE(suite->IsValid());
  ASSERT_TRUE(editor->IsValid());
  EXPECT_EQ(editor->GetSize(), suite->ComputeSize());
  // The suite's stored size came from the file, so this also ties both calculations to the size
  // declared there.
  EXPECT_EQ(editor->GetSize(), suite->GetSize());
  EXPECT_EQ(editor->Find(FourCC("INFO"))->GetSize(), suite->Find(FourCC("INFO"))->ComputeSize());

  // Changed on both sides alike, still the same bytes.
  suite->Find(FourCC("INAM"))->SetData(7, "patient");
  // The new text is longer than the 4 bytes read, so on both sides the sizes of the list and of
  // the root have to grow with it.
  editor->Find(FourCC("INAM"))->SetData(7, "patient");
  EXPECT_EQ(editor->GetSize(), suite->GetSize());
  const Bytes fromSuite = WriteBytes(*suite);
  EXPECT_EQ(WriteBytes(*editor), fromSuite);
  const BYTE* cursor = fromSuite.data();
  DataChunk reread(&cursor, fromSuite.data() + fromSuite.size(), nullptr);
  ASSERT_TRUE(reread.IsValid());
  // The size leaves out the root's own header of 8, so adding it must give the exact length of the
  // file.
  EXPECT_EQ(reread.GetSize() + 8, fromSuite.size());
}

}  // namespace
