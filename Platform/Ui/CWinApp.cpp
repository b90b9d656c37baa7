#include "CWinApp.h"

#include <filesystem>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>

#include "ApplicationProfile.h"
#include "CDocument.h"
#include "CView.h"
#include "CMenu.h"
#include "CSingleDocTemplate.h"
#include "CommandLine.h"
#include "MessageBus.h"
#include "Process.h"

namespace {

CWinApp* gApp = nullptr;
std::atomic<bool> gQuitPosted{false};
std::atomic<int> gQuitCode{0};

// While an idle pass asks for more, the loop wakes after this long to run the next one: a
// delayed action is late by at most this, and a waiting program stays far from a busy loop.
constexpr int kIdleRetryMs = 10;

// A recent file as one name only: absolute, without "." and "..", links resolved.
std::string RecentPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : canonical.string();
}

}  // namespace

CWinApp* CWinApp::GetApp() { return gApp; }

void PostQuitMessage(int exitCode) {
  gQuitCode = exitCode;
  gQuitPosted = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(exitCode);
}

struct CWinApp::IdleTimer {
  QTimer timer;
};

CWinApp::CWinApp(const char* appName) {
  gApp = this;
  gQuitPosted = false;
  gQuitCode = 0;
  m_pszAppName = appName ? appName : torvi::sys::ApplicationName();
  torvi::sys::MessageBus::SetMessageFilter([this](MSG& msg) { return PreTranslateMessage(&msg); });
}

CWinApp::~CWinApp() {
  torvi::sys::MessageBus::SetMessageFilter(nullptr);
  // The template deletes the document, view and frame in the order the framework needs.
  template_.reset();
  if (gApp == this) gApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return GetQuitCode(); }

int CWinApp::GetQuitCode() const { return gQuitPosted ? gQuitCode.load() : 0; }

BOOL CWinApp::OnIdle(LONG count) {
  // The toolbar's buttons follow the commands' states and the lock indicators the keyboard, as
  // the class library's first pass does.
  if (count == 0 && m_pMainWnd != nullptr) {
    m_pMainWnd->UpdateToolBarStates();
    m_pMainWnd->UpdateIndicators();
  }
  return count < 1 ? TRUE : FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

int CWinApp::RunIdlePasses(int limit) {
  if (inIdle_) return 0;
  inIdle_ = true;
  int passes = 0;
  for (LONG count = 0; passes < limit; ++count) {
    ++passes;
    if (!OnIdle(count)) break;
    // Messages that arrived meanwhile go first: idle time ends with them.
    if (torvi::sys::MessageBus::HasPendingMessages()) break;
  }
  inIdle_ = false;
  return passes;
}

void CWinApp::OnLoopIdle() {
  if (inIdle_) return;
  // Anything but the idle timer's own wake-up starts idle time anew.
  if (!idleTimerFired_) loopIdleCount_ = 0;
  idleTimerFired_ = false;
  if (torvi::sys::MessageBus::HasPendingMessages()) return;
  inIdle_ = true;
  ++loopIdlePasses_;
  const BOOL more = OnIdle(loopIdleCount_++);
  inIdle_ = false;
  if (more && !idleTimer_->timer.isActive()) idleTimer_->timer.start();
}

int CWinApp::Run() {
  InstallPopupMenus();
  if (!gQuitPosted) {
    idleTimer_ = std::make_unique<IdleTimer>();
    idleTimer_->timer.setSingleShot(true);
    idleTimer_->timer.setInterval(kIdleRetryMs);
    QObject::connect(&idleTimer_->timer, &QTimer::timeout, [this] { idleTimerFired_ = true; });
    QMetaObject::Connection blocking;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
      blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { OnLoopIdle(); });
    }
    const int code = QCoreApplication::exec();
    QObject::disconnect(blocking);
    idleTimer_.reset();
    // The loop also ends without PostQuitMessage (the last window closed): its code stands.
    if (!gQuitPosted) {
      gQuitCode = code;
      gQuitPosted = true;
    }
  }
  return ExitInstance();
}

void CWinApp::SetRegistryKey(const char* key) {
  torvi::sys::ApplicationProfile::SetRegistryKey(key ? key : "");
  torvi::sys::ApplicationProfile::SetApplicationName(m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(UINT recentCount) {
  recentCount_ = recentCount;
  recent_.clear();
  for (const std::string& file : torvi::sys::ApplicationProfile::ReadRecentFiles(static_cast<int>(recentCount))) {
    if (file.empty()) continue;
    const std::string name = RecentPath(file);
    if (std::find(recent_.begin(), recent_.end(), name) == recent_.end()) recent_.push_back(name);
  }
}

void CWinApp::AddToRecentFileList(const std::string& path) {
  if (recentCount_ == 0 || path.empty() || !keepRecentFiles_) return;
  const std::string name = RecentPath(path);
  std::erase(recent_, name);
  recent_.insert(recent_.begin(), name);
  if (recent_.size() > recentCount_) recent_.resize(recentCount_);
  torvi::sys::ApplicationProfile::WriteRecentFiles(recent_);
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) { template_.reset(docTemplate); }

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& arguments) {
  bool print = false;
  torvi::sys::ParseCommandLine(arguments, {"p", "pt"}, [&](const std::string& text, bool isSwitch, bool) {
    if (isSwitch) {
      if (text == "p" || text == "pt") print = true;
      return;
    }
    if (info.m_strFileName.empty()) info.m_strFileName = text;
  });
  if (info.m_strFileName.empty()) {
    info.m_nShellCommand = print ? CCommandLineInfo::FileNothing : CCommandLineInfo::FileNew;
  } else {
    info.m_nShellCommand = print ? CCommandLineInfo::FilePrint : CCommandLineInfo::FileOpen;
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      // A document that cannot be opened leaves the program with an empty one.
      if (!OpenDocumentFile(info.m_strFileName.c_str()) && !m_pMainWnd) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FilePrint: {
      if (!template_ || !template_->OpenDocumentFile(info.m_strFileName.c_str(), FALSE)) return FALSE;
      std::string pdf = info.m_strFileName;
      const std::size_t dot = pdf.find_last_of('.');
      const std::size_t slash = pdf.find_last_of("/\\");
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) pdf.erase(dot);
      if (CView* view = template_->GetView()) view->PrintToPdf(pdf + ".pdf");
      // Printing from the command line ends the program.
      return FALSE;
    }
    case CCommandLineInfo::FileNothing:
      return FALSE;
  }
  return FALSE;
}

void CWinApp::OnFileNew() {
  if (template_) template_->OpenDocumentFile(nullptr, TRUE);
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  return template_ ? template_->OpenDocumentFile(path, TRUE) : nullptr;
}

std::vector<std::string> CWinApp::CommandLineArguments() {
  std::vector<std::string> arguments;
  if (!QCoreApplication::instance()) return arguments;
  for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toLocal8Bit().toStdString());
  return arguments;
}
