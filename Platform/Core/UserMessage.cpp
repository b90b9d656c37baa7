#include "UserMessage.h"

#include <mutex>

#include "Trace.h"

namespace torvi {
namespace {
std::mutex g_mutex;
UserMessagePresenter g_presenter;

int DefaultAnswer(unsigned style) {
  switch (style & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}
}  // namespace

int ShowUserMessage(const std::string& text, const std::string& caption, unsigned style) {
  UserMessagePresenter presenter;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    presenter = g_presenter;
  }
  if (presenter) return presenter(UserMessage{text, caption, style});
  TraceFormat("MessageBox [%s] %s\n", caption.c_str(), text.c_str());
  return DefaultAnswer(style);
}

UserMessagePresenter SetUserMessagePresenter(UserMessagePresenter presenter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  UserMessagePresenter previous = std::move(g_presenter);
  g_presenter = std::move(presenter);
  return previous;
}

}  // namespace torvi
