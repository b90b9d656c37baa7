#include "SystemInfo.h"

#include <sys/utsname.h>

namespace torvi::sys {

std::string SystemVersionText() {
  struct utsname name {};
  if (::uname(&name) != 0) return "Unknown system";
  return std::string(name.sysname) + " " + name.release;
}

}  // namespace torvi::sys
