/*
 * Loads a module's version block and hands out its string values. Every value passes through
 * GetValue, which keeps its text in value_, so a returned pointer lasts only until the next
 * GetValue, Open or named getter; those getters return copies of their own.
 */
#include "SystemAppVersion.h"

#include "ApplicationProfile.h"
#include "DebugAssert.h"

namespace chunkel {
namespace {

// The about box's and splash window's fields.
constexpr std::size_t kValueCharacters = 63;

}  // namespace

SystemAppVersion::SystemAppVersion() { Open((torvi::sys::ApplicationProfile::ApplicationName() + ".exe").c_str()); }

SystemAppVersion::SystemAppVersion(const char* file) { Open(file); }

SystemAppVersion::~SystemAppVersion() = default;

void SystemAppVersion::Open(const char* file) {
  ASSERT(file != nullptr);
  value_.clear();
  block_.Load(file ? file : "");
}

const char* SystemAppVersion::GetValue(const char* name) {
  ASSERT(name != nullptr);
  value_ = name ? block_.Value(name) : std::string();
  if (value_.size() > kValueCharacters) value_.resize(kValueCharacters);
  return value_.c_str();
}

// The 63-character limit of GetValue applies before the parts are cut.
std::string SystemAppVersion::GetProductVersion(int depth) {
  return torvi::sys::VersionBlock::CutVersion(GetValue("ProductVersion"), depth);
}

std::string SystemAppVersion::GetCompanyName() { return GetValue("CompanyName"); }

std::string SystemAppVersion::GetLegalCopyright() { return GetValue("LegalCopyright"); }

}  // namespace chunkel
