// Message boxes shown by code below the user interface layer. The user interface installs a
// presenter; without one (tests, headless runs) the message goes to the trace and the default
// answer is returned.
#pragma once

#include <functional>
#include <string>

namespace torvi {

// Windows message box styles and answers the suite uses.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONHAND = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_SETFOREGROUND = 0x10000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct UserMessage {
  std::string text;     // CP1252
  std::string caption;  // CP1252
  unsigned style = MB_OK;
};

using UserMessagePresenter = std::function<int(const UserMessage&)>;

// Shows the message and returns the answer (IDOK, IDYES ...).
int ShowUserMessage(const std::string& text, const std::string& caption, unsigned style);
// Replaces the presenter; returns the previous one.
UserMessagePresenter SetUserMessagePresenter(UserMessagePresenter presenter);

}  // namespace torvi
