// Reads one section of an ELF executable by name, without running it, by parsing the file's
// section table: how a program's resources (".torvi_rsrc") are read from its own file and from
// another program's file.
#pragma once

#include <string>

namespace torvi::sys {

// False when the file is no readable little-endian ELF file or has no such section with
// contents; every size and offset is checked against the file before it is read.
bool ReadElfSection(const std::string& path, const std::string& sectionName, std::string& contents);

}  // namespace torvi::sys
