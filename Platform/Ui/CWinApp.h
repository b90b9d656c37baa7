// The application of the single-document framework: the one per program. It runs the event loop
// with idle passes, hands every inter-program message to PreTranslateMessage first, keeps the
// program's profile and recent files, and processes the command line (no argument: a new
// document; a path: open it; "/p" and a path: print it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CFrameWnd.h"
#include "CWnd.h"
#include "Object.h"
#include "WindowMessage.h"

class CDocument;
class CSingleDocTemplate;

class CCommandLineInfo {
 public:
  enum ShellCommand { FileNew, FileOpen, FilePrint, FileNothing };
  ShellCommand m_nShellCommand = FileNew;
  std::string m_strFileName;
};

class CWinApp : public CObject {
  DECLARE_RUNTIME_CLASS(CWinApp, CObject)

 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  // The program's application, or null.
  static CWinApp* GetApp();

  virtual BOOL InitInstance();
  // The program's exit code: by default the code PostQuitMessage gave.
  virtual int ExitInstance();
  // One idle pass; count starts at 0 after each burst of messages. TRUE asks for another pass.
  virtual BOOL OnIdle(LONG count);
  // Sees every message first; TRUE when it consumed it.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The event loop with its idle passes, once InitInstance answered TRUE, until PostQuitMessage
  // or the main window's end; answers ExitInstance. Idle passes run when the loop has nothing
  // left to do; while a pass asks for more, the next one follows after a short timer (no events
  // needed, no busy loop); a pass that asks for nothing lets the program sleep.
  int Run();
  // Idle passes with counts 0, 1, ... until OnIdle answers FALSE (at most `limit` passes).
  int RunIdlePasses(int limit = 1000);
  // The idle passes Run has made so far.
  long GetLoopIdlePasses() const { return loopIdlePasses_; }
  // The code of the last PostQuitMessage (0 when none).
  int GetQuitCode() const;

  // Profile "<key>/<program>" and recent files.
  void SetRegistryKey(const char* key);
  void LoadStdProfileSettings(UINT recentCount = 4);
  void AddToRecentFileList(const std::string& path);
  const std::vector<std::string>& GetRecentFiles() const { return recent_; }

  void AddDocTemplate(CSingleDocTemplate* docTemplate);
  CSingleDocTemplate* GetDocTemplate() const { return template_.get(); }
  // The switch words are "p" (print) and "pt"; the arguments exclude the program's name.
  void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& arguments);
  virtual BOOL ProcessShellCommand(CCommandLineInfo& info);
  void OnFileNew();
  CDocument* OpenDocumentFile(const char* path);
  // The command line the program was started with (the program's name first).
  static std::vector<std::string> CommandLineArguments();

  std::string m_pszAppName;
  CFrameWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

 private:
  std::unique_ptr<CSingleDocTemplate> template_;
  std::vector<std::string> recent_;
  UINT recentCount_ = 0;

 protected:
  // False while a document is handled without a user (printing from the command line): what
  // no one opened is no recent file.
  bool keepRecentFiles_ = true;

 private:
  bool inIdle_ = false;
  void OnLoopIdle();
  struct IdleTimer;
  std::unique_ptr<IdleTimer> idleTimer_;
  LONG loopIdleCount_ = 0;
  long loopIdlePasses_ = 0;
  bool idleTimerFired_ = false;
};

// Ends the program's event loop with that exit code, from any thread; before the loop runs, Run
// returns at once.
void PostQuitMessage(int exitCode);
