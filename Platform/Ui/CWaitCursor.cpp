/*
 * Shows the wait cursor for as long as an object lives. Override cursors form a stack, so nested
 * objects each take back their own.
 */
#include "CWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

// Runs on the user-interface thread: at once there, queued behind earlier requests elsewhere.
void OnInterfaceThread(void (*call)()) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    call();
  } else {
    QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
  }
}

}  // namespace

CWaitCursor::CWaitCursor() {
  // A program without a graphical interface has no cursor to change.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  OnInterfaceThread([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
  shown_ = true;
}

CWaitCursor::~CWaitCursor() {
  // The application may already be gone when a long-lived object ends.
  if (shown_ && QCoreApplication::instance() != nullptr) OnInterfaceThread([] { QGuiApplication::restoreOverrideCursor(); });
}
