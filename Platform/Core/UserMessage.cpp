/*
 * Hands a message to the installed presenter and returns its answer, or, without one, traces the
 * message, prints it to stderr and answers as if the default button had been pressed. The
 * presenter is shared by all threads under a mutex.
 */
#include "UserMessage.h"

#include <cstdio>
#include <mutex>

#include "Trace.h"

namespace torvi {
namespace {
std::mutex g_presenterMutex;
UserMessagePresenter g_presenter;
}  // namespace

// The low four bits of the style select the button set. A default button that the set lacks is
// ignored: the third one gives IDCANCEL for MB_YESNOCANCEL but IDYES for MB_YESNO.
int DefaultUserMessageAnswer(unsigned style) {
  const int buttons[] = {IDOK, IDCANCEL, 0};
  const int yesNo[] = {IDYES, IDNO, IDCANCEL};
  const bool asksYesNo = (style & 0xF) == MB_YESNO || (style & 0xF) == MB_YESNOCANCEL;
  const bool hasSecond = (style & 0xF) != MB_OK;
  const bool hasThird = (style & 0xF) == MB_YESNOCANCEL;
  int index = 0;
  if ((style & MB_DEFBUTTON2) && hasSecond) index = 1;
  if ((style & MB_DEFBUTTON3) && hasThird) index = 2;
  return asksYesNo ? yesNo[index] : buttons[index];
}

int ShowUserMessage(const std::string& text, const std::string& caption, unsigned style) {
  UserMessagePresenter presenter;
  {
    std::lock_guard<std::mutex> lock(g_presenterMutex);
    // Called from a copy after unlocking, so a presenter can show another message or be replaced
    // while it waits for an answer.
    presenter = g_presenter;
  }
  if (presenter) return presenter(UserMessage{text, caption, style});
  TraceFormat("MessageBox [%s] %s\n", caption.c_str(), text.c_str());
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return DefaultUserMessageAnswer(style);
}

UserMessagePresenter SetUserMessagePresenter(UserMessagePresenter presenter) {
  std::lock_guard<std::mutex> lock(g_presenterMutex);
  UserMessagePresenter previous = std::move(g_presenter);
  g_presenter = std::move(presenter);
  return previous;
}

}  // namespace torvi
