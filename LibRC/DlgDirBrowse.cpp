/*
 * Runs the folder picker and keeps its answer only when that names an existing directory.
 */
#include "DlgDirBrowse.h"

#include <filesystem>
#include <system_error>

#include "DialogControlExtras.h"
#include "SuiteFolders.h"

namespace chunkel {

DlgDirBrowse::DlgDirBrowse() = default;

DlgDirBrowse::~DlgDirBrowse() = default;

const char* DlgDirBrowse::Browse(const char* title) {
  result_.clear();
  std::string folder;
  if (torvi::ui::BrowseForFolder(nullptr, title != nullptr ? title : "", folder, torvi::sys::DriveRoot())) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) result_ = folder;
  }
  // Points into result_, so the text holds until the next Browse or destruction.
  return result_.c_str();
}

}  // namespace chunkel
