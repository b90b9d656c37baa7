// What the programs tell about the system they run on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace torvi::sys {

// The running system's kernel name and release ("Linux 6.1.0-18-amd64").
std::string SystemVersionText();

// The machine's total physical memory in bytes; 0 when it cannot be read.
std::uint64_t PhysicalMemoryBytes();

// The space free for an ordinary user on the file system holding folder, in bytes; nothing when
// it cannot be read.
std::optional<std::uint64_t> FreeDiskBytes(const std::string& folder);

// Replaces the free-space query (tests make it fail); an empty one restores the system's.
using FreeDiskQuery = std::function<std::optional<std::uint64_t>(const std::string&)>;
FreeDiskQuery SetFreeDiskQuery(FreeDiskQuery query);

}  // namespace torvi::sys
