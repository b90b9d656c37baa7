// The chunk tree read from memory, then walked the ways the signal files use it.
#include <vector>

#include "DataRiff.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const BYTE* cursor = data;
  DataRiff tree(&cursor, data + size, nullptr);
  if (cursor < data || cursor > data + size) __builtin_trap();
  if (!tree.IsValid()) return 0;
  tree.Find(MakeFourCC('d', 'a', 't', 'a'));
  tree.FindLeaf(MakeFourCC('s', 'd', 's', 'c'));
  tree.FindList(MakeFourCC('I', 'N', 'F', 'O'));
  // What was read is written back within the size it computes for itself.
  std::vector<BYTE> out(static_cast<std::size_t>(tree.ComputeSize()) + 8);
  tree.WriteToMemory(out.data(), out.data() + out.size());
  delete tree.Clone();
  return 0;
}
