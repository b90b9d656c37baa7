// A one-line prompt (a sampling rate, a target path): the message is the caption, the caller's
// buffer gives the starting text and receives the value on OK only, never past its capacity.
#pragma once

#include <cstddef>
#include <string>

#include "CDialog.h"

namespace chunkel {

class DlgPrompt : public CDialog {
  DECLARE_RUNTIME_CLASS(DlgPrompt, CDialog)

 public:
  // `capacity` is the size of the buffer, its terminating zero included.
  DlgPrompt(const char* message, char* buffer, std::size_t capacity, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  const std::string& Value() const { return value_; }

 private:
  std::string value_;
  char* buffer_;
  std::size_t capacity_;
  std::string message_;
};

}  // namespace chunkel
