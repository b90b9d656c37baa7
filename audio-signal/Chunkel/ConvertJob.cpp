/*
 * Runs a batch conversion and supplies the path helpers it needs. ConvertFolderThread lists the
 * source names, derives a target for each with TargetPathFor and converts them one at a time. It
 * reports back by posting messages to the main window, and takes cancellation through an event.
 */
#include "ConvertJob.h"

#include <filesystem>
#include <system_error>

#include "FileLookup.h"
#include "LibErrorMsg.h"
#include "LibPath.h"
#include "MessageBus.h"
#include "RiffConvert.h"
#include "UserMessage.h"
#include "ThreadHandle.h"

namespace chunkel {

void ErrorBox(const std::string& text) { torvi::ShowUserMessage(text, "Error", torvi::MB_OK | torvi::MB_ICONHAND); }

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload makes a failed query return false instead of throwing.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

bool ListMatches(const std::string& folder, const std::string& extension, std::vector<std::string>& names) {
  // Cleared before the listing, so a failed search leaves an empty list and the caller's loop does
  // nothing.
  names.clear();
  std::vector<torvi::sys::FolderEntry> entries;
  if (!torvi::sys::ListFolder(folder, "*." + extension, entries)) return false;
  for (const auto& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    names.push_back(entry.name);
  }
  return true;
}

void ReportSearchFailure(const std::string& folder) {
  // The reason comes from the thread's last error, so call this straight after the failed search,
  // before another call can replace it.
  const LibErrorMsg reason(0u, false);
  ErrorBox(("Cannot search files\n" + folder + ": " + reason.GetText()).c_str());
}

std::string TargetPathFor(const std::string& targetFolder, const std::string& sourceName, const std::string& suffix,
                          const std::string& targetExtension) {
  LibPath source(sourceName.c_str());
  std::string name = source.GetName();
  if (!suffix.empty()) {
    std::string added = suffix;
    const auto star = added.find('*');
    if (star != std::string::npos) added = source.GetExt(false);
    name += added;
  }
  std::string file = name;
  if (!targetExtension.empty()) file += "." + targetExtension;
  return JoinPath(targetFolder, file);
}

DWORD ConvertFolderThread(const ConvertJob& job, torvi::sys::AutoResetEvent& cancel) {
  std::vector<std::string> names;
  // Neither failure returns early: the loop below has nothing to do and the end message is still
  // posted.
  if (!ListMatches(job.sourceFolder, job.sourceExtension, names)) {
    ReportSearchFailure(job.sourceFolder);
  } else if (names.empty()) {
    ErrorBox("Cannot find files");
  }
  int converted = 0;
  for (const std::string& name : names) {
    const std::string source = JoinPath(job.sourceFolder, name);
    const std::string target = TargetPathFor(job.targetFolder, name, job.suffix, job.targetExtension);
    // A new converter for each file keeps state from one conversion out of the next.
    RiffConvert converter;
    converter.SetSamplingRate(job.rate);
    converter.SetSaveExtraInfo(job.extraInfo);
    const int result = converter.Convert(source.c_str(), job.sourceFormat, target.c_str(), job.targetFormat);
    // Only successes are counted. A result that is neither done nor cancelled moves on to the next
    // file.
    if (result == RiffConvert::kDone) {
      ++converted;
      torvi::sys::MessageBus::PostMessage(job.mainWindow, WM_BATCH_PROGRESS, static_cast<WPARAM>(converted), 0);
    } else if (result == RiffConvert::kCancelled) {
      break;
    }
    // The event resets itself when the test succeeds, so one cancel request is consumed once. If
    // it arrives during a third successful conversion, the window gets (3, 0), then (3, 1), then
    // the end message.
    if (cancel.TryWait()) {
      torvi::sys::MessageBus::PostMessage(job.mainWindow, WM_BATCH_PROGRESS, static_cast<WPARAM>(converted), 1);
      break;
    }
  }
  torvi::sys::MessageBus::PostMessage(job.mainWindow, WM_BATCH_END, 0, 0);
  return kBatchDone;
}

}  // namespace chunkel
