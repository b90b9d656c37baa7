// Where the inter-program objects live in the runtime folder: one private subfolder per kind
// (window sockets, mutex locks, mapping entries), and file names made from the programs' object
// names so that no name can reach outside its folder.
#pragma once

#include <string>

namespace torvi::sys {

// The subfolder of the runtime folder (created private to the user); empty when it cannot be.
std::string RuntimeSubfolder(const std::string& name);

// A file name standing for an object name ("KALIMORECORDMAP"): letters, digits, '_' and '-'
// stay, every other byte becomes "%XX", so "../x" or "a/b" stay inside the folder. Empty when
// the name is empty or too long for a file name.
std::string ObjectFileName(const std::string& objectName);

// The path, without suffix, of the lock files and entry of a named object of one kind
// ("mutex", "map"); empty (with a trace) when the name or the runtime folder is unusable.
std::string NamedObjectBase(const std::string& kind, const std::string& objectName);

}  // namespace torvi::sys
