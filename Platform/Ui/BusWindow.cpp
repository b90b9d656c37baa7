/*
 * Connects a window to the message bus and gives it timers. Bus messages enter through Receive;
 * Fire turns timer signals into WM_TIMER messages, which join them there once the application's
 * filter has let them pass. Receive handles raise requests itself and hands the rest to the
 * window's procedure. Close ends both sources.
 */
#include "BusWindow.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "WindowEndpoint.h"

namespace {

constexpr UINT kShortestTimerMs = 10;

// Registered once per process; 0 means the registration failed, which both users test for.
UINT RaiseMessage() {
  static const UINT message = torvi::sys::RegisterWindowMessage("TorviRaiseWindow");
  return message;
}

}  // namespace

BusWindow::BusWindow(bool topLevel, Procedure procedure, std::function<QWidget*()> widget)
    : topLevel_(topLevel), procedure_(std::move(procedure)), widget_(std::move(widget)) {}

BusWindow::~BusWindow() { Close(); }

HWND BusWindow::Handle() {
  if (!endpoint_) endpoint_ = torvi::sys::WindowEndpoint::Create(topLevel_, [this](const MSG& msg) { Receive(msg); });
  return endpoint_ ? endpoint_->Handle() : 0;
}

HWND BusWindow::ExistingHandle() const { return endpoint_ ? endpoint_->Handle() : 0; }

void BusWindow::Close() {
  // A window often ends from its own timer's message: the timer goes once its signal is done.
  for (auto& [id, timer] : timers_) {
    timer->stop();
    timer.release()->deleteLater();
  }
  timers_.clear();
  endpoint_.reset();
}

UINT BusWindow::SetTimer(UINT id, UINT elapse) {
  if (id == 0) {
    // Killed timers keep their map entry, so their ids count as taken: with 1 and 2 present the
    // answer is 3.
    id = 1;
    while (timers_.count(id) != 0) ++id;
  }
  auto& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [this, id] { Fire(id); });
  }
  timer->start(static_cast<int>(std::max(elapse, kShortestTimerMs)));
  return id;
}

BOOL BusWindow::KillTimer(UINT id) {
  // Stopped, not deleted: KillTimer is often called from the timer's own message.
  const auto found = timers_.find(id);
  // The entry outlives a kill, so only isActive tells a second KillTimer that nothing runs.
  if (found == timers_.end() || !found->second->isActive()) return FALSE;
  found->second->stop();
  return TRUE;
}

void BusWindow::Fire(UINT id) {
  MSG msg;
  // ExistingHandle, so that a timer alone never creates an endpoint; hwnd may be 0.
  msg.hwnd = ExistingHandle();
  msg.message = WM_TIMER;
  msg.wParam = id;
  if (torvi::sys::MessageBus::ApplyFilter(msg)) return;
  Receive(msg);
}

void BusWindow::Receive(const MSG& msg) {
  // Without the zero test a failed registration would turn message 0 into a raise request.
  if (msg.message == RaiseMessage() && RaiseMessage() != 0) {
    if (QWidget* widget = widget_ ? widget_() : nullptr) {
      QWidget* window = widget->window();
      if (window->isMinimized()) window->showNormal();
      window->raise();
      window->activateWindow();
    }
    return;
  }
  if (procedure_) procedure_(msg.message, msg.wParam, msg.lParam);
}

BOOL RaiseSuiteWindow(HWND hwnd) {
  if (hwnd == 0 || hwnd == HWND_BROADCAST || RaiseMessage() == 0) return FALSE;
  return torvi::sys::MessageBus::PostMessage(hwnd, RaiseMessage(), 0, 0);
}
