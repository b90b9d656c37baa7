// The windows of a frame with panes: the static splitter keeps its first pane's size as the
// frame changes, the icon-mode list view reports selections, double clicks and Enter, and the
// mouse capture sends every press to the window holding it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "CFrameWnd.h"
#include "CListView.h"
#include "CSplitterWnd.h"
#include "CView.h"
#include "MouseCapture.h"

namespace {

// Turns each callback of the list view into a short string in order of arrival, so a test can
// compare a whole sequence at once: "1+" means item 1 became selected, "1-" that it lost the
// selection.
class NoticeList : public CListView {
 public:
  void OnItemChanged(int item, UINT newState, UINT oldState) override {
    notices.push_back(std::to_string(item) + ((newState & LVIS_SELECTED) ? "+" : "") +
                      ((oldState & LVIS_SELECTED) ? "-" : ""));
  }
  // The callback names no item, so the current selection is recorded; it would read -1 if nothing
  // were selected.
  void OnDblClk() override { notices.push_back("dblclk " + std::to_string(GetSelectedItem())); }
  void OnReturn() override { notices.push_back("return " + std::to_string(GetSelectedItem())); }
  std::vector<std::string> notices;
};

void Settle() { QCoreApplication::processEvents(); }

}  // namespace

TEST(StaticSplitter, FirstPaneKeepsItsSizeAsTheFrameChanges) {
  // Two rows stack the panes and two columns set them side by side. The second pane is at (rows -
  // 1, columns - 1), which is (1, 0) for the first shape and (0, 1) for the other.
  const struct {
    int rows, columns;
  } shapes[] = {{2, 1}, {1, 2}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.columns));
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame("panes"));
    // Locals end in reverse order: the views first, then the splitter, then the frame.
    CSplitterWnd splitter;
    CView first, second;
    ASSERT_TRUE(splitter.CreateStatic(&frame, shape.rows, shape.columns));
    EXPECT_FALSE(splitter.CreateStatic(&frame, shape.rows, shape.columns));
    ASSERT_TRUE(splitter.CreateView(0, 0, &first, CSize(100, 100)));
    ASSERT_TRUE(splitter.CreateView(shape.rows - 1, shape.columns - 1, &second, CSize(0, 0)));
    // The pane at (0, 0) is already taken, so another view is refused there and the first one
    // stays.
    EXPECT_FALSE(splitter.CreateView(0, 0, &second, CSize(0, 0)));
    EXPECT_EQ(splitter.GetPane(0, 0), &first);
    EXPECT_EQ(splitter.GetPane(shape.rows - 1, shape.columns - 1), &second);
    // Row 2, column 2 lies outside both shapes and yields null.
    EXPECT_EQ(splitter.GetPane(2, 2), nullptr);
    frame.SetActiveView(&second);
    frame.MoveWindow(CRect(0, 0, 640, 480));
    frame.ShowWindow(SW_SHOWNORMAL);
    // Reads the size along the split direction: the row's height for stacked panes, the column's
    // width for panes side by side. The minimum is fetched only because the call requires it.
    const auto firstSize = [&] {
      int current = 0, minimum = 0;
      if (shape.rows == 2) splitter.GetRowInfo(0, current, minimum);
      else splitter.GetColumnInfo(0, current, minimum);
      return current;
    };
    const auto secondSize = [&] {
      int current = 0, minimum = 0;
      if (shape.rows == 2) splitter.GetRowInfo(1, current, minimum);
      else splitter.GetColumnInfo(1, current, minimum);
      return current;
    };
    // The frame grows and then shrinks below its starting size, so a pane resized in proportion
    // would show up in either direction. Even the 300-pixel height leaves the second pane more
    // than 100.
    for (const CRect& size : {CRect(0, 0, 640, 480), CRect(0, 0, 900, 700), CRect(0, 0, 500, 300)}) {
      frame.MoveWindow(size);
      // Pending layout events must run before the sizes are read.
      Settle();
      EXPECT_EQ(firstSize(), 100) << size.Width() << " x " << size.Height();
      EXPECT_GT(secondSize(), 100);
    }
    // The active view stays in its pane: the splitter still fills the frame.
    EXPECT_TRUE(splitter.Widget()->isVisible());
    EXPECT_EQ(second.OuterWidget()->parentWidget(), splitter.Widget());
    // The frame lets go of its view before the view ends, as the document template does.
    frame.SetActiveView(nullptr);
  }
}

TEST(StaticSplitter, RefusesOtherShapes) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("panes"));
  CSplitterWnd splitter;
  // Each call fails for its own reason: four panes, three panes, or no parent frame.
  EXPECT_FALSE(splitter.CreateStatic(&frame, 2, 2));
  EXPECT_FALSE(splitter.CreateStatic(&frame, 3, 1));
  EXPECT_FALSE(splitter.CreateStatic(nullptr, 2, 1));
}

TEST(IconListView, ReportsSelectionDoubleClickAndEnter) {
  NoticeList view;
  ASSERT_TRUE(view.Create(nullptr, 300, 200));
  QWidget* list = view.OuterWidget();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(view.InsertItem(0, "Patient"), 0);
  // A position past the end appends, so 99 becomes index 1. The next insertion at 0 moves both
  // items up, giving System, Patient, Sessions.
  EXPECT_EQ(view.InsertItem(99, "Sessions"), 1);
  EXPECT_EQ(view.InsertItem(0, "System"), 0);
  EXPECT_EQ(view.GetItemCount(), 3);
  EXPECT_EQ(view.GetItemText(0), "System");
  EXPECT_EQ(view.GetItemText(2), "Sessions");
  EXPECT_EQ(view.GetItemImage(0), -1);
  EXPECT_EQ(view.GetSelectedItem(), -1);
  list->resize(300, 200);
  list->show();
  Settle();

  view.SelectItem(1);
  view.SelectItem(2);
  // Selecting -1 clears the selection. Moving from item 1 to item 2 reports the loss before the
  // gain, and selections made by the program are reported like any others.
  view.SelectItem(-1);
  EXPECT_EQ(view.notices, (std::vector<std::string>{"1+", "1-", "2+", "2-"}));
  EXPECT_EQ(view.GetSelectedItem(), -1);

  view.notices.clear();
  // Item 0 is selected beforehand, which accounts for the "0+" and gives the double click and
  // Enter an item to report.
  view.SelectItem(0);
  auto* viewport = static_cast<QListWidget*>(list)->viewport();
  const QPointF inside(2, 2);
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, inside, viewport->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
  // Mouse events of a scrolling widget arrive at its viewport, while keys go to the widget itself,
  // hence the two different targets.
  QApplication::sendEvent(viewport, &doubleClick);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
  EXPECT_EQ(view.notices, (std::vector<std::string>{"0+", "dblclk 0", "return 0"}));

  EXPECT_TRUE(view.DeleteAllItems());
  EXPECT_EQ(view.GetItemCount(), 0);
}

TEST(MouseCapture, EveryPressGoesToTheHolderUntilReleased) {
  QWidget holder, other;
  holder.setGeometry(100, 100, 80, 60);
  other.setGeometry(300, 300, 50, 50);
  holder.show();
  other.show();
  std::vector<std::pair<UINT, CPoint>> presses;
  int otherPresses = 0;
  // Counts the presses that reach the other window. Returning false lets each event continue, so
  // the filter only observes.
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) ++*count;
      return false;
    }
  } counter(&otherPresses);
  other.installEventFilter(&counter);
  const auto press = [&](Qt::MouseButton button) {
    // By the geometries above, this point is (310, 320) on the screen and (210, 220) for the
    // holder, well outside its 80 x 60 area; only the capture can bring it there.
    const QPointF local(10, 20);
    QMouseEvent e(QEvent::MouseButtonPress, local, other.mapToGlobal(local), button, button, Qt::NoModifier);
    QApplication::sendEvent(&other, &e);
    Settle();
  };

  ASSERT_TRUE(torvi::ui::SetCapture(&holder, [&](UINT message, CPoint point) { presses.emplace_back(message, point); }));
  EXPECT_EQ(torvi::ui::GetCapture(), &holder);
  press(Qt::LeftButton);
  press(Qt::RightButton);
  // Asserted so that the two entries exist before they are indexed.
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].first, WM_LBUTTONDOWN);
  EXPECT_EQ(presses[1].first, WM_RBUTTONDOWN);
  // In the holder's own coordinates.
  const QPoint expected = holder.mapFromGlobal(other.mapToGlobal(QPoint(10, 20)));
  EXPECT_EQ(presses[0].second, CPoint(expected.x(), expected.y()));
  EXPECT_EQ(otherPresses, 0);

  EXPECT_TRUE(torvi::ui::ReleaseCapture());
  // The first release ended the capture, so a second has nothing to release and answers false.
  EXPECT_FALSE(torvi::ui::ReleaseCapture());
  EXPECT_EQ(torvi::ui::GetCapture(), nullptr);
  press(Qt::LeftButton);
  // The holder's count stays at 2 while the other window gets its first press, so delivery is back
  // to normal.
  EXPECT_EQ(presses.size(), 2u);
  EXPECT_EQ(otherPresses, 1);
}

TEST(MouseCapture, EndsWithTheHoldingWindow) {
  // Allocated on the heap so that it can be destroyed while it still holds the capture; afterwards
  // GetCapture must answer null, not the address of the deleted window. A null callback is
  // accepted, a null holder is not.
  auto* holder = new QWidget;
  ASSERT_TRUE(torvi::ui::SetCapture(holder, nullptr));
  delete holder;
  EXPECT_EQ(torvi::ui::GetCapture(), nullptr);
  EXPECT_FALSE(torvi::ui::SetCapture(nullptr, nullptr));
}
