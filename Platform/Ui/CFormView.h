// A view whose client area is a form: the controls of a dialog template laid out inside the view,
// with the dialog's data exchange and its controls' notices handled by the view.
#pragma once

#include <memory>

#include "CDialog.h"
#include "CSize.h"
#include "CView.h"

class CDataExchange;

class CFormView : public CView {
  DECLARE_RUNTIME_CLASS(CFormView, CView)

 public:
  explicit CFormView(UINT templateId);
  ~CFormView() override;

  // The first update builds the form (once the view has its window) and fills its controls.
  void OnInitialUpdate() override;
  // Builds the form's controls inside the view; FALSE without a window or a template.
  BOOL CreateForm();
  BOOL HasForm() const;
  // As a dialog's: TRUE saves and validates, FALSE fills the controls with the notices muted.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  // The form's size in pixels (its template's size in dialog units).
  CSize GetFormSize() const;
  // The parent frame takes the size that shows the whole form and nothing more.
  void ResizeParentToFit();
  UINT GetTemplateId() const { return templateId_; }
  // The dialog that holds the form's controls (control access by id).
  CDialog& Form();
  const CDialog& Form() const;

  virtual void DoDataExchange(CDataExchange* pDX);
  // A control's notice; TRUE when handled.
  virtual BOOL OnControlNotice(UINT id, UINT code);

 private:
  class Panel;
  UINT templateId_;
  std::unique_ptr<Panel> panel_;
};
