// A settings page or dialog as a user sees it: every text readable in its control, no control
// over another (group boxes frame others), everything inside the client area. With
// TORVI_PAGE_SHOTS set to a folder, SavePageShot also saves a window there as an image to look at.
// For GUI tests only.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "CDialog.h"

namespace torvi::test {

// What a control's text needs across, in pixels.
inline int NeededWidth(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* box = qobject_cast<QCheckBox*>(w))
    return w->style()->pixelMetric(QStyle::PM_IndicatorWidth) + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
           fm.horizontalAdvance(box->text()) + 2;
  if (auto* radio = qobject_cast<QRadioButton*>(w))
    return w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
           w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + fm.horizontalAdvance(radio->text()) + 2;
  if (auto* button = qobject_cast<QPushButton*>(w)) return fm.horizontalAdvance(button->text()) + 8;
  if (auto* label = qobject_cast<QLabel*>(w)) return label->wordWrap() ? 0 : fm.horizontalAdvance(label->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return fm.horizontalAdvance(group->title()) + 16;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    return widest + 2 * w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
  return 0;
}

inline std::string DescribeControl(QWidget* w) {
  std::string text;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) text = l->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title().toStdString();
  return std::string(w->metaObject()->className()) + " '" + text + "' id " +
         std::to_string(w->property("torviControlId").toInt());
}

// Checks the shown controls of a dialog or page; name heads every failure.
inline void CheckDialogLayout(const CDialog& dialog, const std::string& name) {
  QWidget* client = dialog.Widget();
  ASSERT_NE(client, nullptr) << name;
  const QRect area(QPoint(0, 0), client->size());
  const QList<QWidget*> controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* w : controls) {
    if (w->isHidden()) continue;
    EXPECT_TRUE(area.contains(w->geometry())) << name << ": " << DescribeControl(w) << " leaves the page";
    EXPECT_LE(NeededWidth(w), w->width()) << name << ": " << DescribeControl(w) << " is cut";
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name << ": " << DescribeControl(w) << " is cut";
    }
    if (qobject_cast<QGroupBox*>(w) != nullptr) continue;
    for (QWidget* other : controls) {
      if (other == w || other->isHidden() || qobject_cast<QGroupBox*>(other) != nullptr) continue;
      EXPECT_FALSE(w->geometry().intersects(other->geometry()))
          << name << ": " << DescribeControl(w) << " over " << DescribeControl(other);
    }
  }
}

// The window as an image in the folder TORVI_PAGE_SHOTS names, as <name>.png; nothing without it.
inline void SavePageShot(QWidget* window, const char* name) {
  const char* folder = std::getenv("TORVI_PAGE_SHOTS");
  if (folder == nullptr || *folder == '\0' || window == nullptr) return;
  window->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

}  // namespace torvi::test
