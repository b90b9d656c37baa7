// The editor's document: the current source (one open signal file, or a folder), the formats the
// form chose, the converter holding the open file's signal, its player, and the two conversions:
// the open file in the interface thread, or every matching file of a folder on one worker.
#pragma once

#include <memory>
#include <string>

#include "CDocument.h"
#include "ConvertJob.h"
#include "WinTypes.h"
#include "ThreadHandle.h"

namespace chunkel {

class MMaudio;
class RiffConvert;

// Set to ask the running batch to stop after the file it converts.
torvi::sys::AutoResetEvent& BatchCancelEvent();

class CChunkelDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CChunkelDoc, CDocument)

 public:
  CChunkelDoc();
  // Resets, and waits for a batch still running after asking it to stop.
  ~CChunkelDoc() override;

  BOOL OnNewDocument() override;
  // Opens the file in the current source format (asking the rate of raw and text sources).
  BOOL OnOpenDocument(const char* path) override;
  // The document stores nothing: saving never touches the opened file.
  BOOL OnSaveDocument(const char* path) override;

  // No path ever enters the recent-file list.
  void SetPathName(const std::string& path, BOOL addToRecent = FALSE) override;
  void Reset();
  // A file or folder as the source, with nothing open.
  void SetSource(const char* path);
  void SetSourceFormat(int format) { sourceFormat_ = format; }
  void SetTargetFormat(int format) { targetFormat_ = format; }
  void SetSourceExtension(const char* extension) { sourceExtension_ = extension ? extension : ""; }
  int GetSourceFormat() const { return sourceFormat_; }
  int GetTargetFormat() const { return targetFormat_; }
  // The main window the batch reports to.
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  BOOL HasSignal() const;
  RiffConvert* GetConverter() const { return converter_.get(); }
  // The entries of the source folder that match the source extension; 0 for a file. A folder
  // that cannot be listed gives 0 after "Cannot search files" with the reason.
  int CountFiles();
  // The last count failed because the folder could not be listed.
  bool SearchFailed() const { return searchFailed_; }
  // The status text of the conversion.
  const char* ConvertFile(const char* targetExtension, const char* suffix);
  // The number of files to process; 0 when nothing was started.
  int ConvertFolder(const char* targetExtension, const char* suffix);
  BOOL IsWorkerRunning() const { return worker_.IsRunning(); }
  DWORD GetWorkerExitCode() const { return worker_.GetExitCode(); }
  void WaitForWorker() { worker_.Join(); }
  // Asks a running batch to stop and waits for it, while the interface thread keeps answering
  // the boxes the worker raises meanwhile.
  void StopWorker();
  void Cancel();

  void Play();
  void StopPlayback();
  // TRUE while playing.
  BOOL UpdatePlayback();
  int GetDurationMs() const { return durationMs_; }
  int GetPositionMs() const { return positionMs_; }
  MMaudio* GetPlayer() const { return player_.get(); }

  void ShowInformation();
  int AskExtraInformation();
  const std::string& GetStatusText() const { return status_; }

 private:
  // The rate a raw or text source needs: asked once; false when the prompt was cancelled.
  bool AskRate(int& rate);
  bool NeedsRate() const { return sourceFormat_ >= 5 && sourceFormat_ <= 9; }
  // Stops and deletes the player, which plays a signal of the converter: before the converter
  // replaces its signal.
  void DropPlayer();

  std::unique_ptr<RiffConvert> converter_;
  std::unique_ptr<MMaudio> player_;
  torvi::sys::WorkerThread worker_;
  int sourceFormat_ = 0;
  int targetFormat_ = 0;
  std::string sourceExtension_;
  std::string status_;
  int durationMs_ = 0;
  int positionMs_ = 0;
  HWND mainWindow_ = 0;
  bool searchFailed_ = false;
};

}  // namespace chunkel
