#include "CKalimoMFCApp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "CDialog.h"
#include "CKalimoMFCDoc.h"
#include "CPropertySheet.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CScrollView.h"
#include "CSingleDocTemplate.h"
#include "CommandLine.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "LargeMemory.h"
#include "Registry.h"
#include "UiEventLoop.h"
#include "UserMessage.h"

// A weak reference: a test that links the framework without any program's engine (this object
// may be pulled in for a library function it happens to hold) still links, and gets no engine.
KalimoEngine* CreateEngine() __attribute__((weak));

namespace {

CKalimoMFCApp::AboutRunner gAbout;
CKalimoMFCApp::EngineFactory gEngineFactory = nullptr;

// The PDF beside the document: its extension replaced by ".pdf".
std::string PdfBeside(const std::string& document) {
  std::string pdf = document;
  const std::size_t dot = pdf.find_last_of('.');
  const std::size_t slash = pdf.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) pdf.erase(dot);
  return pdf + ".pdf";
}

// Why a PDF cannot be written there (the system's reason), or empty when it can.
std::string PdfProblem(const std::string& pdf) {
  const bool existed = ::access(pdf.c_str(), F_OK) == 0;
  std::FILE* file = std::fopen(pdf.c_str(), "ab");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  if (!existed) std::remove(pdf.c_str());
  return {};
}

// The PDF that "/p document output.pdf" names; empty without "/p" or a second path.
std::string NamedPdf(const std::vector<std::string>& arguments) {
  bool print = false;
  int paths = 0;
  std::string pdf;
  torvi::sys::ParseCommandLine(arguments, {"p", "pt"}, [&](const std::string& text, bool isSwitch, bool) {
    if (isSwitch) {
      print = print || text == "p" || text == "pt";
    } else if (++paths == 2) {
      pdf = text;
    }
  });
  return print ? pdf : std::string();
}

// While a print runs: message boxes say their text on standard error and take their default
// answer; a modal dialog or sheet closes as cancelled. What was there before comes back after.
class UnattendedPrint {
 public:
  UnattendedPrint()
      : presenter_(torvi::SetUserMessagePresenter(nullptr)),
        dialog_(CDialog::SetModalHook([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); })),
        sheet_(CPropertySheet::SetModalHook([](CPropertySheet& sheet) { sheet.PressButton(IDCANCEL); })) {}
  ~UnattendedPrint() {
    torvi::SetUserMessagePresenter(std::move(presenter_));
    CDialog::SetModalHook(std::move(dialog_));
    CPropertySheet::SetModalHook(std::move(sheet_));
  }
  UnattendedPrint(const UnattendedPrint&) = delete;
  UnattendedPrint& operator=(const UnattendedPrint&) = delete;

 private:
  torvi::UserMessagePresenter presenter_;
  CDialog::ModalHook dialog_;
  CPropertySheet::ModalHook sheet_;
};

}  // namespace

void CKalimoMFCApp::SetAboutBox(AboutRunner runner) { gAbout = std::move(runner); }

CKalimoMFCApp::CKalimoMFCApp(const char* appName, EngineFactory createEngine) : CWinApp(appName) {
  if (createEngine != nullptr) gEngineFactory = createEngine;
}

KalimoEngine* CKalimoMFCApp::MakeEngine() {
  if (KalimoEngine* engine = KalimoEngine::Get()) return engine;
  if (gEngineFactory != nullptr) return gEngineFactory();
  KalimoEngine* (*const programFactory)() = &CreateEngine;
  return programFactory != nullptr ? programFactory() : nullptr;
}

CKalimoMFCApp::~CKalimoMFCApp() = default;

void CKalimoMFCApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

BOOL CKalimoMFCApp::InitInstance() {
  // What start-up reads and writes back is saved together, once, when it ends.
  torvi::sys::Registry::DeferredWrites writeOnce;
  SetRegistryKey("Torvi");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CKalimoMFCDoc(); }, [] { return new CMainFrame(); },
      [] { return new CKalimoMFCView(); }));
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  pdfPath_ = NamedPdf(arguments_);
  CCommandLineInfo info;
  ParseCommandLine(info, arguments_);
  return ProcessShellCommand(info);
}

BOOL CKalimoMFCApp::ProcessShellCommand(CCommandLineInfo& info) {
  if (info.m_nShellCommand == CCommandLineInfo::FileNothing) {
    // "/p" without a document: nothing to print is a mistake in the command, not a success.
    usageError_ = true;
    return FALSE;
  }
  if (info.m_nShellCommand != CCommandLineInfo::FilePrint) return CWinApp::ProcessShellCommand(info);
  CSingleDocTemplate* docTemplate = GetDocTemplate();
  printFailed_ = true;
  // Printing runs without a user: what the engine would ask takes its answer for no one there,
  // and, display or not, no box or dialog waits for one: a message goes to standard error.
  KalimoEngine::SetUnattended(true);
  const UnattendedPrint unattended;
  CFrameWnd::SetFramesUnseen(true);
  keepRecentFiles_ = false;
  if (docTemplate != nullptr && docTemplate->OpenDocumentFile(info.m_strFileName.c_str(), FALSE) != nullptr) {
    const std::string pdf = pdfPath_.empty() ? PdfBeside(info.m_strFileName) : pdfPath_;
    CView* view = docTemplate->GetView();
    if (view != nullptr && view->PrintToPdf(pdf) > 0) {
      printedPdf_ = pdf;
      printFailed_ = false;
    } else if (const std::string problem = PdfProblem(pdf); !problem.empty()) {
      printFailure_ = "cannot write " + pdf + ": " + problem;
    }
  }
  KalimoEngine::SetUnattended(false);
  CFrameWnd::SetFramesUnseen(false);
  keepRecentFiles_ = true;
  // Printing from the command line ends the program.
  return FALSE;
}

bool CKalimoMFCApp::PrintRequested() {
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
    argumentsSet_ = true;
  }
  bool print = false;
  torvi::sys::ParseCommandLine(arguments_, {"p", "pt"}, [&](const std::string& text, bool isSwitch, bool) {
    print = print || (isSwitch && (text == "p" || text == "pt"));
  });
  return print;
}

int CKalimoMFCApp::RunProgram() {
  // Without a display the window would run where nobody sees it, and never end.
  const bool print = PrintRequested();
  if (UiEventLoop::DisplayMissing() && !print) {
    std::fprintf(stderr,
                 "%s: no display to show the window on (DISPLAY is not set or cannot be opened).\n"
                 "Run it in a graphical session, or print a document without one: %s /p <document> [out.pdf]\n",
                 m_pszAppName.c_str(), m_pszAppName.c_str());
    return 2;
  }
  if (print) {
    torvi::KeepFreedMemory();
    torvi::sys::Registry::ReadOnceForTheJob();
  }
  if (InitInstance()) return Run();
  const int code = ExitInstance();
  if (usageError_) {
    std::fprintf(stderr, "%s: no document to print\nUsage: %s /p <document> [out.pdf]\n", m_pszAppName.c_str(),
                 m_pszAppName.c_str());
    return 2;
  }
  if (printFailed_) {
    std::fprintf(stderr, "%s: the document could not be printed%s%s\n", m_pszAppName.c_str(),
                 printFailure_.empty() ? "" : ": ", printFailure_.c_str());
    return 1;
  }
  if (!printedPdf_.empty()) std::printf("%s\n", printedPdf_.c_str());
  return code;
}

BOOL CKalimoMFCApp::OnIdle(LONG count) {
  BOOL result = CWinApp::OnIdle(count);
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !engine->GetDocument()) return FALSE;
  for (CView* view : engine->GetDocument()->GetViews()) {
    if (auto* kalimoView = dynamic_cast<CKalimoMFCView*>(view)) result |= kalimoView->OnIdle();
  }
  return result;
}

BOOL CKalimoMFCApp::PreTranslateMessage(MSG* msg) {
  if (CWinApp::PreTranslateMessage(msg)) return TRUE;
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !engine->GetDocument()) return FALSE;
  return engine->PreTranslateMessage(msg) ? TRUE : FALSE;
}

BOOL CKalimoMFCApp::OnCommand(UINT id) {
  switch (id) {
    case torvi::engine::kCmdAbout: OnAppAbout(); return TRUE;
    case torvi::engine::kCmdFileOpen: OnFileOpen(); return TRUE;
    case torvi::engine::kCmdFileNew: OnFileNew(); return TRUE;
    default: break;
  }
  if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
    const std::size_t index = id - ID_FILE_MRU_FIRST;
    // A copy: opening the file reorders the list.
    if (index < GetRecentFiles().size()) OpenDocumentFile(std::string(GetRecentFiles()[index]).c_str());
    return TRUE;
  }
  return FALSE;
}

void CKalimoMFCApp::OnAppAbout() {
  if (gAbout) gAbout(view_);
}

void CKalimoMFCApp::OnFileOpen() {
  MakeEngine();
  KalimoEngine* engine = KalimoEngine::Get();
  LibPatientInfo patient;
  LibFilePath chosen;
  if (CKalimoMFCDoc::RunFileDialog(true, &patient, &chosen, engine->GetDocFilter()) == torvi::IDOK) {
    OpenDocumentFile(chosen.GetFullPath());
  }
}
