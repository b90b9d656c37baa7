/*
 * Edits one line of text on behalf of a caller's buffer, which must outlive the dialog.
 */
#include "DlgPrompt.h"

#include <algorithm>
#include <cstring>

#include "DataExchange.h"
#include "LibRCResources.h"

namespace chunkel {

namespace {
constexpr int kEdit = 1000;
}

// A null buffer or a zero capacity disables both members, so nothing is read or written through
// them.
DlgPrompt::DlgPrompt(const char* message, char* buffer, std::size_t capacity, CWnd* parent)
    : CDialog((RegisterEditorDialogs(), IDD_PROMPT), parent), buffer_(capacity > 0 ? buffer : nullptr),
      capacity_(buffer != nullptr ? capacity : 0), message_(message != nullptr ? message : "") {
  // strnlen stops at the capacity even when the buffer has no terminating zero.
  if (buffer_ != nullptr) value_.assign(buffer_, strnlen(buffer_, capacity_));
  if (capacity_ > 0 && value_.size() > capacity_ - 1) value_.resize(capacity_ - 1);
}

BOOL DlgPrompt::OnInitDialog() {
  // The edit takes no more than the buffer holds, its zero aside.
  if (capacity_ > 0) LimitText(kEdit, static_cast<int>(std::min<std::size_t>(capacity_ - 1, 1 << 30)));
  const BOOL result = CDialog::OnInitDialog();
  SetWindowText(message_.c_str());
  return result;
}

void DlgPrompt::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kEdit, value_);
  if (pDX->m_bSaveAndValidate && buffer_ != nullptr) {
    // The subtraction cannot wrap, as a non-null buffer_ implies a capacity of at least 1.
    const std::size_t n = std::min(value_.size(), capacity_ - 1);
    std::memcpy(buffer_, value_.data(), n);
    buffer_[n] = '\0';
  }
}

}  // namespace chunkel
