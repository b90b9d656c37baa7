// Another program's resources as the manager and the browser read them: the bytes as the
// resource section itself, then as the program's file (whose section table is read first).
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "LibProgramResources.h"
#include "ResourceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torvi::sys::ResourceTable table;
  LibProgramResources resources;
  if (table.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) resources.ReadTable(table);
  resources.Read(torvi::fuzz::WriteInputFile(data, size));
  return 0;
}
