// Rhinomanometry documents: the experiment store, then both curves as the engine reads them (their
// counts, the "L%d" and "R%d" points) and the two references.
#include "DataCurve.h"
#include "DataExperiment.h"
#include "FuzzSupport.h"
#include "KalimoEngineRhinomanometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".kem");
  DataExperiment keys(path.c_str());
  const auto text = [&keys](const char* key, char* out, std::size_t outSize) {
    return keys.GetString(key, out, outSize) != 0;
  };
  for (const char* count : {"CNTLEFT", "CNTRIGHT"}) {
    int n = 0;
    if (!keys.GetInt(count, &n)) continue;
    DataCurve curve;
    KalimoEngineRhinomanometry::ReadCurve(n, count[3] == 'L' ? "L%d" : "R%d", text, &curve);
    float x = 0, y = 0;
    for (unsigned i = 0; i < curve.GetCount(); ++i) curve.GetPoint(i, &x, &y);
  }
  float reference = 0;
  keys.GetFloat("REFERENCE", &reference);
  keys.GetFloat("RADIUS", &reference);
  return 0;
}
