/*
 * Keeps a process-wide table of tray icons keyed by window and identifier, and turns clicks on
 * them into messages for the owning window. Adding an icon creates the toolkit object, stores it
 * in the table and connects its activation signal. Real clicks and simulated ones meet in the same
 * delivery step, which posts the callback message. Removal, lookup and the tip query work on the
 * table alone and do not ask again whether a notification area exists.
 */
#include "NotifyIcon.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <map>
#include <memory>
#include <utility>

#include "MessageBus.h"

namespace torvi::ui {
namespace {

constexpr std::size_t kTipChars = 63;

struct Icon {
  NotifyIconData data;
  std::unique_ptr<QSystemTrayIcon> tray;
};

// Never destroyed: an icon left at exit must not outlive the toolkit's application in a destructor.
std::map<std::pair<HWND, UINT>, Icon>& Icons() {
  static auto* icons = new std::map<std::pair<HWND, UINT>, Icon>;
  return *icons;
}

// Holds an empty function until one is set, which makes the availability check fall through to the
// toolkit.
std::function<bool()>& Probe() {
  static std::function<bool()> probe;
  return probe;
}

UINT MouseMessage(NotifyActivation activation) {
  switch (activation) {
    case NotifyActivation::Trigger:
      return kNotifyLeftButtonDown;
    case NotifyActivation::Context:
      return kNotifyRightButtonDown;
    case NotifyActivation::DoubleClick:
      return kNotifyLeftDoubleClick;
    case NotifyActivation::MiddleClick:
      return kNotifyMiddleButtonDown;
  }
  return 0;
}

// The identifier travels as the first message parameter and the mouse message as the second, so a
// double click on icon 7 posts (7, 515).
void Deliver(const NotifyIconData& data, NotifyActivation activation) {
  torvi::sys::MessageBus::PostMessage(data.window, data.callbackMessage, data.id, MouseMessage(activation));
}

}  // namespace

bool IsNotifyAreaAvailable() { return Probe() ? Probe()() : QSystemTrayIcon::isSystemTrayAvailable(); }

void SetNotifyAreaProbe(std::function<bool()> probe) { Probe() = std::move(probe); }

BOOL AddNotifyIcon(const NotifyIconData& data) {
  const auto key = std::make_pair(data.window, data.id);
  // Both checks come before the table is indexed, because indexing creates the entry and a refused
  // add must leave none behind.
  if (!IsNotifyAreaAvailable() || Icons().count(key) != 0) return FALSE;
  Icon& icon = Icons()[key];
  icon.data = data;
  // The cut tip is what gets stored, so a 70-character tip is both shown and reported back as its
  // first 63.
  icon.data.tip = data.tip.substr(0, kTipChars);
  icon.tray = std::make_unique<QSystemTrayIcon>();
  if (!data.icon.IsNull()) icon.tray->setIcon(QIcon(QPixmap::fromImage(data.icon.Image())));
  icon.tray->setToolTip(QString::fromLocal8Bit(icon.data.tip.c_str()));
  // The handler captures its own copy, so it holds no reference into the table.
  const NotifyIconData target = icon.data;
  QObject::connect(icon.tray.get(), &QSystemTrayIcon::activated, icon.tray.get(),
                   [target](QSystemTrayIcon::ActivationReason reason) {
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         Deliver(target, NotifyActivation::Trigger);
                         break;
                       case QSystemTrayIcon::Context:
                         Deliver(target, NotifyActivation::Context);
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         Deliver(target, NotifyActivation::DoubleClick);
                         break;
                       case QSystemTrayIcon::MiddleClick:
                         Deliver(target, NotifyActivation::MiddleClick);
                         break;
                       // Other activation reasons post nothing.
                       default:
                         break;
                     }
                   });
  icon.tray->show();
  return TRUE;
}

// Erasing the entry destroys the tray object it owns, and the signal connection ends with it.
BOOL DeleteNotifyIcon(HWND window, UINT id) { return Icons().erase(std::make_pair(window, id)) != 0 ? TRUE : FALSE; }

bool HasNotifyIcon(HWND window, UINT id) { return Icons().count(std::make_pair(window, id)) != 0; }

std::string GetNotifyIconTip(HWND window, UINT id) {
  const auto found = Icons().find(std::make_pair(window, id));
  return found != Icons().end() ? found->second.data.tip : std::string();
}

BOOL ActivateNotifyIcon(HWND window, UINT id, NotifyActivation activation) {
  const auto found = Icons().find(std::make_pair(window, id));
  if (found == Icons().end()) return FALSE;
  Deliver(found->second.data, activation);
  return TRUE;
}

}  // namespace torvi::ui
