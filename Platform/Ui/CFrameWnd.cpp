/*
 * Runs the program's main window on a Qt QMainWindow and turns Qt's events into framework calls.
 * LoadFrame makes the window, installs the key filter, gets the bus handle and then runs OnCreate,
 * where a derived frame can build its bars; DestroyWindow undoes this and also runs from the
 * destructor. Keys, menu items and toolbar buttons end in OnCmdMsg, while OnUpdateCmdUI supplies
 * the states they show or obey. The widget pointers kept in Impl belong to the window's widget
 * tree, so they are valid only between those two calls. Bus messages and timers arrive separately,
 * through WindowProc.
 */
#include "CFrameWnd.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

#include "BusWindow.h"
#include "CCmdUI.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "Cp1252.h"
#include "DialogControls.h"
#include "KeyboardLocks.h"
#include "MenuWidgets.h"
#include "ResourceImages.h"
#include "ResourceStrings.h"
#include "ShiftLatch.h"

namespace {

// The virtual key of a Qt key, or 0 for keys no key table names.
UINT VirtualKeyOf(const QKeyEvent* e) {
  const int key = e->key();
  const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    const UINT digit = static_cast<UINT>(key - Qt::Key_0);
    // The same digit has two codes: 5 on the keypad gives 0x65, 5 on the main row gives 0x35, so a
    // key table can tell them apart.
    return keypad ? 0x60 + digit : '0' + digit;
  }
  // Keypad keys that are not listed here go on to the second switch. With Num Lock off, for
  // example, Qt reports keypad 7 as Key_Home, which then gives 0x24 like the separate Home key.
  if (keypad) {
    switch (key) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

// Keeps only the three bits a key table entry can hold. Qt's keypad and Meta modifiers are
// dropped, as PreTranslateKey compares for equality and an extra bit would stop a match.
UINT ModifiersOf(const QKeyEvent* e) {
  UINT modifiers = 0;
  if (e->modifiers() & Qt::ShiftModifier) modifiers |= FSHIFT;
  if (e->modifiers() & Qt::ControlModifier) modifiers |= FCONTROL;
  if (e->modifiers() & Qt::AltModifier) modifiers |= FALT;
  return modifiers;
}

bool IsTextField(const QWidget* w) {
  if (w == nullptr) return false;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
      qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) {
    return true;
  }
  // A combo box counts only while the user can type into it; in a plain drop-down list the keys
  // merely select.
  const auto* combo = qobject_cast<const QComboBox*>(w);
  return combo != nullptr && combo->isEditable();
}

// The Qt side of the frame. It reaches the frame through owner_, which DestroyWindow clears by
// Detach before deleting the window, so events sent during the teardown no longer call into the
// frame.
class FrameWindow : public QMainWindow {
 public:
  explicit FrameWindow(CFrameWnd* owner) : owner_(owner) {}
  void Detach() { owner_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // A FALSE from OnClose ignores the event and the window stays open. Otherwise Qt accepts the
    // close and hides the window; the object itself lives on until DestroyWindow.
    if (owner_ != nullptr && !owner_->OnClose()) {
      e->ignore();
      return;
    }
    QMainWindow::closeEvent(e);
  }
  bool event(QEvent* e) override {
    // Prompts go to the first pane, as the status bar's other panes must stay in view.
    if (e->type() == QEvent::StatusTip && owner_ != nullptr && owner_->GetPaneCount() > 0) {
      const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
      // Qt sends an empty tip when the pointer leaves an item, and that brings "Ready" back. The
      // tip overwrites whatever text pane 0 held.
      owner_->SetPaneText(0, tip.isEmpty() ? "Ready" : torvi::Utf8ToCp1252(tip.toStdString()).c_str());
      return true;
    }
    return QMainWindow::event(e);
  }

 private:
  CFrameWnd* owner_;
};

// Sees every key typed in the program before the widget that has the focus.
class KeyFilter : public QObject {
 public:
  KeyFilter(CFrameWnd* owner, QMainWindow* window) : QObject(window), owner_(owner), window_(window) {}

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    // Qt offers a key press to the window object before the widget; taking widgets only keeps that
    // first delivery from running the command as well.
    if (e->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
    // Keys typed in another window (a dialog, an open menu) are that window's.
    if (static_cast<QWidget*>(receiver)->window() != window_) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(e);
    // This must come before the virtual key test below: Shift has no entry in VirtualKeyOf, so its
    // key press leaves there with 0. Auto-repeat is skipped so that holding the key counts as one
    // press.
    if (keyEvent->key() == Qt::Key_Shift && !keyEvent->isAutoRepeat()) torvi::ui::NoteShiftPressed();
    KeyPress key;
    key.key = VirtualKeyOf(keyEvent);
    if (key.key == 0) return false;
    key.modifiers = ModifiersOf(keyEvent);
    key.mainWindowActive = window_->isActiveWindow() ? TRUE : FALSE;
    // A modal dialog blocks the window's input without changing isEnabled, so the two are asked
    // separately.
    key.mainWindowEnabled = window_->isEnabled() && QApplication::activeModalWidget() == nullptr ? TRUE : FALSE;
    QWidget* focus = QApplication::focusWidget();
    // The base PreTranslateKey does not read this flag; it is there for overrides that must leave
    // plain typing alone.
    key.focusInDialogOrText = focus != nullptr && (focus->window() != window_ || IsTextField(focus)) ? TRUE : FALSE;
    // Returning true ends the key's delivery, so the focused widget does not also receive a key
    // that became a command.
    return owner_->PreTranslateKey(key) != FALSE;
  }

 private:
  CFrameWnd* owner_;
  QMainWindow* window_;
};

}  // namespace

// The window and the bus are owned here; the other pointers refer to widgets of the window's tree
// or to menus owned elsewhere, and DestroyWindow clears them before the window goes.
struct CFrameWnd::Impl {
  std::unique_ptr<FrameWindow> window;
  QStatusBar* statusBar = nullptr;
  // panes and paneIds run in parallel: paneIds[i] is the indicator id pane i was created with.
  std::vector<QLabel*> panes;
  std::vector<UINT> paneIds;
  QToolBar* toolBar = nullptr;
  // Holds real buttons only, without gaps or nameless commands, so an index here can differ from
  // the position in the command list.
  std::vector<QAction*> buttons;
  // Each top-level popup with the menu it was drawn from, in bar order; UpdateMenuStates takes an
  // index into this list.
  std::vector<std::pair<QMenu*, CMenu*>> popups;
  std::unique_ptr<BusWindow> bus;
};

// The bus exists as long as the frame does, but its handle is only asked for in LoadFrame. Both
// callbacks hold this, so the frame must not move in memory. The second looks the widget up at
// each call and gives null while there is no window.
CFrameWnd::CFrameWnd() : impl_(std::make_unique<Impl>()) {
  impl_->bus = std::make_unique<BusWindow>(
      true, [this](UINT message, WPARAM wParam, LPARAM lParam) { WindowProc(message, wParam, lParam); },
      [this] { return Widget(); });
}

HWND CFrameWnd::GetSafeHwnd() const { return impl_->bus->ExistingHandle(); }

UINT CFrameWnd::SetTimer(UINT id, UINT elapse) { return impl_->bus->SetTimer(id, elapse); }

BOOL CFrameWnd::KillTimer(UINT id) { return impl_->bus->KillTimer(id); }

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER) OnTimer(static_cast<UINT>(wParam));
  return 0;
}

void CFrameWnd::OnTimer(UINT) {}

// The derived part is already gone here, so virtual calls reach the versions of this class. A view
// still set is used once more by SetActiveView, so it must outlive the frame or be taken out
// first.
CFrameWnd::~CFrameWnd() { DestroyWindow(); }

namespace {
// LoadFrame copies this into the frame, so a later change affects only frames loaded after it.
bool gFramesUnseen = false;
}  // namespace

void CFrameWnd::SetFramesUnseen(bool unseen) { gFramesUnseen = unseen; }

// A second call while the window exists answers FALSE and changes nothing; after DestroyWindow the
// frame can be loaded again.
BOOL CFrameWnd::LoadFrame(const char* title) {
  if (impl_->window) return FALSE;
  unseen_ = gFramesUnseen;
  impl_->window = std::make_unique<FrameWindow>(this);
  impl_->window->setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
  // A new frame takes the size the system gives a new window, three quarters of the screen, not
  // the few pixels its view asks for: shown normally (a recorder following an analysis program,
  // a desktop that cannot maximise) its pages have room. Programs that place it move it later.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // An available area of 1920 x 1040, for example, gives a window of 1440 x 780.
    impl_->window->resize(screen->availableGeometry().size() * 3 / 4);
  }
  // The program's icon (resource 128) on its window and, through the application, its dialogs;
  // a frame nobody sees needs none.
  QIcon icon;
  // Sizes the resource lacks are skipped, and with none found the icons stay as they were.
  for (int size : {16, 32, 48}) {
    if (unseen_) break;
    const QImage image = torvi::ui::IconResource(torvi::ui::OwnResources(), 128, size);
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  if (!icon.isNull()) {
    qApp->setWindowIcon(icon);
    impl_->window->setWindowIcon(icon);
  }
  // The filter is a child of the window, so it is deleted with it, and Qt then drops it from the
  // application's filters.
  qApp->installEventFilter(new KeyFilter(this, impl_->window.get()));
  // Called for its effect: GetSafeHwnd only reports an existing handle. Doing it before OnCreate
  // means the frame already has its handle when its own setup runs.
  impl_->bus->Handle();
  if (OnCreate() == -1) {
    DestroyWindow();
    return FALSE;
  }
  // Comes after OnCreate so that the bars made there take part in the layout.
  RecalcLayout();
  return TRUE;
}

// The order matters. The bus closes first, so that no message finds a half-dismantled frame; the
// view is released while the window still exists, as Qt would otherwise delete its widget along
// with the window. Last the window is detached and deleted. menu_ and the key table are kept.
BOOL CFrameWnd::DestroyWindow() {
  if (!impl_->window) return FALSE;
  impl_->bus->Close();
  SetActiveView(nullptr);
  impl_->panes.clear();
  impl_->paneIds.clear();
  impl_->buttons.clear();
  impl_->popups.clear();
  impl_->statusBar = nullptr;
  impl_->toolBar = nullptr;
  impl_->window->Detach();
  impl_->window.reset();
  return TRUE;
}

BOOL CFrameWnd::HasWindow() const { return impl_->window != nullptr; }

QWidget* CFrameWnd::Widget() const { return impl_->window.get(); }

void CFrameWnd::SetActiveView(CWnd* view) {
  // The view belongs to its owner, not to the frame's widget tree.
  if (impl_->window && view_ && view_ != view && view_->OuterWidget() &&
      impl_->window->centralWidget() == view_->OuterWidget()) {
    // Qt deletes a central widget that is replaced or whose window goes, so the old view's widget
    // is taken back before either can happen. Clearing its parent also hides it. A view inside a
    // splitter is not the central widget and is left in place.
    impl_->window->takeCentralWidget();
    view_->OuterWidget()->setParent(nullptr);
  }
  // The main frame's active view is shared by the program, so it is cleared only when it is this
  // frame's own; a view registered by another frame stays.
  if (GetMainFrameActiveView() == view_) SetMainFrameActiveView(nullptr);
  view_ = view;
  if (view) SetMainFrameActiveView(view);
  if (impl_->window && view && view->OuterWidget()) {
    // A view already placed inside the frame (a splitter's pane) stays where it is.
    if (!impl_->window->isAncestorOf(view->OuterWidget())) impl_->window->setCentralWidget(view->OuterWidget());
    view->OuterWidget()->show();
    // The outer widget is what gets placed and shown, while the inner one takes the keyboard.
    // StrongFocus lets a click or Tab bring the focus back after another widget had it.
    view->Widget()->setFocusPolicy(Qt::StrongFocus);
    view->Widget()->setFocus();
  }
}

BOOL CFrameWnd::OnCreateClient(CWnd* view) {
  SetActiveView(view);
  return TRUE;
}

// Answers whether the window was visible before the call, not whether the call worked. The size
// limits are applied first, so the window appears within them.
BOOL CFrameWnd::ShowWindow(int command) {
  if (!impl_->window) return FALSE;
  const BOOL wasVisible = impl_->window->isVisible();
  RecalcLayout();
  // When this helper answers true it has dealt with the command, and the switch, whose show calls
  // may activate the window, is skipped.
  if (torvi::ui::ShowWithoutActivating(impl_->window.get(), command)) return wasVisible;
  switch (command) {
    case SW_HIDE: impl_->window->hide(); break;
    case SW_SHOWMAXIMIZED: impl_->window->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: impl_->window->showMinimized(); break;
    // Other commands show the window at its normal size, which also ends a maximised or minimised
    // state.
    default: impl_->window->showNormal(); break;
  }
  return wasVisible;
}

BOOL CFrameWnd::MoveWindow(const CRect& rect, BOOL) {
  if (!impl_->window) return FALSE;
  // setGeometry places the client area, without the system's title bar and borders. GetWindowRect
  // reads the same area, so a saved rectangle can be passed back here unchanged. The limits set by
  // RecalcLayout still apply.
  impl_->window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  return TRUE;
}

void CFrameWnd::GetWindowRect(CRect* rect) const {
  if (!rect) return;
  *rect = CRect();
  if (!impl_->window) return;
  // QRect's right() and bottom() name the last pixel inside, whereas CRect's name the first one
  // past it. Left 10 and width 100 must give right 110, where g.right() would give 109.
  const QRect g = impl_->window->geometry();
  *rect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

BOOL CFrameWnd::IsZoomed() const { return impl_->window && impl_->window->isMaximized() ? TRUE : FALSE; }

BOOL CFrameWnd::IsWindowVisible() const { return impl_->window && impl_->window->isVisible() ? TRUE : FALSE; }

void CFrameWnd::SetWindowText(const char* title) {
  if (impl_->window) impl_->window->setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
}

std::string CFrameWnd::GetWindowText() const {
  return impl_->window ? impl_->window->windowTitle().toLocal8Bit().toStdString() : std::string();
}

void CFrameWnd::RecalcLayout() {
  if (!impl_->window) return;
  MINMAXINFO info;
  // The limits start out as none at all, so an override of OnGetMinMaxInfo sets just the ones it
  // needs. ptMaxSize and ptMaxPosition are not read here.
  info.ptMinTrackSize = CPoint(0, 0);
  info.ptMaxTrackSize = CPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  OnGetMinMaxInfo(&info);
  impl_->window->setMinimumSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
  impl_->window->setMaximumSize(info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
  // Lays out at once instead of at the next pass of the event loop, so sizes read straight
  // afterwards are current.
  if (impl_->window->layout()) impl_->window->layout()->activate();
}

void CFrameWnd::SetMenu(CMenu* menu) {
  if (!impl_->window) return;
  // popups stays empty here, so UpdateMenuStates and ChooseMenuCommand find nothing to work on in
  // an unseen frame.
  if (unseen_) {
    menu_ = menu;
    return;
  }
  QMenuBar* bar = impl_->window->menuBar();
  bar->clear();
  impl_->popups.clear();
  menu_ = menu;
  if (menu == nullptr) {
    bar->hide();
    return;
  }
  const auto texts = [this](UINT id) { return GetCommandString(id); };
  for (const CMenu::Item& item : menu->Items()) {
    // Top-level items without a popup are left out, so positions count popups and not menu items:
    // in popup, plain item, popup, the last one has position 1.
    if (item.popup == nullptr) continue;
    QMenu* popup = bar->addMenu(torvi::ui::FromCp1252(item.text));
    torvi::ui::FillMenuWidget(popup, item.popup, texts);
    impl_->popups.emplace_back(popup, item.popup);
    const int position = static_cast<int>(impl_->popups.size()) - 1;
    // States are refreshed just before the popup appears, so they need no upkeep while it is
    // closed.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, position] { UpdateMenuStates(position); });
    // Qt also emits this signal on the top popup for items of its submenus, so one connection
    // covers the whole tree. An action without a command gives 0 and is passed over.
    QObject::connect(popup, &QMenu::triggered, popup, [this](QAction* action) {
      if (const UINT id = torvi::ui::CommandOf(action)) OnCmdMsg(id);
    });
  }
  bar->show();
}

void CFrameWnd::RemoveMenuBar() { SetMenu(nullptr); }

BOOL CFrameWnd::HasMenuBar() const {
  return impl_->window && menu_ != nullptr && !impl_->window->menuBar()->isHidden() ? TRUE : FALSE;
}

void CFrameWnd::UpdateMenuStates(int popupPosition) {
  if (popupPosition < 0 || popupPosition >= static_cast<int>(impl_->popups.size())) return;
  const auto& [widget, menu] = impl_->popups[static_cast<std::size_t>(popupPosition)];
  CWinApp* app = CWinApp::GetApp();
  torvi::ui::RefreshMenuWidget(widget, menu, [this](CCmdUI* state) { return OnUpdateCmdUI(state); },
                               app != nullptr ? app->GetRecentFiles() : std::vector<std::string>());
}

// Items carry the states from their popup's last opening, so each popup is refreshed before its
// items are judged. Only items directly in a popup are searched, not those in its submenus.
BOOL CFrameWnd::ChooseMenuCommand(UINT id) {
  for (std::size_t i = 0; i < impl_->popups.size(); ++i) {
    UpdateMenuStates(static_cast<int>(i));
    for (QAction* action : impl_->popups[i].first->actions()) {
      if (torvi::ui::CommandOf(action) == id && action->isVisible() && action->isEnabled()) {
        // Triggering the action takes the same path as a click and ends in OnCmdMsg. The loop is
        // left at once, because the command may replace the menu and with it the list being
        // walked.
        action->trigger();
        return TRUE;
      }
    }
  }
  return FALSE;
}

BOOL CFrameWnd::SaveWindowImage(const std::string& pngPath) const {
  if (!impl_->window) return FALSE;
  // grab renders the widgets themselves, so parts covered by other windows are in the picture,
  // while the system's title bar is not.
  return impl_->window->grab().save(QString::fromStdString(pngPath), "PNG") ? TRUE : FALSE;
}

BOOL CFrameWnd::CreateStatusBar(const UINT* indicators, int count) {
  if (!impl_->window || count <= 0 || !indicators) return FALSE;
  impl_->statusBar = impl_->window->statusBar();
  for (int i = 0; i < count; ++i) {
    auto* pane = new QLabel(impl_->statusBar);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Only the first pane has a stretch factor and takes the spare width; the others keep to the
    // size they need.
    impl_->statusBar->addWidget(pane, i == 0 ? 1 : 0);
    impl_->panes.push_back(pane);
    impl_->paneIds.push_back(indicators[i]);
  }
  UpdateIndicators();
  return TRUE;
}

void CFrameWnd::UpdateIndicators() {
  const torvi::ui::KeyboardLocks locks = torvi::ui::CurrentKeyboardLocks();
  for (std::size_t i = 0; i < impl_->panes.size(); ++i) {
    // Null means the pane is no lock indicator and must be left alone; an empty string means the
    // lock is off and the pane is cleared.
    const char* text = nullptr;
    switch (impl_->paneIds[i]) {
      case ID_INDICATOR_CAPS: text = locks.caps ? "CAP" : ""; break;
      case ID_INDICATOR_NUM: text = locks.num ? "NUM" : ""; break;
      case ID_INDICATOR_SCRL: text = locks.scroll ? "SCRL" : ""; break;
      default: break;
    }
    // The comparison spares a redraw at every idle pass. The width is not fitted again, so the
    // panes do not shift as locks are switched.
    if (text != nullptr && impl_->panes[i]->text() != text) impl_->panes[i]->setText(text);
  }
}

BOOL CFrameWnd::HasStatusBar() const { return impl_->statusBar != nullptr; }

BOOL CFrameWnd::SetPaneInfo(int index, UINT, UINT style, int width) {
  if (index < 0 || index >= GetPaneCount()) return FALSE;
  QLabel* pane = impl_->panes[static_cast<std::size_t>(index)];
  // The width and the stretch flag are kept on the label because FitPane needs them again at each
  // change of text.
  pane->setProperty("torviPaneWidth", width);
  pane->setProperty("torviPaneStretch", (style & SBPS_STRETCH) != 0);
  FitPane(pane);
  return TRUE;
}

// A pane is as wide as it was set, or wider when its text needs it: the screen's font may be
// wider than the one the widths were chosen for, and a cut date or mark misleads.
void CFrameWnd::FitPane(QLabel* pane) {
  const int set = pane->property("torviPaneWidth").toInt();
  const QMargins margins = pane->contentsMargins();
  const int needed = pane->fontMetrics().horizontalAdvance(pane->text()) + margins.left() + margins.right() +
                     2 * pane->margin() + 2 * pane->frameWidth() + 6;
  // With a set width of 60, a text needing 83 gives 83, and an empty text goes back to 60. A pane
  // never given to SetPaneInfo has a set width of 0 and simply follows its text.
  const int width = std::max(set, pane->text().isEmpty() ? 0 : needed);
  if (pane->property("torviPaneStretch").toBool()) {
    // Only the minimum is set, so the layout may still widen the pane; a fixed width would pin
    // both ends.
    pane->setMinimumWidth(width);
  } else {
    pane->setFixedWidth(width);
  }
}

BOOL CFrameWnd::SetPaneText(int index, const char* text) {
  if (index < 0 || index >= GetPaneCount()) return FALSE;
  QLabel* pane = impl_->panes[static_cast<std::size_t>(index)];
  const QString value = QString::fromLocal8Bit(text ? text : "");
  if (pane->text() == value) return TRUE;  // nothing to show anew
  pane->setText(value);
  FitPane(pane);
  // Draws now instead of queueing the redraw, so progress texts show during long work that does
  // not return to the event loop.
  pane->repaint();
  return TRUE;
}

std::string CFrameWnd::GetPaneText(int index) const {
  if (index < 0 || index >= GetPaneCount()) return {};
  return impl_->panes[static_cast<std::size_t>(index)]->text().toLocal8Bit().toStdString();
}

int CFrameWnd::GetPaneCount() const { return static_cast<int>(impl_->panes.size()); }

BOOL CFrameWnd::CreateToolBar(const std::vector<UINT>& commands, UINT imagesId) {
  // The strip has an image for every button in order, named or not.
  std::vector<int> cells;
  int index = -1;
  // Commands 100, gap, 101 give the cells 0, -1, 1. A command that later turns out to have no name
  // has still used up its cell.
  for (UINT id : commands) cells.push_back(id == ID_SEPARATOR ? -1 : ++index);
  return CreateToolBar(commands, imagesId, cells);
}

BOOL CFrameWnd::CreateToolBar(const std::vector<UINT>& commands, UINT imagesId, const std::vector<int>& commandCells) {
  if (!impl_->window || commandCells.size() < commands.size()) return FALSE;
  constexpr int kImageWidth = 16, kImageHeight = 15;
  const QImage strip = imagesId != 0 ? torvi::ui::BitmapResource(torvi::ui::OwnResources(), imagesId) : QImage();
  // Finds the highest cell used, as that decides the strip's least width: with cell 4 as the last
  // one, the strip must be 5 * 16 = 80 pixels wide.
  int lastCell = -1;
  for (std::size_t i = 0; i < commands.size(); ++i)
    if (commands[i] != ID_SEPARATOR) lastCell = std::max(lastCell, commandCells[i]);
  // A strip too short for the buttons is not used: images on some buttons only would mislead.
  const bool images =
      !strip.isNull() && strip.height() >= kImageHeight && strip.width() >= (lastCell + 1) * kImageWidth;
  bool hidden = false;
  if (impl_->toolBar) {
    // A toolbar the user has hidden stays hidden when it is replaced.
    hidden = impl_->toolBar->isHidden();
    impl_->window->removeToolBar(impl_->toolBar);
    // removeToolBar only takes the bar out of the layout, so it is deleted here. Its actions go
    // with it, which is why buttons must be emptied too.
    delete impl_->toolBar;
    impl_->buttons.clear();
  }
  impl_->toolBar = impl_->window->addToolBar("Tools");
  impl_->toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  impl_->toolBar->setMovable(true);
  if (hidden) impl_->toolBar->hide();
  // Grows together with buttons, so that cells[i] belongs to button i. If the second of three
  // commands with cells 0, 1, 2 has no name, this holds 0, 2.
  std::vector<int> cells;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const UINT id = commands[i];
    if (id == ID_SEPARATOR) {
      impl_->toolBar->addSeparator();
      continue;
    }
    const int index = commandCells[i];
    const std::string text = GetCommandString(id);
    const std::string name = torvi::ui::ShortNameOf(text);
    if (name.empty()) continue;
    QAction* action = impl_->toolBar->addAction(torvi::ui::FromCp1252(name));
    action->setProperty("torviCommand", id);
    action->setToolTip(torvi::ui::FromCp1252(name));
    action->setStatusTip(torvi::ui::FromCp1252(torvi::ui::PromptOf(text)));
    QObject::connect(action, &QAction::triggered, [this, id] { OnCmdMsg(id); });
    impl_->buttons.push_back(action);
    cells.push_back(index);
  }
  if (images) PutStripOnButtons(strip, kImageWidth, kImageHeight, cells, true);
  return TRUE;
}

BOOL CFrameWnd::HasToolBar() const { return impl_->toolBar != nullptr; }

BOOL CFrameWnd::LoadToolBarBitmap(UINT bitmapId, int cellWidth, int cellHeight) {
  if (!impl_->toolBar || cellWidth <= 0 || cellHeight <= 0) return FALSE;
  const QImage strip = torvi::ui::BitmapResource(torvi::ui::OwnResources(), bitmapId);
  if (strip.isNull()) return FALSE;
  // This strip holds the buttons' images alone, one after the other.
  std::vector<int> cells(impl_->buttons.size());
  // Cells are counted over the buttons that exist, so a nameless command takes none here, unlike
  // in a strip passed to CreateToolBar.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
  PutStripOnButtons(strip, cellWidth, cellHeight, cells, false);
  return TRUE;
}

void CFrameWnd::PutStripOnButtons(const QImage& strip, int cellWidth, int cellHeight, const std::vector<int>& cells,
                                  bool movable) {
  for (std::size_t i = 0; i < impl_->buttons.size() && i < cells.size(); ++i) {
    // With 16-pixel cells, cell 3 starts at x = 48 and needs a strip at least 64 wide. A negative
    // cell gives a negative x and is skipped as well.
    const int x = cells[i] * cellWidth;
    if (x < 0 || x + cellWidth > strip.width()) continue;  // past the strip: the button keeps its text
    impl_->buttons[i]->setIcon(
        QIcon(QPixmap::fromImage(strip.copy(x, 0, cellWidth, std::min(cellHeight, strip.height())))));
  }
  impl_->toolBar->setIconSize(QSize(cellWidth, cellHeight));
  impl_->toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  impl_->toolBar->setMovable(movable);
}

int CFrameWnd::GetToolBarImageCount() const {
  int count = 0;
  for (QAction* action : impl_->buttons) {
    if (!action->icon().isNull()) ++count;
  }
  return count;
}

// A toolbar without buttons answers FALSE; comparing the counts alone would find 0 equal to 0.
BOOL CFrameWnd::ToolBarHasImages() const {
  return impl_->toolBar && !impl_->buttons.empty() &&
         GetToolBarImageCount() == static_cast<int>(impl_->buttons.size());
}

std::vector<std::string> CFrameWnd::GetToolBarTexts() const {
  std::vector<std::string> texts;
  if (!impl_->toolBar) return texts;
  // Walks the toolbar's own actions instead of buttons, because only those include the separators.
  for (QAction* action : impl_->toolBar->actions())
    texts.push_back(action->isSeparator() ? std::string() : torvi::Utf8ToCp1252(action->text().toStdString()));
  return texts;
}

std::vector<UINT> CFrameWnd::GetToolBarCommands() const {
  std::vector<UINT> commands;
  if (!impl_->toolBar) return commands;
  for (QAction* action : impl_->toolBar->actions())
    commands.push_back(action->isSeparator() ? ID_SEPARATOR : torvi::ui::CommandOf(action));
  return commands;
}

BOOL CFrameWnd::IsControlBarVisible(UINT barId) const {
  // isHidden tells whether the bar itself was switched off. isVisible would also be false for a
  // bar that is on while the frame is not yet shown.
  if (barId == ID_VIEW_TOOLBAR) return impl_->toolBar && !impl_->toolBar->isHidden() ? TRUE : FALSE;
  if (barId == ID_VIEW_STATUS_BAR) return impl_->statusBar && !impl_->statusBar->isHidden() ? TRUE : FALSE;
  return FALSE;
}

void CFrameWnd::UpdateToolBarStates() {
  for (QAction* action : impl_->buttons) {
    CCmdUI state(torvi::ui::CommandOf(action));
    // Without a rule for the command the button keeps its present state.
    if (!OnUpdateCmdUI(&state)) continue;
    action->setEnabled(state.IsEnabled() != FALSE);
    // Qt ignores setChecked on an action that is not checkable, so this comes first. Setting the
    // check this way does not emit triggered, so no command runs.
    action->setCheckable(state.GetCheck() != 0 || state.IsRadio());
    action->setChecked(state.GetCheck() != 0);
  }
}

BOOL CFrameWnd::OnCmdMsg(UINT id) {
  switch (id) {
    case ID_VIEW_TOOLBAR:
      // Asking isHidden makes this a toggle: a hidden bar is shown, a shown one hidden. The
      // command counts as handled even when the frame has no such bar.
      if (impl_->toolBar) impl_->toolBar->setVisible(impl_->toolBar->isHidden());
      return TRUE;
    case ID_VIEW_STATUS_BAR:
      if (impl_->statusBar) impl_->statusBar->setVisible(impl_->statusBar->isHidden());
      return TRUE;
    case ID_APP_EXIT:
      // Goes through closeEvent, so OnClose can still refuse; TRUE says that the command was
      // handled, not that the window closed.
      if (impl_->window) impl_->window->close();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CFrameWnd::OnUpdateCmdUI(CCmdUI* state) {
  if (state == nullptr) return FALSE;
  if (state->m_nID != ID_VIEW_TOOLBAR && state->m_nID != ID_VIEW_STATUS_BAR) return FALSE;
  state->Enable(TRUE);
  state->SetCheck(IsControlBarVisible(state->m_nID) ? 1 : 0);
  return TRUE;
}

std::string CFrameWnd::GetCommandString(UINT id) const {
  std::string text;
  // The program's own wording wins over the table below. With neither, the result is empty, and
  // CreateToolBar then makes no button for the command.
  if (torvi::ui::LoadResourceString(id, text)) return text;
  // The class library's own prompts, for programs whose string table does not word them.
  struct Prompt {
    UINT id;
    const char* text;
  };
  static const Prompt kPrompts[] = {
      {57600, "Create a new document\nNew"},
      {57601, "Open an existing document\nOpen"},
      {57603, "Save the active document\nSave"},
      {57604, "Save the active document with a new name\nSave As"},
      {57606, "Change the printer and printing options\nPage Setup"},
      {57607, "Print the active document\nPrint"},
      {57609, "Display full pages\nPrint Preview"},
      {57664, "Display program information, version number and copyright\nAbout"},
      {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
      {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
      {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
  };
  for (const Prompt& prompt : kPrompts) {
    if (prompt.id == id) return prompt.text;
  }
  return {};
}

BOOL CFrameWnd::IsCommandEnabled(UINT id) {
  CCmdUI state(id);
  // A command no rule knows counts as enabled; only a rule that disables it gives FALSE.
  return !OnUpdateCmdUI(&state) || state.IsEnabled() ? TRUE : FALSE;
}

BOOL CFrameWnd::PreTranslateKey(const KeyPress& key) {
  if (!key.mainWindowActive || !key.mainWindowEnabled) return FALSE;
  for (const ACCEL& entry : accelerators_) {
    // The modifiers must match exactly: Ctrl+Shift gives 0x0C and does not match an entry with
    // FCONTROL alone, 0x08. Other bits of fVirt are masked off first. The first matching entry
    // ends the search, even if its command is disabled or goes unhandled.
    if (entry.key == key.key && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == key.modifiers) {
      if (IsCommandEnabled(entry.cmd)) OnCmdMsg(entry.cmd);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CFrameWnd::OnClose() { return TRUE; }

int CFrameWnd::OnCreate() { return 0; }

// Leaving the structure untouched keeps the unlimited range RecalcLayout put there.
void CFrameWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
