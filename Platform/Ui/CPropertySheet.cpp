/*
 * Runs a tabbed modal dialog over pages that belong to the caller. DoModal builds the window,
 * shows the first page, runs the event loop and takes everything down again, so the sheet can be
 * run once more. Tab clicks go through SetActivePage, and the buttons, Escape and the close box go
 * through PressButton, so validation and page handlers run the same way whether a user or code
 * acts. The window pointers in Impl are null while no window exists, and the methods test them for
 * that.
 */
#include "CPropertySheet.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CPropertyPage.h"
#include "CWnd.h"
#include "DialogControls.h"

namespace {

CPropertySheet::ModalHook& PropertySheetHookSlot() {
  static CPropertySheet::ModalHook hook;
  return hook;
}

// Sends Escape and the close box through PressButton, so that the pages' OnCancel runs and the
// result is recorded. Finish calls QDialog::done directly and does not come back through reject.
class SheetWindow : public QDialog {
 public:
  SheetWindow(CPropertySheet* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
  void Finish(int result) { QDialog::done(result); }

 protected:
  void reject() override { owner_->PressButton(IDCANCEL); }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    owner_->PressButton(IDCANCEL);
  }

 private:
  CPropertySheet* owner_;
};

}  // namespace

struct CPropertySheet::Impl {
  CPropertySheet* owner = nullptr;
  CWnd* parent = nullptr;
  std::vector<CPropertyPage*> pages;
  // Pages whose widgets exist, in the order they were first shown; only these are applied,
  // cancelled and destroyed.
  std::vector<CPropertyPage*> shown;
  int active = -1;
  UINT firstPage = 0;
  int result = 0;
  // Set while code moves the tab bar, so that the currentChanged handler ignores the move.
  bool switching = false;
  SheetWindow* window = nullptr;
  QTabBar* tabs = nullptr;
  QStackedWidget* stack = nullptr;
  QPushButton* apply = nullptr;

  void Build(const std::string& caption);
  bool Show(int index);
};

void CPropertySheet::Impl::Build(const std::string& caption) {
  window = new SheetWindow(owner, parent != nullptr ? parent->Widget() : nullptr);
  window->setWindowTitle(torvi::ui::FromCp1252(caption));
  auto* column = new QVBoxLayout(window);
  tabs = new QTabBar(window);
  stack = new QStackedWidget(window);
  column->addWidget(tabs);
  column->addWidget(stack);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), window);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), window);
  apply = new QPushButton(QStringLiteral("&Apply"), window);
  ok->setDefault(true);
  apply->setEnabled(false);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(apply);
  column->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, window, [this] { owner->PressButton(IDOK); });
  QObject::connect(cancel, &QPushButton::clicked, window, [this] { owner->PressButton(IDCANCEL); });
  QObject::connect(apply, &QPushButton::clicked, window, [this] { owner->PressButton(ID_APPLY_NOW); });
  // The tabs go in before currentChanged is connected: QTabBar selects the first tab added and
  // emits the signal, which would show page 0 ahead of the requested first page.
  for (CPropertyPage* page : pages) tabs->addTab(torvi::ui::FromCp1252(page->GetCaption()));
  QObject::connect(tabs, &QTabBar::currentChanged, window, [this](int index) {
    if (switching) return;
    if (owner->SetActivePage(index)) return;
    // The tab bar has already moved when the signal arrives, so a refused change puts it back on
    // the page still active.
    switching = true;
    tabs->setCurrentIndex(active);
    switching = false;
  });
}

bool CPropertySheet::Impl::Show(int index) {
  if (index < 0 || index >= static_cast<int>(pages.size())) return false;
  CPropertyPage* page = pages[index];
  // A page's widget is created the first time it is shown. If that fails, active and the tab state
  // are left as they were.
  if (std::find(shown.begin(), shown.end(), page) == shown.end()) {
    if (!page->CreateInside(stack)) return false;
    // A page places its controls itself, without a layout: the sheet makes room for its whole
    // template.
    stack->setMinimumSize(stack->minimumSize().expandedTo(page->Widget()->size()));
    stack->addWidget(page->Widget());
    shown.push_back(page);
  }
  active = index;
  stack->setCurrentWidget(page->Widget());
  switching = true;
  tabs->setCurrentIndex(index);
  switching = false;
  page->OnSetActive();
  return true;
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : impl_(std::make_unique<Impl>()), caption_(caption != nullptr ? caption : "") {
  impl_->owner = this;
  impl_->parent = parent;
  impl_->firstPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
  // The pages are the caller's: take their widgets out before the window goes.
  for (CPropertyPage* page : impl_->shown) {
    page->DestroyWindow();
    page->sheet_ = nullptr;
  }
  delete impl_->window;
}

CPropertySheet::ModalHook CPropertySheet::SetModalHook(ModalHook hook) {
  // The previous hook is handed back so that the caller can restore it later.
  ModalHook previous = std::move(PropertySheetHookSlot());
  PropertySheetHookSlot() = std::move(hook);
  return previous;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page == nullptr) return;
  page->sheet_ = this;
  impl_->pages.push_back(page);
  if (impl_->tabs != nullptr) impl_->tabs->addTab(torvi::ui::FromCp1252(page->GetCaption()));
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(impl_->pages.size()); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? impl_->pages[index] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(impl_->active); }

int CPropertySheet::GetActiveIndex() const { return impl_->active; }

BOOL CPropertySheet::SetActivePage(int index) {
  // Before the window exists there is nothing to validate: the index is only kept as the starting
  // page, with negative values taken as 0.
  if (impl_->window == nullptr) {
    impl_->firstPage = static_cast<UINT>(std::max(index, 0));
    return TRUE;
  }
  if (index == impl_->active) return TRUE;
  // The current page must accept its values before Show changes active. On the first display there
  // is no current page, and DoModal calls Show directly.
  if (CPropertyPage* current = GetActivePage(); current != nullptr && !current->OnKillActive()) return FALSE;
  return impl_->Show(index) ? TRUE : FALSE;
}

int CPropertySheet::DoModal() {
  if (impl_->pages.empty()) return -1;
  impl_->Build(caption_);
  impl_->result = 0;
  // A starting page past the end falls back to the last one: 7 with three pages gives index 2.
  const int first = std::min<int>(static_cast<int>(impl_->firstPage), GetPageCount() - 1);
  if (!impl_->Show(first)) return -1;
  if (PropertySheetHookSlot()) {
    // The zero timer fires once exec is running its event loop, so the hook can drive an open
    // sheet. The slot is tested again because the hook may have been replaced meanwhile.
    QTimer::singleShot(0, impl_->window, [this] {
      if (PropertySheetHookSlot()) PropertySheetHookSlot()(*this);
    });
  }
  impl_->window->exec();
  // The page widgets sit in the window's stack and would be deleted along with it, so the pages
  // give them up first.
  for (CPropertyPage* page : impl_->shown) page->DestroyWindow();
  impl_->shown.clear();
  impl_->active = -1;
  delete impl_->window;
  impl_->window = nullptr;
  impl_->tabs = nullptr;
  impl_->stack = nullptr;
  impl_->apply = nullptr;
  // A result of 0 means the loop ended without PressButton recording one; it counts as Cancel.
  return impl_->result != 0 ? impl_->result : IDCANCEL;
}

void CPropertySheet::PressButton(UINT id) {
  if (impl_->window == nullptr) return;
  if (id == IDOK) {
    // A refusal leaves the window open with no result set.
    if (!ValidateActivePage() || !ApplyShownPages()) return;
    impl_->result = IDOK;
    impl_->window->Finish(IDOK);
  } else if (id == IDCANCEL) {
    for (CPropertyPage* page : impl_->shown) page->OnCancel();
    impl_->result = IDCANCEL;
    impl_->window->Finish(IDCANCEL);
  } else if (id == ID_APPLY_NOW) {
    if (IsApplyEnabled()) OnApplyNow();
  }
}

BOOL CPropertySheet::IsApplyEnabled() const {
  return impl_->apply != nullptr && impl_->apply->isEnabled() ? TRUE : FALSE;
}

QWidget* CPropertySheet::Widget() const { return impl_->window; }

BOOL CPropertySheet::OnApplyNow() {
  if (!ValidateActivePage() || !ApplyShownPages()) return FALSE;
  EnableApply(FALSE);
  return TRUE;
}

void CPropertySheet::PageModified() {
  bool any = false;
  // All pages are asked, so one page clearing its flag does not disable Apply while another is
  // still modified.
  for (CPropertyPage* page : impl_->pages) any = any || page->IsModified();
  EnableApply(any ? TRUE : FALSE);
}

BOOL CPropertySheet::ValidateActivePage() {
  CPropertyPage* page = GetActivePage();
  return page == nullptr || page->OnKillActive() ? TRUE : FALSE;
}

BOOL CPropertySheet::ApplyShownPages() {
  // Walking pages rather than shown gives tab order instead of visiting order. A refusal stops the
  // walk, but the pages before it have already applied and lost their modified flag. The flag is
  // cleared directly, without calling PageModified for each page.
  for (CPropertyPage* page : impl_->pages) {
    if (!WasShown(page)) continue;
    if (!page->OnApply()) return FALSE;
    page->modified_ = FALSE;
  }
  return TRUE;
}

void CPropertySheet::EnableApply(BOOL enable) {
  if (impl_->apply != nullptr) impl_->apply->setEnabled(enable != FALSE);
}

BOOL CPropertySheet::WasShown(const CPropertyPage* page) const {
  return std::find(impl_->shown.begin(), impl_->shown.end(), page) != impl_->shown.end() ? TRUE : FALSE;
}
