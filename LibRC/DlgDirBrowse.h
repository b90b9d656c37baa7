// The folder picker of the editor: a folder tree from the drive root with an editable path; the
// chosen folder, or an empty text when cancelled or when the path names no folder.
#pragma once

#include <string>

namespace chunkel {

class DlgDirBrowse {
 public:
  DlgDirBrowse();
  virtual ~DlgDirBrowse();

  const char* Browse(const char* title);

 private:
  std::string result_;
};

}  // namespace chunkel
