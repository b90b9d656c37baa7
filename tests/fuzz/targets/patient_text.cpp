// The patient text: the bracket form, and the old comma form (content, a line end, the text).
#include <string>

#include "FuzzSupport.h"
#include "LibPatientInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // up to the first NUL, as stored
  LibPatientInfo patient;
  patient.FromString(text.c_str());
  patient.ToString();
  patient.MakeFilePrefix();
  patient.NormalizeKeys();
  // Read back what it wrote: the bracket text is the stored form.
  LibPatientInfo again;
  again.FromString(patient.ToString());
  const std::size_t split = text.find('\n');
  const std::string content = split == std::string::npos ? std::string() : text.substr(0, split);
  const std::string rest = split == std::string::npos ? text : text.substr(split + 1);
  LibPatientInfo old;
  old.FromOldString(content.c_str(), rest.c_str());
  old.ToString();
  return 0;
}
