// Experiment files: the whole store and the patient line alone.
#include "DataExperiment.h"
#include "FuzzSupport.h"

// Results are ignored, so a run fails only by crashing or hanging; the static readers open the
// path on their own, apart from the store built first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".kta");
  DataExperiment experiment(path.c_str());
  DataExperiment::IsExperimentFile(path.c_str());
  std::string subject;
  bool found = false;
  DataExperiment::ReadSubject(path.c_str(), &subject, &found);
  int number = 0;
  float value = 0;
  char text[64];
  // Asking for one key as integer, float and string puts arbitrary text through the numeric
  // conversions too.
  experiment.GetInt("SUBJECT", &number);
  experiment.GetFloat("SUBJECT", &value);
  experiment.GetString("SUBJECT", text, sizeof text);
  return 0;
}
