// Answers the next message box on screen (real widgets, offscreen) by pressing the button with
// the given text, and notes what the box showed. For GUI tests only.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

namespace torvi::test {

struct MessageBoxAnswerer {
  explicit MessageBoxAnswerer(const char* press) : button(press) {}
  QString button;
  QString caption, text, defaultText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int boxes = 0;
  // Waits for the box from the event loop the box itself runs.
  void Arm() {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        Arm();
        return;
      }
      ++boxes;
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      if (box->defaultButton()) defaultText = box->defaultButton()->text().remove('&');
      for (QAbstractButton* b : box->buttons()) {
        if (b->text().remove('&') == button) {
          b->click();
          return;
        }
      }
    });
  }
};

}  // namespace torvi::test
