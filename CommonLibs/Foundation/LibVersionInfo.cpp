/*
 * Passes version lookups on to a VersionBlock and keeps the last value read in one member, whose
 * text callers borrow.
 */
#include "LibVersionInfo.h"

#include "DebugAssert.h"
#include "Process.h"

namespace {

constexpr std::size_t kValueBufferBytes = 512;

}  // namespace

LibVersionInfo::LibVersionInfo() { Load(torvi::sys::ModulePath().c_str()); }

LibVersionInfo::LibVersionInfo(const char* path) { Load(path); }

LibVersionInfo::~LibVersionInfo() = default;

int LibVersionInfo::Load(const char* path) {
  // Pointers from an earlier GetValue are void from here on, even when the load then fails.
  value_.clear();
  ASSERT(path != nullptr);
  return block_.Load(path ? path : "") ? 1 : 0;
}

const char* LibVersionInfo::GetValue(const char* name) {
  ASSERT(IsValid());
  value_ = name ? block_.Value(name) : std::string();
  if (value_.size() > kValueBufferBytes - 1) value_.resize(kValueBufferBytes - 1);
  return value_.c_str();
}

std::string LibVersionInfo::GetProductVersion(int parts) {
  return torvi::sys::VersionBlock::CutVersion(IsValid() ? GetValue("ProductVersion") : "", parts);
}
