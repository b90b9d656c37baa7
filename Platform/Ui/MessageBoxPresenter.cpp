/*
 * Shows a UserMessage as a modal QMessageBox and translates the pressed button back into an ID
 * answer. ShowToolkitMessageBox reads icon, buttons and default button from the style bits.
 * MakeInterfaceThreadPresenter wraps such a function so that a call from another thread runs on
 * the application's thread and its answer comes back to the caller.
 */
#include "MessageBoxPresenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include "Cp1252.h"

namespace torvi::ui {
namespace {

QMessageBox::Icon IconOf(unsigned style) {
  // The icon codes are values of one four-bit field, not separate flags, so the field is compared
  // whole.
  switch (style & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct Button {
  QMessageBox::StandardButton button;
  int answer;
};

// The buttons in the order the style names them, so MB_DEFBUTTON2 and 3 pick by position.
std::vector<Button> ButtonsOf(unsigned style) {
  switch (style & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    // Other styles get OK alone, so the list is never empty; the default button and back() below
    // depend on that.
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

QString Caption(const UserMessage& message) {
  if (!message.caption.empty()) return QString::fromStdString(Cp1252ToUtf8(message.caption));
  return QGuiApplication::applicationDisplayName();
}

}  // namespace

int ShowToolkitMessageBox(const UserMessage& message) {
  const std::vector<Button> buttons = ButtonsOf(message.style);
  QMessageBox box(IconOf(message.style), Caption(message), QString::fromStdString(Cp1252ToUtf8(message.text)),
                  QMessageBox::NoButton, QApplication::activeWindow());
  for (const Button& b : buttons) box.addButton(b.button);
  // The size checks keep the index inside the list: MB_YESNOCANCEL with MB_DEFBUTTON2 picks index
  // 1, No, while a lone OK button stays at 0.
  std::size_t defaultIndex = 0;
  if ((message.style & MB_DEFBUTTON2) && buttons.size() > 1) defaultIndex = 1;
  if ((message.style & MB_DEFBUTTON3) && buttons.size() > 2) defaultIndex = 2;
  box.setDefaultButton(buttons[defaultIndex].button);
  // Closing the box answers Cancel where there is one, else the only or the "No" button.
  const bool hasCancel = buttons.back().answer == IDCANCEL;
  box.setEscapeButton(hasCancel ? buttons.back().button : buttons.size() == 1 ? buttons[0].button : QMessageBox::No);
  if (message.style & MB_SETFOREGROUND) {
    box.show();
    box.raise();
    box.activateWindow();
  }
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Button& b : buttons) {
    if (b.button == pressed) return b.answer;
  }
  return hasCancel ? IDCANCEL : buttons.back().answer;
}

UserMessagePresenter MakeInterfaceThreadPresenter(UserMessagePresenter show) {
  return [show = std::move(show)](const UserMessage& message) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !show) return DefaultUserMessageAnswer(message.style);
    // Called directly here, because a blocking queued call to the current thread would deadlock.
    if (QThread::currentThread() == app->thread()) return show(message);
    // The worker waits; the interface thread shows the box from its own loop.
    int answer = DefaultUserMessageAnswer(message.style);
    // The call returns only after the lambda has run, so capturing message and answer by reference
    // is sound.
    QMetaObject::invokeMethod(app, [&] { answer = show(message); }, Qt::BlockingQueuedConnection);
    return answer;
  };
}

bool CanShowMessageBoxes() {
  // The cast fails for a missing application and for one that is not a QApplication, which widgets
  // need.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

}  // namespace torvi::ui
