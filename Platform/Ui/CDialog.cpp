/*
 * Runs dialogs built from numbered templates on Qt widgets. Impl::Build makes the window and its
 * controls, OnInitDialog then fills them once per window, and control notices return through
 * Impl::Notice to OnCommand and, for unhandled OK and Cancel clicks, to OnOK and OnCancel.
 * DoModal, Create and CreateInside share this path, but DoModal also waits for the dialog to end
 * and then destroys the window. Item methods find their widget by id in Impl::controls and check
 * its class before using it. Code that fills controls can raise suppressNotices, so that the
 * dialog does not react to its own changes.
 */
#include "CDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <map>

#include "BusWindow.h"
#include "CWnd.h"
#include "DataExchange.h"
#include "DebugAssert.h"
#include "DialogControls.h"
#include "Trace.h"

using torvi::ui::FromCp1252;
using torvi::ui::ToCp1252;

namespace {

// One hook serves all dialogs of the program; the function static creates it at first use.
CDialog::ModalHook& ModalHookSlot() {
  static CDialog::ModalHook hook;
  return hook;
}

// Rounds to the nearest whole number, halves away from zero: 7 * 6 / 4 is (42 + 2) / 4 = 11, and
// -7 * 6 / 4 is -11. A zero divisor gives 0.
int MulDiv(int a, int b, int c) { return c == 0 ? 0 : (a * b + (a * b >= 0 ? c / 2 : -c / 2)) / c; }

// The top-level window of a dialog: Esc and the close box go through OnCancel, like the class
// library's dialogs, so a subclass may refuse.
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
  // Ends the exec() loop in which DoModal waits.
  void Finish(int result) { QDialog::done(result); }
  // Called before the window is deleted, so that late Qt events no longer reach the CDialog.
  void Detach() { owner_ = nullptr; }

 protected:
  void reject() override {
    if (owner_ != nullptr) owner_->OnCancel();
    else QDialog::reject();
  }
  void closeEvent(QCloseEvent* e) override {
    // Keeps Qt from closing the window itself; it closes only if OnCancel goes on to end the
    // dialog.
    e->ignore();
    if (owner_ != nullptr) owner_->OnCancel();
  }

 private:
  CDialog* owner_;
};

}  // namespace

// The window and its controls come and go with Build and Destroy, while owner, template id and
// parent stay.
struct CDialog::Impl {
  CDialog* owner = nullptr;
  UINT templateId = 0;
  CWnd* parent = nullptr;
  // Qt clears this when a parent widget deletes the window first.
  QPointer<QWidget> window;
  DialogWindow* dialog = nullptr;  // the top-level window; null for a panel inside another widget
  // Holds controls by id for lookup only; the widgets belong to the window.
  std::map<int, QWidget*> controls;
  QFont font;
  QSize baseUnits;
  // 0 means that no result was set, which DoModal reports as IDCANCEL.
  int result = 0;
  // A count rather than a flag, so that calls can nest: SetCurSel inside UpdateData(FALSE) takes
  // it from 1 to 2 and back to 1, and notices stay off.
  int suppressNotices = 0;
  // Limits OnInitDialog to once per window; Destroy clears it for the next window.
  bool initialised = false;
  std::unique_ptr<BusWindow> bus;

  bool Build(QWidget* qtParent, bool topLevel);
  // OnCommand sees each notice first, and a nonzero answer ends the matter. Otherwise only clicks
  // on IDOK and IDCANCEL have a default action.
  void Notice(int id, UINT code) {
    if (suppressNotices > 0) return;
    if (owner->OnCommand(static_cast<UINT>(id), code)) return;
    if (code != BN_CLICKED) return;
    if (id == IDOK) owner->OnOK();
    else if (id == IDCANCEL) owner->OnCancel();
  }
  QWidget* Control(int id) const {
    auto it = controls.find(id);
    return it != controls.end() ? it->second : nullptr;
  }
  // Turns dialog units into pixels: a horizontal unit is a quarter of the base width, a vertical
  // one an eighth of the base height. With base units 6 by 13, x = 50 gives 75 and y = 14 gives
  // 182 / 8, rounded to 23.
  QRect Pixels(int x, int y, int cx, int cy) const {
    return QRect(MulDiv(x, baseUnits.width(), 4), MulDiv(y, baseUnits.height(), 8), MulDiv(cx, baseUnits.width(), 4),
                 MulDiv(cy, baseUnits.height(), 8));
  }
  // Detaches the dialog before deleting it, then forgets the control pointers, which died with the
  // window. The result is kept, so GetResult still answers afterwards.
  void Destroy() {
    if (bus) bus->Close();
    if (dialog != nullptr) dialog->Detach();
    delete window.data();
    window = nullptr;
    dialog = nullptr;
    controls.clear();
    initialised = false;
  }
};

// Does nothing when the window exists already, so the callers need their own initialised check. An
// unknown template id gives false and no window.
bool CDialog::Impl::Build(QWidget* qtParent, bool topLevel) {
  if (window != nullptr) return true;
  const DialogTemplate* t = torvi::ui::FindDialogTemplate(templateId);
  if (t == nullptr) {
    torvi::TraceFormat("CDialog::Create, no dialog template %u", templateId);
    ASSERT(t != nullptr);
    return false;
  }
  font = torvi::ui::DialogFont(t->faceName, t->pointSize);
  // Must be set before the first call of Pixels, which scales by these units.
  baseUnits = torvi::ui::DialogBaseUnits(font);
  if (topLevel) {
    dialog = new DialogWindow(owner, qtParent);
    window = dialog;
    dialog->setWindowTitle(FromCp1252(t->caption));
  } else {
    window = new QWidget(qtParent);
  }
  window->setFont(font);
  const QRect client = Pixels(0, 0, t->cx, t->cy);
  window->resize(client.size());
  // A top-level dialog cannot be resized by the user; a panel is left free for its parent to size.
  if (dialog != nullptr) dialog->setFixedSize(client.size());
  QWidget* previous = nullptr;
  QRect covered;
  for (const DialogControlTemplate& c : t->controls) {
    // The callback holds a pointer to this Impl, so the controls must not outlive it; ~CDialog
    // destroys the window while the Impl still exists.
    QWidget* made = torvi::ui::MakeDialogControl(c, window, Pixels(c.x, c.y, c.cx, c.cy), previous,
                                                 [this](int id, UINT code) { Notice(id, code); });
    // IDC_STATIC items cannot be told apart by id and are left out. Of other controls sharing an
    // id, the last one made is found.
    if (c.id != IDC_STATIC) controls[c.id] = made;
    covered |= made->geometry();
    previous = made;
  }
  // Without a caption the window shrinks to its controls, keeping the left and top margins:
  // controls covering 100 by 50 from (10, 8) give a window of 110 by 58.
  if (dialog != nullptr && t->captionless) {
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    if (!covered.isEmpty()) dialog->setFixedSize(covered.size() + QSize(covered.left(), covered.top()));
  }
  return true;
}

// Makes no window yet. The bus asks for the window through a function because it changes with each
// Build and Destroy.
CDialog::CDialog(UINT templateId, CWnd* parent) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->templateId = templateId;
  impl_->parent = parent;
  impl_->bus = std::make_unique<BusWindow>(
      true, [this](UINT message, WPARAM wParam, LPARAM lParam) { WindowProc(message, wParam, lParam); },
      [this] { return impl_->window.data(); });
}

CDialog::~CDialog() { impl_->Destroy(); }

// This is the handle of the bus window, not of the Qt widget.
HWND CDialog::GetSafeHwnd() { return impl_->bus->Handle(); }

UINT CDialog::SetTimer(UINT id, UINT elapse) { return impl_->bus->SetTimer(id, elapse); }

BOOL CDialog::KillTimer(UINT id) { return impl_->bus->KillTimer(id); }

// Only timer messages are acted on, with the timer's id in wParam.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER) OnTimer(static_cast<UINT>(wParam));
  return 0;
}

void CDialog::OnTimer(UINT) {}

// Hands back the previous hook, so that a caller can restore it.
CDialog::ModalHook CDialog::SetModalHook(ModalHook hook) {
  ModalHook previous = std::move(ModalHookSlot());
  ModalHookSlot() = std::move(hook);
  return previous;
}

// Uses a window already made by Create without initialising it again. Answers -1 when the template
// is not found.
int CDialog::DoModal() {
  QWidget* qtParent = impl_->parent != nullptr ? impl_->parent->Widget() : nullptr;
  if (!impl_->Build(qtParent, true)) return -1;
  impl_->result = 0;
  if (!impl_->initialised) {
    // Set before the call, so that a Create from within OnInitDialog does not start it again.
    impl_->initialised = true;
    OnInitDialog();
  }
  DialogWindow* window = impl_->dialog;
  if (ModalHookSlot()) {
    // The zero delay runs the hook inside the exec() loop below. Tying the timer to the window
    // cancels the call if the window goes first, and the hook is tested again because it may be
    // removed in between.
    QTimer::singleShot(0, window, [this] {
      if (ModalHookSlot()) ModalHookSlot()(*this);
    });
  }
  window->exec();
  // The controls are gone after Destroy, so callers must read what UpdateData stored, not the
  // controls. EndDialog(0) also comes out as IDCANCEL.
  const int result = impl_->result != 0 ? impl_->result : IDCANCEL;
  impl_->Destroy();
  return result;
}

// The window is made but not shown; ShowWindow does that. A parent given here replaces the
// constructor's for later calls too.
BOOL CDialog::Create(CWnd* parent) {
  if (parent != nullptr) impl_->parent = parent;
  QWidget* qtParent = impl_->parent != nullptr ? impl_->parent->Widget() : nullptr;
  if (!impl_->Build(qtParent, true)) return FALSE;
  if (!impl_->initialised) {
    impl_->initialised = true;
    OnInitDialog();
  }
  return TRUE;
}

// A panel has no DialogWindow, so EndDialog only records a result and leaves it on screen.
BOOL CDialog::CreateInside(QWidget* parent) {
  if (!impl_->Build(parent, false)) return FALSE;
  if (!impl_->initialised) {
    impl_->initialised = true;
    OnInitDialog();
  }
  return TRUE;
}

BOOL CDialog::DestroyWindow() {
  if (impl_->window == nullptr) return FALSE;
  impl_->Destroy();
  return TRUE;
}

// Centres the frame, title bar included, within the screen area left free by task bars and the
// like.
void CDialog::CenterWindow() {
  if (impl_->window == nullptr) return;
  const QScreen* screen = impl_->window->screen() != nullptr ? impl_->window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = impl_->window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  impl_->window->move(frame.topLeft());
}

// Any command other than SW_HIDE shows the window. The answer is whether it was visible before.
BOOL CDialog::ShowWindow(int command) {
  if (impl_->window == nullptr) return FALSE;
  const bool wasVisible = impl_->window->isVisible();
  impl_->window->setVisible(command != SW_HIDE);
  return wasVisible ? TRUE : FALSE;
}

// Stores the result before Finish lets DoModal go on. A dialog made by Create is only hidden and
// keeps its window until DestroyWindow.
void CDialog::EndDialog(int result) {
  impl_->result = result;
  if (impl_->dialog != nullptr) impl_->dialog->Finish(result);
}

int CDialog::GetResult() const { return impl_->result; }

BOOL CDialog::HasWindow() const { return impl_->window != nullptr ? TRUE : FALSE; }

// TRUE reads the controls into the members, FALSE writes them out. Notices are held back only when
// writing, so that filling a control does not look like user input to OnCommand.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  if (!saveAndValidate) ++impl_->suppressNotices;
  DoDataExchange(&dx);
  if (!saveAndValidate) --impl_->suppressNotices;
  return dx.Failed() ? FALSE : TRUE;
}

void CDialog::SetWindowText(const char* text) {
  if (impl_->window != nullptr) impl_->window->setWindowTitle(FromCp1252(text != nullptr ? text : ""));
}

std::string CDialog::GetWindowText() const {
  return impl_->window != nullptr ? ToCp1252(impl_->window->windowTitle()) : std::string();
}

BOOL CDialog::HasControl(int id) const { return impl_->Control(id) != nullptr ? TRUE : FALSE; }

// The widget's class decides what its text is. An unknown id gives a null widget, which fails each
// cast, so nothing happens; a combo box that is not editable is left alone too.
void CDialog::SetDlgItemText(int id, const char* text) {
  QWidget* w = impl_->Control(id);
  const std::string given = text != nullptr ? text : "";
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(FromCp1252(given));
  else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) area->setPlainText(FromCp1252(given));
  else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(torvi::ui::StaticLabelText(given));
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(FromCp1252(given));
  else if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(FromCp1252(given));
  else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable())
    combo->setEditText(FromCp1252(given));
}

std::string CDialog::GetDlgItemText(int id) const {
  QWidget* w = impl_->Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return ToCp1252(edit->text());
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return ToCp1252(area->toPlainText());
  if (auto* label = qobject_cast<QLabel*>(w)) return ToCp1252(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return ToCp1252(button->text());
  if (auto* box = qobject_cast<QGroupBox*>(w)) return ToCp1252(box->title());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return ToCp1252(combo->currentText());
  return std::string();
}

// Any value but BST_UNCHECKED checks the button; there is no third state.
void CDialog::CheckDlgButton(int id, UINT check) {
  auto* button = qobject_cast<QAbstractButton*>(impl_->Control(id));
  if (button == nullptr) return;
  QButtonGroup* group = button->group();
  // An exclusive group never lets its checked button go; lift that to leave none checked.
  if (group != nullptr && check == BST_UNCHECKED) group->setExclusive(false);
  button->setChecked(check != BST_UNCHECKED);
  if (group != nullptr && check == BST_UNCHECKED) group->setExclusive(true);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(impl_->Control(id));
  return button != nullptr && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::EnableDlgItem(int id, BOOL enable) {
  if (QWidget* w = impl_->Control(id)) w->setEnabled(enable != FALSE);
}

BOOL CDialog::IsDlgItemEnabled(int id) const {
  QWidget* w = impl_->Control(id);
  return w != nullptr && w->isEnabled() ? TRUE : FALSE;
}

void CDialog::ShowDlgItem(int id, BOOL show) {
  if (QWidget* w = impl_->Control(id)) w->setVisible(show != FALSE);
}

// Tests the item's own hidden flag, so an item counts as visible while its dialog is not yet
// shown.
BOOL CDialog::IsDlgItemVisible(int id) const {
  QWidget* w = impl_->Control(id);
  return w != nullptr && !w->isHidden() ? TRUE : FALSE;
}

// Selects the text of a line edit, so that typing replaces it, and notes the id on the window for
// GetFocusId.
void CDialog::GotoDlgCtrl(int id) {
  QWidget* w = impl_->Control(id);
  if (w == nullptr) return;
  w->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  if (impl_->window != nullptr) impl_->window->setProperty("torviFocusId", id);
}

int CDialog::GetFocusId() const {
  if (impl_->window == nullptr) return 0;
  QWidget* focus = impl_->window->focusWidget();
  for (const auto& [id, w] : impl_->controls)
    if (w == focus) return id;
  // Without an active window (offscreen runs) Qt reports no focus; the last GotoDlgCtrl holds.
  return impl_->window->property("torviFocusId").toInt();
}

// A limit of zero or less restores the line edit's usual maximum of 32767.
void CDialog::LimitText(int id, int chars) {
  if (auto* edit = qobject_cast<QLineEdit*>(impl_->Control(id))) edit->setMaxLength(chars > 0 ? chars : 32767);
}

// Clearing a list also changes its selection, which would otherwise reach OnCommand as a notice.
void CDialog::ResetContent(int id) {
  QWidget* w = impl_->Control(id);
  ++impl_->suppressNotices;
  if (auto* combo = qobject_cast<QComboBox*>(w)) combo->clear();
  if (auto* list = qobject_cast<QListWidget*>(w)) list->clear();
  --impl_->suppressNotices;
}

// Answers the new item's index, or -1 when the control holds no list. A sorted combo box ignores
// case and puts equal items after those present: adding "APPLE" to "Apple", "Pear" gives index 1.
// Later insertions may shift the indexes.
int CDialog::AddString(int id, const char* text) {
  QWidget* w = impl_->Control(id);
  const QString item = FromCp1252(text != nullptr ? text : "");
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->insertPolicy() == QComboBox::InsertAlphabetically) {
      int at = 0;
      while (at < combo->count() && QString::compare(combo->itemText(at), item, Qt::CaseInsensitive) <= 0) ++at;
      combo->insertItem(at, item);
      return at;
    }
    combo->addItem(item);
    return combo->count() - 1;
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->addItem(item);
    return list->count() - 1;
  }
  return -1;
}

int CDialog::GetCurSel(int id) const {
  QWidget* w = impl_->Control(id);
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(w)) return list->currentRow();
  return -1;
}

void CDialog::SetCurSel(int id, int index) {
  QWidget* w = impl_->Control(id);
  ++impl_->suppressNotices;
  if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(index);
  if (auto* list = qobject_cast<QListWidget*>(w)) list->setCurrentRow(index);
  --impl_->suppressNotices;
}

int CDialog::GetCount(int id) const {
  QWidget* w = impl_->Control(id);
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->count();
  if (auto* list = qobject_cast<QListWidget*>(w)) return list->count();
  return 0;
}

void CDialog::SetUpDownRange(int id, int lower, int upper) { torvi::ui::SetUpDownRange(impl_->Control(id), lower, upper); }

// Sets both limits to 0 when no range can be read.
void CDialog::GetUpDownRange(int id, int& lower, int& upper) const {
  if (!torvi::ui::GetUpDownRange(impl_->Control(id), lower, upper)) lower = upper = 0;
}

void CDialog::SetUpDownPos(int id, int position) { torvi::ui::SetUpDownPos(impl_->Control(id), position); }

int CDialog::GetUpDownPos(int id) const { return torvi::ui::GetUpDownPos(impl_->Control(id)); }

// A new range can force the slider to another value, so notices are held back here as well.
void CDialog::SetTrackbarRange(int id, int lower, int upper) {
  auto* slider = qobject_cast<QSlider*>(impl_->Control(id));
  if (slider == nullptr) return;
  ++impl_->suppressNotices;
  slider->setRange(lower, upper);
  --impl_->suppressNotices;
}

void CDialog::GetTrackbarRange(int id, int& lower, int& upper) const {
  auto* slider = qobject_cast<QSlider*>(impl_->Control(id));
  lower = slider != nullptr ? slider->minimum() : 0;
  upper = slider != nullptr ? slider->maximum() : 0;
}

void CDialog::SetTrackbarTicFreq(int id, int frequency) {
  if (auto* slider = qobject_cast<QSlider*>(impl_->Control(id))) slider->setTickInterval(frequency);
}

int CDialog::GetTrackbarTicFreq(int id) const {
  auto* slider = qobject_cast<QSlider*>(impl_->Control(id));
  return slider != nullptr ? slider->tickInterval() : 0;
}

void CDialog::SetTrackbarPos(int id, int position) {
  auto* slider = qobject_cast<QSlider*>(impl_->Control(id));
  if (slider == nullptr) return;
  ++impl_->suppressNotices;
  slider->setValue(position);
  --impl_->suppressNotices;
}

int CDialog::GetTrackbarPos(int id) const {
  auto* slider = qobject_cast<QSlider*>(impl_->Control(id));
  return slider != nullptr ? slider->value() : 0;
}

void CDialog::SetProgressRange(int id, int lower, int upper) {
  auto* bar = qobject_cast<QProgressBar*>(impl_->Control(id));
  if (bar == nullptr) return;
  // An empty or reversed range shows an empty bar rather than the busy animation.
  if (upper <= lower) upper = lower + 1;
  bar->setRange(lower, upper);
}

void CDialog::GetProgressRange(int id, int& lower, int& upper) const {
  auto* bar = qobject_cast<QProgressBar*>(impl_->Control(id));
  lower = bar != nullptr ? bar->minimum() : 0;
  upper = bar != nullptr ? bar->maximum() : 0;
}

// QProgressBar ignores values outside its range; clamping makes 120 in a range of 0 to 100 show a
// full bar instead of the old position.
void CDialog::SetProgressPos(int id, int position) {
  auto* bar = qobject_cast<QProgressBar*>(impl_->Control(id));
  if (bar == nullptr) return;
  bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

int CDialog::GetProgressPos(int id) const {
  auto* bar = qobject_cast<QProgressBar*>(impl_->Control(id));
  return bar != nullptr ? bar->value() : 0;
}

// Takes Qt's click path, so a disabled button does nothing.
void CDialog::ClickDlgButton(int id) {
  if (auto* button = qobject_cast<QAbstractButton*>(impl_->Control(id))) button->click();
}

// QRect::right() is the last pixel inside, so the edges are computed from the size: left 10 and
// width 20 give 30, not 29.
CRect CDialog::GetDlgItemRect(int id) const {
  QWidget* w = impl_->Control(id);
  if (w == nullptr) return CRect(0, 0, 0, 0);
  const QRect r = w->geometry();
  return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

CSize CDialog::GetBaseUnits() const { return CSize(impl_->baseUnits.width(), impl_->baseUnits.height()); }

// Usable only after Build has set the base units. Position and size are rounded separately: with
// base width 6, left 1 and right 4 become 2 and 2 + 5 = 7, though 4 alone maps to 6.
void CDialog::MapDialogRect(CRect* rect) const {
  if (rect == nullptr) return;
  const QRect r = impl_->Pixels(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  *rect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

CSize CDialog::GetClientSize() const {
  if (impl_->window == nullptr) return CSize(0, 0);
  return CSize(impl_->window->width(), impl_->window->height());
}

UINT CDialog::GetTemplateId() const { return impl_->templateId; }

QWidget* CDialog::GetDlgItem(int id) const { return impl_->Control(id); }

QWidget* CDialog::Widget() const { return impl_->window; }

// An override that skips this leaves the controls without the members' values unless it calls
// UpdateData itself.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// FALSE means not handled, which lets Notice apply its default for OK and Cancel.
BOOL CDialog::OnCommand(UINT, UINT) { return FALSE; }

// The dialog stays open when the exchange fails.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// Ends without reading the controls, so the members keep their values.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
