// The three option pages as a user sees them in the options sheet: every text readable in its
// control, no control over another, everything inside the page, and the radar list's columns
// and rows visible at once. With TORVI_PAGE_SHOTS set to a folder, each page is also saved there
// as an image to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <cstdlib>
#include <string>

#include "CPropertySheet.h"
#include "DlgPropRadar.h"
#include "DlgPropSignal.h"
#include "DlgPropStat.h"
#include "LibRegistry.h"

namespace {

// What a control's text needs across, in pixels.
int NeededWidth(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* box = qobject_cast<QCheckBox*>(w))
    return w->style()->pixelMetric(QStyle::PM_IndicatorWidth) + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
           fm.horizontalAdvance(box->text()) + 2;
  if (auto* button = qobject_cast<QPushButton*>(w)) return fm.horizontalAdvance(button->text()) + 8;
  if (auto* label = qobject_cast<QLabel*>(w)) return fm.horizontalAdvance(label->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return fm.horizontalAdvance(group->title()) + 16;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    return widest + 2 * w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
  return 0;
}

std::string Describe(QWidget* w) {
  std::string text;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) text = l->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title().toStdString();
  return std::string(w->metaObject()->className()) + " '" + text + "' id " +
         std::to_string(w->property("torviControlId").toInt());
}

void CheckLayout(CPropertyPage& page) {
  QWidget* client = page.Widget();
  ASSERT_NE(client, nullptr);
  const QRect area(QPoint(0, 0), client->size());
  const QList<QWidget*> controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* w : controls) {
    if (w->isHidden()) continue;
    EXPECT_TRUE(area.contains(w->geometry())) << page.GetCaption() << ": " << Describe(w) << " leaves the page";
    EXPECT_LE(NeededWidth(w), w->width()) << page.GetCaption() << ": " << Describe(w) << " is cut";
    if (qobject_cast<QGroupBox*>(w) != nullptr) continue;
    for (QWidget* other : controls) {
      if (other == w || other->isHidden() || qobject_cast<QGroupBox*>(other) != nullptr) continue;
      EXPECT_FALSE(w->geometry().intersects(other->geometry()))
          << page.GetCaption() << ": " << Describe(w) << " over " << Describe(other);
    }
  }
}

void Shoot(CPropertySheet& sheet, const char* name) {
  const char* folder = std::getenv("TORVI_PAGE_SHOTS");
  if (folder == nullptr || *folder == '\0') return;
  sheet.Widget()->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(OptionPagesLayoutTest, EveryTextReadableNothingOverlapsAndTheRadarListShowsAllItsRows) {
  LibRegistry registry{"Kalimo"};
  TimbrixSettings engine;
  static_cast<TimbrixPageSettings&>(engine) = timbrix::BuiltInSettings();
  CDlgPropSignal signal(&engine);
  CDlgPropStat stat(&engine);
  CDlgPropRadar radar(&engine);
  CPropertySheet sheet("Options");
  sheet.AddPage(&signal);
  sheet.AddPage(&stat);
  sheet.AddPage(&radar);
  CPropertySheet::SetModalHook([&](CPropertySheet& shown) {
    shown.Widget()->show();
    CheckLayout(signal);
    Shoot(shown, "signal-page");
    ASSERT_TRUE(shown.SetActivePage(1));
    stat.SetCurSel(CDlgPropStat::IDC_ROWS_NOISE, 1);
    CheckLayout(stat);
    Shoot(shown, "statistics-page");
    ASSERT_TRUE(shown.SetActivePage(2));
    CheckLayout(radar);
    auto* list = qobject_cast<QTreeWidget*>(radar.GetDlgItem(CDlgPropRadar::IDC_LIST));
    ASSERT_NE(list, nullptr);
    list->setCurrentItem(list->topLevelItem(3));
    Shoot(shown, "radar-page");
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) columns += list->columnWidth(c);
    EXPECT_LE(columns, list->viewport()->width()) << "every column in view";
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      const QString name = list->topLevelItem(row)->text(0);
      EXPECT_LT(list->fontMetrics().horizontalAdvance(name), list->columnWidth(0)) << name.toStdString() << " is cut";
    }
    const QRect last = list->visualItemRect(list->topLevelItem(12));
    EXPECT_TRUE(list->viewport()->rect().contains(last)) << "all thirteen indices in view";
    shown.PressButton(IDCANCEL);
  });
  sheet.DoModal();
  CPropertySheet::SetModalHook(nullptr);
}

}  // namespace
