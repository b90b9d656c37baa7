/*
 * Points the machine hive's applications folder at a directory under the test home that this code
 * puts nothing in.
 */
#include <filesystem>

#include "Registry.h"
#include "TestHome.h"

namespace torvi::test {

bool RegisterEmptyApplicationsFolder() {
  const std::string folder = Home() + "/no-programs/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A folder that already exists leaves ec clear, so repeated calls work; a real error skips the
  // registry write.
  return !ec && torvi::sys::Registry::Set(torvi::sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"},
                                          "PathApplications", torvi::sys::RegistryValue::String(folder));
}

}  // namespace torvi::test
