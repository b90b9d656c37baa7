// One batch of the editor: every file of a folder matching the source extension converted into
// the target folder, on a worker thread that owns its own copy of the job.
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"
#include "WindowMessage.h"

namespace torvi::sys {
class AutoResetEvent;
}

namespace chunkel {

// Posted by the worker to the main window: files converted so far, and 1 when the batch was
// cancelled; then the end of the worker.
constexpr UINT WM_BATCH_END = WM_USER + 5;
constexpr UINT WM_BATCH_PROGRESS = WM_USER + 6;
// The worker's exit codes: the batch ran, or it could not start.
constexpr DWORD kBatchDone = 0x0EFFACE1;
constexpr DWORD kBatchNoMemory = 0x0EFFACE2;
// The longest name suffix.
constexpr std::size_t kMaxSuffix = 7;

struct ConvertJob {
  HWND mainWindow = 0;
  std::string sourceFolder;
  std::string targetFolder;
  std::string sourceExtension;
  std::string targetExtension;
  int sourceFormat = 0;
  int targetFormat = 0;
  std::string suffix;
  int extraInfo = 0;
  int rate = 0;
};

// The editor's error box with `text`.
void ErrorBox(const std::string& text);
// True when `path` names an existing folder.
bool IsFolder(const std::string& path);
// "folder/name", with one separator.
std::string JoinPath(const std::string& folder, const std::string& name);
// The names of the folder's entries matching "*.<extension>" (case ignored), "." and ".." left
// out; false when the folder cannot be read.
bool ListMatches(const std::string& folder, const std::string& extension, std::vector<std::string>& names);
// "Cannot search files", the folder and the system's reason (the thread's last error) in an
// error box.
void ReportSearchFailure(const std::string& folder);
// The target of one source: the name with the suffix ("*" in it stands for the source's
// extension) and the target extension, in the target folder.
std::string TargetPathFor(const std::string& targetFolder, const std::string& sourceName, const std::string& suffix,
                          const std::string& targetExtension);

// The worker's body: lists the matching entries first, then converts that list, so targets
// written into the source folder are never taken as sources. Tests `cancel` after each file.
DWORD ConvertFolderThread(const ConvertJob& job, torvi::sys::AutoResetEvent& cancel);

}  // namespace chunkel
