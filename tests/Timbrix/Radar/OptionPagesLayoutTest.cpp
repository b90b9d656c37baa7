// The three option pages as a user sees them in the options sheet: every text readable in its
// control, no control over another, everything inside the page, and the radar list's columns
// and rows visible at once. With TORVI_PAGE_SHOTS set to a folder, each page is also saved there
// as an image to look at.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>

#include "CPropertySheet.h"
#include "DialogLayoutCheck.h"
#include "DlgPropRadar.h"
#include "DlgPropSignal.h"
#include "DlgPropStat.h"
#include "LibRegistry.h"

namespace {

using torvi::test::CheckDialogLayout;

void CheckLayout(CPropertyPage& page) { CheckDialogLayout(page, page.GetCaption()); }

void Shoot(CPropertySheet& sheet, const char* name) { torvi::test::SavePageShot(sheet.Widget(), name); }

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
