#include "CFormView.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

#include "CFrameWnd.h"
#include "DataExchange.h"
#include "DialogControls.h"

class CFormView::Panel : public CDialog {
 public:
  Panel(UINT templateId, CFormView* view) : CDialog(templateId), view_(view) {}
  void DoDataExchange(CDataExchange* pDX) override { view_->DoDataExchange(pDX); }
  BOOL OnCommand(UINT id, UINT code) override { return view_->OnControlNotice(id, code); }
  // A form has no OK or Cancel to end it: Enter and Escape do nothing.
  void OnOK() override {}
  void OnCancel() override {}
  // The view fills the controls at its first update.
  BOOL OnInitDialog() override { return TRUE; }

 private:
  CFormView* view_;
};

CFormView::CFormView(UINT templateId) : templateId_(templateId), panel_(std::make_unique<Panel>(templateId, this)) {}

CFormView::~CFormView() {
  if (panel_) panel_->DestroyWindow();
}

BOOL CFormView::CreateForm() {
  if (panel_->HasWindow()) return TRUE;
  if (Widget() == nullptr || torvi::ui::FindDialogTemplate(templateId_) == nullptr) return FALSE;
  if (!panel_->CreateInside(Widget())) return FALSE;
  const CSize size = GetFormSize();
  panel_->Widget()->setGeometry(0, 0, size.cx, size.cy);
  panel_->Widget()->show();
  Widget()->setMinimumSize(size.cx, size.cy);
  return TRUE;
}

BOOL CFormView::HasForm() const { return panel_->HasWindow(); }

void CFormView::OnInitialUpdate() {
  CreateForm();
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}

BOOL CFormView::UpdateData(BOOL saveAndValidate) {
  if (!panel_->HasWindow()) return FALSE;
  return panel_->UpdateData(saveAndValidate);
}

CSize CFormView::GetFormSize() const {
  const DialogTemplate* form = torvi::ui::FindDialogTemplate(templateId_);
  if (form == nullptr) return CSize(0, 0);
  CRect rect(0, 0, form->cx, form->cy);
  if (panel_->HasWindow()) {
    panel_->MapDialogRect(&rect);
  } else {
    const QSize units = torvi::ui::DialogBaseUnits(torvi::ui::DialogFont(form->faceName, form->pointSize));
    rect = CRect(0, 0, form->cx * units.width() / 4, form->cy * units.height() / 8);
  }
  return CSize(rect.Width(), rect.Height());
}

void CFormView::ResizeParentToFit() {
  CFrameWnd* frame = GetParentFrame();
  QWidget* outer = OuterWidget();
  if (frame == nullptr || frame->Widget() == nullptr || outer == nullptr) return;
  QWidget* window = frame->Widget();
  const CSize form = GetFormSize();
  if (form.cx <= 0 || form.cy <= 0) return;
  // With the view held at the form's size, the frame's smallest size is exactly what it adds
  // around the view (menu, toolbar, status bar) plus the form; the view may grow again later.
  outer->setFixedSize(form.cx, form.cy);
  if (window->layout() != nullptr) {
    window->layout()->invalidate();
    window->layout()->activate();
    window->resize(window->layout()->totalMinimumSize());
    window->layout()->activate();
  }
  outer->setMinimumSize(form.cx, form.cy);
  outer->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

CDialog& CFormView::Form() { return *panel_; }

const CDialog& CFormView::Form() const { return *panel_; }

void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::OnControlNotice(UINT, UINT) { return FALSE; }
