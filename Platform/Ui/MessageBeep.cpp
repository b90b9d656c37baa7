/*
 * Beeps through Qt, and stays silent when no QApplication exists.
 */
#include "MessageBeep.h"

#include <QApplication>

namespace torvi::ui {

void MessageBeep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) QApplication::beep();
}

}  // namespace torvi::ui
