// Message boxes shown by code below the user interface layer. The user interface installs a
// presenter when a display exists; without one (tests, headless runs, "/p" prints) the message
// goes to standard error and the trace and the default answer is returned at once, so no run
// without a display can block on a box.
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
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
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
// The answer a box gives when nobody is asked: its default button.
int DefaultUserMessageAnswer(unsigned style);
// Replaces the presenter; returns the previous one.
UserMessagePresenter SetUserMessagePresenter(UserMessagePresenter presenter);

}  // namespace torvi
