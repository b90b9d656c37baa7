// The state of one command as its update handler decides it (enabled, checked, radio mark).
#pragma once

#include "WinTypes.h"

class CCmdUI {
 public:
  explicit CCmdUI(UINT id) : m_nID(id) {}
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE) { enabled_ = on; }
  virtual void SetCheck(int check = 1) { checked_ = check; }
  virtual void SetRadio(BOOL on = TRUE) {
    radio_ = on;
    checked_ = on ? 1 : 0;
  }
  BOOL IsEnabled() const { return enabled_; }
  int GetCheck() const { return checked_; }
  BOOL IsRadio() const { return radio_; }

  UINT m_nID;

 private:
  BOOL enabled_ = FALSE;
  int checked_ = 0;
  BOOL radio_ = FALSE;
};
