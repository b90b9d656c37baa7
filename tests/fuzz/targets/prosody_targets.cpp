// The melody targets of a prosody document: the document file, then its "TARGETS" count and
// "targ%d" texts as the prosody engine reads them.
#include "DataCurve.h"
#include "DataExperiment.h"
#include "FuzzSupport.h"
#include "ProsodySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".kod");
  DataExperiment document(path.c_str());
  int count = 0;
  document.GetInt("TARGETS", &count);
  DataCurve targets;
  char text[512];
  prosody::ReadStoredTargets(count, 5000, [&](const char* key, std::string* out) {
    if (!document.GetString(key, text, sizeof text)) return false;
    *out = text;
    return true;
  }, &targets);
  return 0;
}
