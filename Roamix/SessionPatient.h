// One patient of a session's index, with the key its documents are grouped under.
#pragma once

#include <string>

namespace roamix {

struct SessionPatient {
  std::string name;       // lower case but its first character ("Anonymous" without a name)
  std::string firstName;  // the same form, or empty
  std::string key;        // the name, or the name, one blank and the first name
};

}  // namespace roamix
