#include "CWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

CWaitCursor::CWaitCursor() {
  if (QGuiApplication::instance() == nullptr) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  shown_ = true;
}

CWaitCursor::~CWaitCursor() {
  if (shown_) QGuiApplication::restoreOverrideCursor();
}
