// A modal property sheet: tabs of pages, OK, Cancel and Apply (id 12321, enabled once a page is
// modified). OK and Apply validate the active page first and stop when it refuses a value; then
// every page shown so far applies (its OK handler).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Object.h"
#include "WinTypes.h"

class CPropertyPage;
class CWnd;
class QWidget;

constexpr UINT ID_APPLY_NOW = 12321;

class CPropertySheet : public CObject {
  DECLARE_RUNTIME_CLASS(CPropertySheet, CObject)

 public:
  CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;
  CPropertySheet(const CPropertySheet&) = delete;
  CPropertySheet& operator=(const CPropertySheet&) = delete;

  // Pages stay the caller's.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const;
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Leaves the active page only when it validates; FALSE otherwise.
  BOOL SetActivePage(int index);

  // IDOK or IDCANCEL.
  int DoModal();
  // Buttons as the user presses them: IDOK, IDCANCEL or ID_APPLY_NOW.
  void PressButton(UINT id);
  BOOL IsApplyEnabled() const;
  std::string GetCaption() const { return caption_; }
  QWidget* Widget() const;

  using ModalHook = std::function<void(CPropertySheet&)>;
  static ModalHook SetModalHook(ModalHook hook);

  // Apply: the active page's exchange, then every shown page's OnApply; FALSE when refused.
  virtual BOOL OnApplyNow();

  // Pages report their modified state here.
  void PageModified();

 protected:
  // The active page's exchange and validation; FALSE when it refused a value.
  BOOL ValidateActivePage();
  // OnApply of every page shown so far, in page order; FALSE when one refused.
  BOOL ApplyShownPages();
  void EnableApply(BOOL enable);
  BOOL WasShown(const CPropertyPage* page) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string caption_;
};
