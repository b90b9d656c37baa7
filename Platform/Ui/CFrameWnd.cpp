#include "CFrameWnd.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "CWnd.h"

struct CFrameWnd::Impl {
  std::unique_ptr<QMainWindow> window;
  QStatusBar* statusBar = nullptr;
  std::vector<QLabel*> panes;
  QToolBar* toolBar = nullptr;
};

CFrameWnd::CFrameWnd() : impl_(std::make_unique<Impl>()) {}

CFrameWnd::~CFrameWnd() { DestroyWindow(); }

BOOL CFrameWnd::LoadFrame(const char* title) {
  if (impl_->window) return FALSE;
  impl_->window = std::make_unique<QMainWindow>();
  impl_->window->setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
  if (OnCreate() == -1) {
    DestroyWindow();
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

BOOL CFrameWnd::DestroyWindow() {
  if (!impl_->window) return FALSE;
  SetActiveView(nullptr);
  impl_->panes.clear();
  impl_->statusBar = nullptr;
  impl_->toolBar = nullptr;
  impl_->window.reset();
  return TRUE;
}

BOOL CFrameWnd::HasWindow() const { return impl_->window != nullptr; }

QWidget* CFrameWnd::Widget() const { return impl_->window.get(); }

void CFrameWnd::SetActiveView(CWnd* view) {
  // The view belongs to its owner, not to the frame's widget tree.
  if (impl_->window && view_ && view_ != view && view_->Widget() &&
      impl_->window->centralWidget() == view_->Widget()) {
    impl_->window->takeCentralWidget();
    view_->Widget()->setParent(nullptr);
  }
  if (GetMainFrameActiveView() == view_) SetMainFrameActiveView(nullptr);
  view_ = view;
  if (view) SetMainFrameActiveView(view);
  if (impl_->window && view && view->Widget()) {
    impl_->window->setCentralWidget(view->Widget());
    view->Widget()->show();
  }
}

BOOL CFrameWnd::ShowWindow(int command) {
  if (!impl_->window) return FALSE;
  const BOOL wasVisible = impl_->window->isVisible();
  RecalcLayout();
  switch (command) {
    case SW_HIDE: impl_->window->hide(); break;
    case SW_SHOWMAXIMIZED: impl_->window->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: impl_->window->showMinimized(); break;
    default: impl_->window->showNormal(); break;
  }
  return wasVisible;
}

BOOL CFrameWnd::MoveWindow(const CRect& rect, BOOL) {
  if (!impl_->window) return FALSE;
  impl_->window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  return TRUE;
}

void CFrameWnd::GetWindowRect(CRect* rect) const {
  if (!rect) return;
  *rect = CRect();
  if (!impl_->window) return;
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
  info.ptMinTrackSize = CPoint(0, 0);
  info.ptMaxTrackSize = CPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  OnGetMinMaxInfo(&info);
  impl_->window->setMinimumSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
  impl_->window->setMaximumSize(info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
  if (impl_->window->layout()) impl_->window->layout()->activate();
}

void CFrameWnd::RemoveMenuBar() {
  if (impl_->window) impl_->window->menuBar()->hide();
}

BOOL CFrameWnd::SaveWindowImage(const std::string& pngPath) const {
  if (!impl_->window) return FALSE;
  return impl_->window->grab().save(QString::fromStdString(pngPath), "PNG") ? TRUE : FALSE;
}

BOOL CFrameWnd::CreateStatusBar(const UINT* indicators, int count) {
  if (!impl_->window || count <= 0 || !indicators) return FALSE;
  impl_->statusBar = impl_->window->statusBar();
  for (int i = 0; i < count; ++i) {
    auto* pane = new QLabel(impl_->statusBar);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    impl_->statusBar->addWidget(pane, i == 0 ? 1 : 0);
    impl_->panes.push_back(pane);
  }
  return TRUE;
}

BOOL CFrameWnd::HasStatusBar() const { return impl_->statusBar != nullptr; }

BOOL CFrameWnd::SetPaneInfo(int index, UINT, UINT style, int width) {
  if (index < 0 || index >= GetPaneCount()) return FALSE;
  QLabel* pane = impl_->panes[static_cast<std::size_t>(index)];
  if (style & SBPS_STRETCH) {
    pane->setMinimumWidth(width);
  } else {
    pane->setFixedWidth(width);
  }
  return TRUE;
}

BOOL CFrameWnd::SetPaneText(int index, const char* text) {
  if (index < 0 || index >= GetPaneCount()) return FALSE;
  QLabel* pane = impl_->panes[static_cast<std::size_t>(index)];
  pane->setText(QString::fromLocal8Bit(text ? text : ""));
  pane->repaint();
  return TRUE;
}

std::string CFrameWnd::GetPaneText(int index) const {
  if (index < 0 || index >= GetPaneCount()) return {};
  return impl_->panes[static_cast<std::size_t>(index)]->text().toLocal8Bit().toStdString();
}

int CFrameWnd::GetPaneCount() const { return static_cast<int>(impl_->panes.size()); }

BOOL CFrameWnd::CreateToolBar(const std::vector<UINT>& commands) {
  if (!impl_->window) return FALSE;
  impl_->toolBar = impl_->window->addToolBar("Tools");
  impl_->toolBar->setIconSize(QSize(16, 15));
  for (UINT id : commands) {
    if (id == ID_SEPARATOR) {
      impl_->toolBar->addSeparator();
      continue;
    }
    QAction* action = impl_->toolBar->addAction(QString::number(id));
    QObject::connect(action, &QAction::triggered, [this, id] { OnCmdMsg(id); });
  }
  return TRUE;
}

BOOL CFrameWnd::HasToolBar() const { return impl_->toolBar != nullptr; }

BOOL CFrameWnd::OnCmdMsg(UINT) { return FALSE; }

int CFrameWnd::OnCreate() { return 0; }

void CFrameWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
