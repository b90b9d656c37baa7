#include "CChunkelDoc.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "DlgDirBrowse.h"
#include "DlgInfo.h"
#include "DlgPrompt.h"
#include "LibPath.h"
#include "MMaudio.h"
#include "RiffConvert.h"
#include "UserMessage.h"

namespace chunkel {

namespace {

constexpr std::size_t kRateBuffer = 32;
// A target path is never cut into another file's name.
constexpr std::size_t kPathBuffer = 4096;

// A rate that is not a positive whole number reaches the converter as 0, which refuses it.
int RateOf(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || value <= 0 || value > 1000000) return 0;
  return static_cast<int>(value);
}

}  // namespace

torvi::sys::AutoResetEvent& BatchCancelEvent() {
  static torvi::sys::AutoResetEvent event;
  return event;
}

CChunkelDoc::CChunkelDoc() = default;

CChunkelDoc::~CChunkelDoc() {
  Reset();
  StopWorker();
}

void CChunkelDoc::StopWorker() {
  if (worker_.IsRunning()) BatchCancelEvent().Set();
  QCoreApplication* app = QCoreApplication::instance();
  const bool interfaceThread = app != nullptr && QThread::currentThread() == app->thread();
  // A box the worker raises is shown by this thread's events: a plain join would wait for an
  // answer that never comes.
  while (worker_.IsRunning()) {
    if (interfaceThread) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  worker_.Join();
}

void CChunkelDoc::SetPathName(const std::string& path, BOOL) { CDocument::SetPathName(path, FALSE); }

BOOL CChunkelDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  ClearPathName();
  Reset();
  return TRUE;
}

BOOL CChunkelDoc::OnOpenDocument(const char* path) {
  Reset();
  auto converter = std::make_unique<RiffConvert>();
  if (NeedsRate()) {
    int rate = 0;
    if (!AskRate(rate)) return FALSE;
    converter->SetSamplingRate(rate);
  }
  if (converter->Read(path, sourceFormat_) != RiffConvert::kDone) return FALSE;
  converter_ = std::move(converter);
  // The document reads nothing itself, and the file never enters the recent-file list.
  SetPathName(path, FALSE);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CChunkelDoc::OnSaveDocument(const char*) { return FALSE; }

void CChunkelDoc::Reset() {
  DropPlayer();
  converter_.reset();
  SetTitle("");
}

void CChunkelDoc::DropPlayer() {
  StopPlayback();
  player_.reset();
  durationMs_ = 0;
  positionMs_ = 0;
}

void CChunkelDoc::SetSource(const char* path) {
  Reset();
  SetPathName(path ? path : "", FALSE);
  SetTitle(path ? path : "");
}

BOOL CChunkelDoc::HasSignal() const { return converter_ != nullptr && converter_->GetSignal() != nullptr; }

int CChunkelDoc::CountFiles() {
  searchFailed_ = false;
  const std::string folder = GetPathName();
  // A file's path is no folder to search: it matches nothing, without a word.
  if (!IsFolder(folder)) return 0;
  std::vector<std::string> names;
  if (!ListMatches(folder, sourceExtension_, names)) {
    searchFailed_ = true;
    ReportSearchFailure(folder);
    return 0;
  }
  return static_cast<int>(names.size());
}

bool CChunkelDoc::AskRate(int& rate) {
  char buffer[kRateBuffer] = {};
  DlgPrompt prompt("Sampling Rate:", buffer, sizeof buffer);
  if (prompt.DoModal() != IDOK) return false;
  rate = RateOf(buffer);
  return true;
}

const char* CChunkelDoc::ConvertFile(const char* targetExtension, const char* suffix) {
  const std::string source = GetPathName();
  status_ = source;
  // After a change of source the file is no longer open: it is opened again in the current
  // source format, and a failed open ends here with the reader's own message.
  if (converter_ == nullptr) {
    if (!OnOpenDocument(source.c_str())) {
      SetPathName(source, FALSE);
      return status_.c_str();
    }
  }
  converter_->SetSaveExtraInfo(AskExtraInformation());
  LibPath path(source.c_str());
  const std::string sourceExt = path.GetExt(false);
  path.SetExt(targetExtension ? targetExtension : "");
  std::string added = suffix ? suffix : "";
  if (!added.empty()) {
    if (added.find('*') != std::string::npos) added = sourceExt;
    path.SetName((path.GetName() + added).c_str());
  }
  std::vector<char> buffer(kPathBuffer, '\0');
  const std::string proposal = path.GetFullPath();
  std::strncpy(buffer.data(), proposal.c_str(), buffer.size() - 1);
  DlgPrompt prompt("Path and name of converted file:", buffer.data(), buffer.size());
  if (prompt.DoModal() != IDOK) return status_.c_str();
  const std::string target = buffer.data();
  // The conversion reads the file again into a new signal: the player of the old one goes first.
  DropPlayer();
  if (converter_->Convert(source.c_str(), sourceFormat_, target.c_str(), targetFormat_) == RiffConvert::kDone) {
    // A two-channel source writes one file a channel: the status names what was written.
    std::string written;
    for (const std::string& file : converter_->GetWrittenPaths()) written += (written.empty() ? "" : ", ") + file;
    status_ = source + " => " + written + " OK";
  } else {
    status_ = "Cannot write " + target;
    ErrorBox(status_);
  }
  return status_.c_str();
}

int CChunkelDoc::ConvertFolder(const char* targetExtension, const char* suffix) {
  // The worker's job is never rewritten while it runs.
  if (worker_.IsRunning()) return 0;
  searchFailed_ = false;
  const std::string source = GetPathName();
  status_ = source;
  const int choice = AskExtraInformation();
  int rate = 0;
  if (NeedsRate() && !AskRate(rate)) return 0;
  std::string target;
  {
    DlgDirBrowse browse;
    target = browse.Browse("Select Target Directory");
  }
  if (target.empty()) {
    const int answer = torvi::ShowUserMessage("Do you want to continue with the same directory for source and target ?",
                                              "Chunkel", torvi::MB_YESNO | torvi::MB_ICONQUESTION);
    if (answer != torvi::IDYES) return 0;
    target = source;
  } else if (!IsFolder(target)) {
    ErrorBox("Folder non valid");
    target = source;
  }
  const int count = CountFiles();
  if (count == 0) return 0;
  ConvertJob job;
  job.mainWindow = mainWindow_;
  job.sourceFolder = source;
  job.targetFolder = target;
  job.sourceExtension = sourceExtension_;
  job.targetExtension = targetExtension ? targetExtension : "";
  job.sourceFormat = sourceFormat_;
  job.targetFormat = targetFormat_;
  job.suffix = suffix ? suffix : "";
  if (job.suffix.size() > kMaxSuffix) job.suffix.resize(kMaxSuffix);
  job.extraInfo = choice;
  job.rate = rate;
  // A Cancel given while no batch ran does not stop this one.
  BatchCancelEvent().Reset();
  if (!worker_.Start([job] { return ConvertFolderThread(job, BatchCancelEvent()); })) return 0;
  return count;
}

void CChunkelDoc::Cancel() { BatchCancelEvent().Set(); }

void CChunkelDoc::Play() {
  // A conversion leaves the samples in the source file: they are read for playing.
  if (player_ == nullptr && converter_ != nullptr && converter_->GetSignal() != nullptr &&
      converter_->GetSignal()->GetSamples() == nullptr && converter_->Read(GetPathName().c_str(), sourceFormat_) != RiffConvert::kDone) {
    return;
  }
  if (player_ == nullptr && converter_ != nullptr && converter_->GetSignal() != nullptr) {
    player_ = std::make_unique<MMaudio>(converter_->GetSignal());
    durationMs_ = static_cast<int>(converter_->GetSignal()->GetDurationMs());
  }
  if (player_ == nullptr) return;
  if (player_->IsPlaying()) {
    player_->Stop();
  } else if (player_->Open()) {
    player_->Play(0.0f, -1.0f, 1);
  }
}

void CChunkelDoc::StopPlayback() {
  if (player_ != nullptr) player_->Stop();
}

BOOL CChunkelDoc::UpdatePlayback() {
  if (player_ == nullptr || !player_->IsPlaying()) return FALSE;
  int sample = 0;
  player_->GetPosition(&sample, nullptr);
  if (sample == -1) {
    player_->Stop();
    positionMs_ = static_cast<int>(player_->GetDurationMs());
  } else {
    positionMs_ = static_cast<int>(player_->SampleToMs(sample));
  }
  return TRUE;
}

void CChunkelDoc::ShowInformation() {
  if (!HasSignal()) return;
  DlgSignalInfo dialog(converter_->GetSignal());
  dialog.DoModal();
}

int CChunkelDoc::AskExtraInformation() {
  if (targetFormat_ != RiffConvert::kWaveFile) return 0;
  return torvi::ShowUserMessage("Do you want to save extra informations in wave files ?", "Chunkel",
                                torvi::MB_YESNO | torvi::MB_ICONQUESTION) == torvi::IDYES
             ? 1
             : 0;
}

}  // namespace chunkel
