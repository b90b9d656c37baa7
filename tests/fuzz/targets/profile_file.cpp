// Profile (ini) files: parsed, looked up, changed and written out, then read again.
#include <string>

#include "FuzzSupport.h"
#include "IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  torvi::sys::IniFile file;
  file.Parse(text);
  std::string value;
  file.Get("Settings", "Counter", value);
  for (const std::string& key : file.Keys("Settings")) file.Get("Settings", key, value);
  file.Set("Settings", "Counter", "1");
  file.Remove("Settings", "Other");
  torvi::sys::IniFile again;
  again.Parse(file.Format());
  return 0;
}
