// One document of a session's index: where it is, which program made it, whose it is, and its
// file's status.
#pragma once

#include <string>

#include "FileStatus.h"

namespace roamix {

struct SessionFile {
  std::string path;          // full path of the document
  int program = -1;          // program table row whose extension it has
  std::string patientKey;    // key of its patient
  std::string patientText;   // the patient in bracket form
  torvi::io::FileStatus status;
};

}  // namespace roamix
