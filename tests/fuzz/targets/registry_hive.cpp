// Registry hives (REGEDIT4 text): parsed, looked up, written out and read again.
#include "FuzzSupport.h"
#include "RegistryKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  torvi::sys::RegistryKey root;
  if (!root.ParseHive(text)) return 0;
  root.FindPath(torvi::sys::SplitKeyPath("Software\\Torvi\\Kalimo"));
  const std::string formatted = root.FormatHive();
  torvi::sys::RegistryKey again;
  if (!again.ParseHive(formatted)) __builtin_trap();  // what it writes it reads
  return 0;
}
