// The main frame window of the single-document framework: the view in its middle, a menu bar
// drawn from a menu tree, a toolbar of command buttons, a status bar of text panes, the frame's
// key table, and the size limits the program asks for. Every command (menu item, toolbar button,
// key) goes through OnCmdMsg; OnUpdateCmdUI decides the states shown.
#pragma once

class QImage;
class QLabel;

#include <memory>
#include <string>
#include <vector>

#include "CPoint.h"
#include "CRect.h"
#include "Object.h"
#include "WinTypes.h"
#include "WindowMessage.h"

class CCmdUI;
class CMenu;
class CWnd;
class QWidget;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_STRETCH = 0x0800;
// Status-bar panes that show "CAP", "NUM" or "SCRL" while that lock is on.
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;

// The framework's own commands.
constexpr UINT ID_FILE_MRU_FIRST = 57616;
constexpr UINT ID_FILE_MRU_LAST = 57631;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Modifier bits of a key table entry.
constexpr UINT FSHIFT = 0x04;
constexpr UINT FCONTROL = 0x08;
constexpr UINT FALT = 0x10;

struct ACCEL {
  UINT fVirt;  // FSHIFT, FCONTROL, FALT
  UINT key;    // virtual key
  UINT cmd;
};

// A key pressed in one of the program's windows, as a virtual key, and where it was typed.
// Keypad keys arrive as keypad keys only while Num Lock is on, as the keyboard reports them.
struct KeyPress {
  UINT key = 0;
  UINT modifiers = 0;  // FSHIFT, FCONTROL, FALT
  BOOL mainWindowActive = FALSE;
  BOOL mainWindowEnabled = FALSE;
  BOOL focusInDialogOrText = FALSE;
};

struct MINMAXINFO {
  CPoint ptMaxSize;
  CPoint ptMaxPosition;
  CPoint ptMinTrackSize;
  CPoint ptMaxTrackSize;
};

class CFrameWnd : public CObject {
  DECLARE_RUNTIME_CLASS(CFrameWnd, CObject)

 public:
  CFrameWnd();
  ~CFrameWnd() override;
  CFrameWnd(const CFrameWnd&) = delete;
  CFrameWnd& operator=(const CFrameWnd&) = delete;

  // Makes the window (hidden) and runs OnCreate; FALSE when OnCreate answers -1.
  BOOL LoadFrame(const char* title);
  BOOL DestroyWindow();
  BOOL HasWindow() const;
  // The view fills the middle of the frame; null takes it out again.
  void SetActiveView(CWnd* view);
  CWnd* GetActiveView() const { return view_; }

  BOOL ShowWindow(int command);
  BOOL MoveWindow(const CRect& rect, BOOL repaint = TRUE);
  void GetWindowRect(CRect* rect) const;
  BOOL IsZoomed() const;
  BOOL IsWindowVisible() const;
  void SetWindowText(const char* title);
  std::string GetWindowText() const;
  // Applies the size limits of OnGetMinMaxInfo and lays the bars and view out again.
  void RecalcLayout();
  // The menu bar shows the tree (not owned; it must outlive the frame or be replaced first);
  // null or RemoveMenuBar leaves the frame without a menu bar.
  void SetMenu(CMenu* menu);
  CMenu* GetMenu() const { return menu_; }
  // Frames loaded while this is set are never shown (a print from the command line): they get no
  // icon, and their menu is kept for the commands it lists without the menu bar's widgets (a menu
  // bar costs its style's icons, every image plugin loaded to read them).
  static void SetFramesUnseen(bool unseen);
  bool IsUnseen() const { return unseen_; }  // this frame was loaded so
  void RemoveMenuBar();
  BOOL HasMenuBar() const;
  // The frame's own key table, translated before the program's.
  void SetAccelerators(std::vector<ACCEL> table) { accelerators_ = std::move(table); }
  // The whole window as a PNG file.
  BOOL SaveWindowImage(const std::string& pngPath) const;
  QWidget* Widget() const;

  // The frame's suite handle, given when the window is made: other programs post to it, and it
  // receives the suite's broadcasts. 0 without a window.
  HWND GetSafeHwnd() const;
  // Timers send WM_TIMER (wParam the id) to the frame; SetTimer answers the id used.
  UINT SetTimer(UINT id, UINT elapse);
  BOOL KillTimer(UINT id);
  // What the frame receives through the message bus (posts, broadcasts, its timers), after the
  // application's filter. The base hands WM_TIMER to OnTimer; answers 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT id);

  // Status bar: one pane per indicator; widths in pixels. The lock indicators follow the
  // keyboard at every UpdateIndicators (the idle pass does it).
  BOOL CreateStatusBar(const UINT* indicators, int count);
  void UpdateIndicators();
  BOOL HasStatusBar() const;
  BOOL SetPaneInfo(int index, UINT id, UINT style, int width);
  BOOL SetPaneText(int index, const char* text);
  std::string GetPaneText(int index) const;
  int GetPaneCount() const;
  // Toolbar: one button per command id (ID_SEPARATOR a gap); a button sends its command. Each
  // button shows the short name of its command string (after the line end) and its prompt as
  // tip; a command without a name gets no button.
  // Buttons for the commands (ID_SEPARATOR: a gap). With the bitmap `imagesId` among the
  // program's resources (a strip of 16 x 15 images, one per button in order), the buttons show
  // their images; without it, their short names.
  BOOL CreateToolBar(const std::vector<UINT>& commands, UINT imagesId = 0);
  // The same with the strip's cell of each command given (entries of gaps are not read), so that
  // buttons can be left out of a strip drawn for more. A toolbar made before is replaced.
  BOOL CreateToolBar(const std::vector<UINT>& commands, UINT imagesId, const std::vector<int>& cells);
  // Whether every button of the toolbar shows an image.
  BOOL ToolBarHasImages() const;
  BOOL HasToolBar() const;
  // The toolbar shows images instead of texts: the bitmap's strip cut into cells of that size,
  // one per button in order (gaps take none), and it stays where it is (not movable). FALSE
  // without a toolbar or a bitmap; the buttons then keep their texts.
  BOOL LoadToolBarBitmap(UINT bitmapId, int cellWidth, int cellHeight);
  // The number of buttons showing an image.
  int GetToolBarImageCount() const;
  // The texts of the buttons, in order ("" for a gap).
  std::vector<std::string> GetToolBarTexts() const;
  // The commands of the buttons, in order (0 for a gap).
  std::vector<UINT> GetToolBarCommands() const;
  BOOL IsControlBarVisible(UINT barId) const;
  // Asks OnUpdateCmdUI for the state of every button (the idle pass does it).
  void UpdateToolBarStates();
  // Asks OnUpdateCmdUI for the items of the menu bar's popup at that position, as when it opens.
  void UpdateMenuStates(int popupPosition);
  // The menu bar's item of that command runs as if the user chose it; FALSE when there is none.
  BOOL ChooseMenuCommand(UINT id);

  // Commands reach the frame first; TRUE when something handled it. The base shows or hides the
  // toolbar and status bar and closes the window on Exit.
  virtual BOOL OnCmdMsg(UINT id);
  // The state of a command: TRUE when a rule decided it. The base checks the bar switches.
  virtual BOOL OnUpdateCmdUI(CCmdUI* state);
  // Whether the command may run now: FALSE only when its rule greys it, as its menu item shows.
  BOOL IsCommandEnabled(UINT id);
  // "prompt\nname" of a command; the base reads the program's string table.
  virtual std::string GetCommandString(UINT id) const;
  // A key typed while the program runs; TRUE when it became a command. The base translates the
  // frame's key table while the window is active and enabled. The key of a greyed command is
  // taken and does nothing, as the greyed menu item would.
  virtual BOOL PreTranslateKey(const KeyPress& key);
  // The user asks to close the window; FALSE keeps it open.
  virtual BOOL OnClose();
  // -1 stops the window's creation.
  virtual int OnCreate();
  // Places the document's view in the client area, once the window is made: the base makes it
  // the active view filling the middle; a frame with panes (a splitter) puts it in one of them.
  // FALSE stops the window's creation.
  virtual BOOL OnCreateClient(CWnd* view);
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);

  struct Impl;

 private:
  // Shows cell cells[i] of the strip (cut from the left into cells of that size) on button i;
  // a button whose cell lies past the strip keeps its text. The toolbar shows images from then on.
  void PutStripOnButtons(const QImage& strip, int cellWidth, int cellHeight, const std::vector<int>& cells,
                         bool movable);
  static void FitPane(QLabel* pane);
  std::unique_ptr<Impl> impl_;
  CWnd* view_ = nullptr;
  CMenu* menu_ = nullptr;
  bool unseen_ = false;
  std::vector<ACCEL> accelerators_;
};
