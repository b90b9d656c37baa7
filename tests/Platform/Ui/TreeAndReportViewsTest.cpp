// The tree view (levels, sorted children, navigation, selection notices) and the list view in
// report mode (columns, texts given on request, stable callback sorting, hit test, heading
// clicks), on real widgets; and image lists cut from a strip with a transparent colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "CFrameWnd.h"
#include "CImageList.h"
#include "CListView.h"
#include "CTreeView.h"

namespace {

// Writes each notice as the new item's text, "<" and the old item's text. The first selection has
// no old item and is expected as "Bernard<", so GetItemText must give an empty text for it.
class NoticeTree : public CTreeView {
 public:
  void OnSelChanged(HTREEITEM newItem, HTREEITEM oldItem) override {
    notices.push_back(GetItemText(newItem) + "<" + GetItemText(oldItem));
  }
  std::vector<std::string> notices;
};

struct Row {
  std::string name;
  int rank;
};

class ReportList : public CListView {
 public:
  ReportList() { SetViewStyle(LVS_REPORT); }
  // The item's data is the address of a Row, so the rows must neither move nor go away while the
  // list holds them.
  std::string OnGetItemText(int, int column, LPARAM data) override {
    ++requests;
    const Row* row = reinterpret_cast<const Row*>(data);
    return column == 0 ? row->name : std::to_string(row->rank);
  }
  void OnColumnClick(int column) override { clicks.push_back(column); }
  void OnDblClk() override { doubleClicked = HitTest(GetLastDblClkPoint()); }
  // Returns zero for equal ranks, which leaves their order to SortItems. The small ranks used here
  // keep the subtraction from overflowing.
  static int ByRank(LPARAM a, LPARAM b, LPARAM) {
    return reinterpret_cast<const Row*>(a)->rank - reinterpret_cast<const Row*>(b)->rank;
  }
  int requests = 0;
  // -2 is neither a row nor HitTest's -1 for a miss, so a double click that never arrived can be
  // told from one beside the rows.
  int doubleClicked = -2;
  std::vector<int> clicks;
};

}  // namespace

TEST(TreeView, LevelsSortedChildrenAndSelectionNotices) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("tree"));
  NoticeTree tree;
  // The style has to be set before Create; the same kind of call is refused below once the tree
  // exists.
  ASSERT_TRUE(tree.SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS));
  ASSERT_TRUE(tree.Create(nullptr, 200, 200));
  frame.SetActiveView(&tree);
  frame.ShowWindow(SW_SHOWNORMAL);
  EXPECT_FALSE(tree.SetTreeStyle(0)) << "the tree exists";

  CImageList images;
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(Qt::blue);
  ASSERT_TRUE(images.CreateFromStrip(strip, 16, RGB(255, 0, 255)));
  tree.SetImageList(&images, TVSIL_NORMAL);
  const HTREEITEM monday = tree.InsertItem("Monday", 0, 0);
  const HTREEITEM tuesday = tree.InsertItem("Tuesday", 0, 0, TVI_ROOT, TVI_LAST);
  for (const char* name : {"Martin", "Dupont", "\xc9lodie", "Bernard"}) tree.InsertItem(name, 1, 1, monday);
  ASSERT_TRUE(tree.SortChildren(monday));

  EXPECT_EQ(tree.GetCount(), 6);
  EXPECT_EQ(tree.GetRootItem(), monday);
  EXPECT_EQ(tree.GetNextSiblingItem(monday), tuesday) << "roots stay in insertion order";
  EXPECT_EQ(tree.GetNextSiblingItem(tuesday), nullptr);
  std::vector<std::string> children;
  for (HTREEITEM child = tree.GetChildItem(monday); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    children.push_back(tree.GetItemText(child));
    EXPECT_EQ(tree.GetParentItem(child), monday);
    EXPECT_EQ(tree.GetItemImage(child), 1);
  }
  // This is byte order: 0xC9 lies above the ASCII letters, so that name comes after "Martin" and
  // not between "Dupont" and "Martin".
  EXPECT_EQ(children, (std::vector<std::string>{"Bernard", "Dupont", "Martin", "\xc9lodie"}));
  EXPECT_EQ(tree.GetParentItem(monday), nullptr);
  EXPECT_EQ(tree.GetChildItem(tuesday), nullptr);
  EXPECT_EQ(tree.GetItemImage(monday), 0);
  // The 32-pixel strip gave two images, 0 and 1. An item asking for image 7 is still inserted, but
  // its image reads back as -1.
  EXPECT_EQ(tree.InsertItem("no image", 7, 7, tuesday) != nullptr, true);
  EXPECT_EQ(tree.GetItemImage(tree.GetChildItem(tuesday)), -1);

  // Sorting has made "Bernard" the first child. Comparing the whole list of notices also shows
  // that inserting and sorting sent none.
  ASSERT_TRUE(tree.SelectItem(tree.GetChildItem(monday)));
  ASSERT_TRUE(tree.SelectItem(tuesday));
  EXPECT_EQ(tree.GetSelectedItem(), tuesday);
  EXPECT_EQ(tree.notices, (std::vector<std::string>{"Bernard<", "Tuesday<Bernard"}));
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetCount(), 0);
  // The tree is declared after the frame and so destroyed first; the frame must let go of it
  // before that.
  frame.SetActiveView(nullptr);
}

TEST(ReportView, TextsOnRequestStableSortHitTestAndHeadingClicks) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("report"));
  ReportList list;
  ASSERT_TRUE(list.Create(nullptr, 300, 200));
  frame.SetActiveView(&list);
  frame.MoveWindow(CRect(0, 0, 400, 300));
  frame.ShowWindow(SW_SHOWNORMAL);
  EXPECT_EQ(list.InsertItem(0, "no columns yet", -1, 0), 0) << "rows may come before columns";
  list.DeleteAllItems();
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertColumn(1, "Rank", LVCFMT_CENTER, 60), 1);
  EXPECT_EQ(list.GetColumnCount(), 2);
  EXPECT_EQ(list.GetColumnHeading(1), "Rank");
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  EXPECT_EQ(list.GetColumnFormat(1), LVCFMT_CENTER);

  std::vector<Row> rows = {{"a", 2}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", 2}};
  // Each row goes in at index 0 and pushes the earlier ones down, so "a" ends at row 4. The items
  // hold addresses of the vector's elements, so the vector must not grow from here on.
  for (Row& row : rows) EXPECT_EQ(list.InsertItem(0, LPSTR_TEXTCALLBACK, -1, reinterpret_cast<LPARAM>(&row)), 0);
  auto names = [&] {
    std::string text;
    for (int i = 0; i < list.GetItemCount(); ++i) text += list.GetItemText(i, 0);
    return text;
  };
  EXPECT_EQ(names(), "edcba") << "each inserted first";
  EXPECT_GT(list.requests, 0);
  rows[0].name = "A";
  EXPECT_EQ(list.GetItemText(4), "A") << "asked for again whenever shown";
  EXPECT_EQ(list.GetItemText(4, 1), "2");
  EXPECT_EQ(list.GetItemData(0), reinterpret_cast<LPARAM>(&rows[4]));

  // Row 1 is "d". The rows e d c b a have ranks 2 1 2 1 2, so sorting puts d and b first, then e,
  // c and A, and the selection has to move to row 0.
  list.SelectItem(1);
  ASSERT_TRUE(list.SortItems(&ReportList::ByRank, 0));
  EXPECT_EQ(names(), "dbecA") << "equal ranks keep their order";
  EXPECT_EQ(list.GetItemText(list.GetSelectedItem(), 0), "d") << "the selection follows its row";
  EXPECT_FALSE(list.SortItems(nullptr, 0));

  auto* report = static_cast<QTreeWidget*>(list.OuterWidget());
  // Pending events run first, so that the layout is settled before an item's rectangle is read.
  QApplication::processEvents();
  const QPoint inside = report->visualItemRect(report->topLevelItem(2)).center();
  EXPECT_EQ(list.HitTest(CPoint(inside.x(), inside.y())), 2);
  EXPECT_EQ(list.HitTest(CPoint(5, report->viewport()->height() - 3)), -1);
  // An item view takes its mouse input through the viewport, so the event goes there, with its
  // position in viewport coordinates as HitTest gets them.
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(inside), report->viewport()->mapToGlobal(QPointF(inside)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(report->viewport(), &click);
  EXPECT_EQ(list.doubleClicked, 2);
  emit report->header()->sectionClicked(1);
  EXPECT_EQ(list.clicks, (std::vector<int>{1}));
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  frame.SetActiveView(nullptr);
}

TEST(ImageList, StripIsCutIntoImagesWithTheMaskTransparent) {
  QImage strip(13, 2, QImage::Format_RGB32);
  strip.fill(QColor(255, 0, 255));
  strip.setPixel(0, 0, qRgb(10, 20, 30));
  // Column 5 falls in the second image, columns 4 to 7, as its pixel (1, 1). Its blue is one short
  // of the mask colour, so it must stay opaque.
  strip.setPixel(5, 1, qRgb(255, 0, 254));
  CImageList images;
  ASSERT_TRUE(images.CreateFromStrip(strip, 4, RGB(255, 0, 255)));
  EXPECT_FALSE(images.CreateFromStrip(strip, 4, RGB(255, 0, 255))) << "made already";
  ASSERT_EQ(images.GetImageCount(), 3) << "the last partial image is left out";
  EXPECT_EQ(images.GetImageSize(), CSize(4, 2));
  EXPECT_EQ(images.GetImage(0).pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(qAlpha(images.GetImage(0).pixel(1, 0)), 0);
  EXPECT_EQ(images.GetImage(1).pixel(1, 1), qRgb(255, 0, 254)) << "only the exact colour shows through";
  CImageList narrow;
  // A width of 14 exceeds the 13-pixel strip, so not one whole image fits. Refused calls must
  // leave the list unmade, or the last Create on this same object would fail.
  EXPECT_FALSE(narrow.CreateFromStrip(strip, 14, RGB(255, 0, 255)));
  EXPECT_FALSE(narrow.CreateFromStrip(QImage(), 4, RGB(255, 0, 255)));
  EXPECT_FALSE(narrow.Create(9999, 4, 1, RGB(255, 0, 255))) << "no such bitmap";
  EXPECT_TRUE(narrow.Create(130, 4, 1, RGB(255, 0, 255))) << "the program's own bitmap";
}
