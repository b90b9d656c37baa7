// Window graphs in a real page of an offscreen view: buttons made at the first drawing, hidden
// on a page not shown, following the layout, clicks reaching the view's command path, existing
// windows left to their owner, and the buttons in printed pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdlib>

#include "CView.h"
#include "DebugAssert.h"
#include "DisplayManager.h"
#include "GraphWnd.h"
#include "PrinterJob.h"
#include "TestHome.h"
#include "Trace.h"

namespace {

// These bitmaps have to exist among the program's resources: a number that is not found raises an
// assertion failure, as the test with 999 shows.
constexpr UINT kPlayImage = 16100;
constexpr UINT kStopImage = 16110;
constexpr UINT kRecordImage = 16120;

// A view of the framework over a display manager, keeping the commands it receives.
class PageView : public CView {
 public:
  // Created after the view's window and destroyed before it. The handlers below check for null
  // because the view can be drawn or resized outside that span.
  std::unique_ptr<DisplayManager> manager;
  std::vector<UINT> commands;

  void OnDraw(CDC* pDC) override {
    if (manager) manager->OnDraw(pDC);
  }
  void OnSize(UINT type, int cx, int cy) override {
    if (manager) manager->OnSize(type, cx, cy);
  }
  // Keeps the low word, which is the control id, and drops the notification code above it. TRUE
  // reports the command as handled.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
    return TRUE;
  }
};

// Counts its own destruction.
class CountedButton : public CButton {
 public:
  // The counter belongs to the test and must outlive the button, since the destructor writes to
  // it.
  explicit CountedButton(int* deaths) : deaths_(deaths) {}
  ~CountedButton() override { ++*deaths_; }

 private:
  int* deaths_;
};

// Several passes, because handling one event can post another.
void Pump() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// sendEvent delivers at once, so the button has handled press and release on return. The release
// lists no button as still held, which is how Qt reports the last one going up.
void Click(QWidget* widget) {
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Passes width and height, not the right and bottom edges: CRect excludes those edges, while
// QRect's right() is left + width - 1. A CRect from 0 to 100 becomes a QRect whose right() is 99.
QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

class GraphWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Create(nullptr, 500, 300, "Tape");
    SetMainFrameActiveView(&view);
    view.manager = std::make_unique<DisplayManager>(&view, 2);
  }
  // The manager goes first, so its graphs can remove their buttons while the parent window still
  // exists. The active view is cleared before the view itself is destroyed with the fixture.
  void TearDown() override {
    view.manager.reset();
    SetMainFrameActiveView(nullptr);
    Pump();
  }
  DisplayManager& m() { return *view.manager; }

  // The tape panel: a title, five track buttons, three transport buttons beside an empty cell.
  void BuildPanel() {
    // The page starts without rows because its rows differ in length: 1, 5 and 4 cells, which a
    // regular grid could not give.
    m().SetPage(0, "", 0, 0, TRUE);
    m().AddRow(0, 1, FALSE, TRUE);
    m().AddRow(0, 5, FALSE, TRUE);
    m().AddRow(0, 4, FALSE, TRUE);
    m().SetRowHeight(0, 0, 0.1f, TRUE);
    m().SetRowHeight(0, 1, 0.25f, TRUE);
    for (int i = 0; i < 5; ++i) {
      char caption[24];
      std::snprintf(caption, sizeof caption, "Track %d", i + 1);
      // Neither object is deleted here: the page frees the graph, and the graph frees its button.
      // A text caption selects the text mode, while a number in its place, as for the transport
      // below, selects a bitmap.
      tracks[i] = new GraphWnd(new CButton, caption, 1500 + i);
      m().SetGraph(0, 1, i, tracks[i], TRUE);
    }
    const UINT images[3] = {kPlayImage, kStopImage, kRecordImage};
    // In the order of the images, so transport[2] is the record button with id 5320. The loop
    // fills three of the four cells and leaves the last one empty.
    const UINT ids[3] = {5326, 5325, 5320};
    for (int i = 0; i < 3; ++i) {
      transport[i] = new GraphWnd(new CButton, images[i], ids[i]);
      m().SetGraph(0, 2, i, transport[i], TRUE);
    }
    m().SetCurrentPage(0);
  }
  // Counts real Qt buttons under the view, which shows whether windows exist independently of what
  // the graphs report.
  int ButtonWidgets() const { return static_cast<int>(view.Widget()->findChildren<QPushButton*>().size()); }

  PageView view;
  GraphWnd* tracks[5] = {};
  GraphWnd* transport[3] = {};
};

TEST_F(GraphWndTest, IdentityDumpAndModes) {
  GraphWnd text(nullptr, "Track 1", 1500);
  EXPECT_STREQ(text.GetRuntimeClassName(), "GraphWnd");
  EXPECT_TRUE(text.IsKindOf("Graph"));
  EXPECT_EQ(text.GetType(), 8);
  EXPECT_EQ(text.GetMode(), GraphWnd::kText);
  std::string dump;
  text.Dump(dump);
  EXPECT_NE(dump.find("caption : Track 1\n"), std::string::npos);
  // The failure count runs on through the whole process, so checks compare it with an earlier
  // value instead of with zero.
  const int before = torvi::AssertionFailureCount();
  text.AssertValid();
  EXPECT_EQ(torvi::AssertionFailureCount(), before);

  GraphWnd image(nullptr, kRecordImage, 5320);
  EXPECT_EQ(image.GetMode(), GraphWnd::kImage);
  EXPECT_EQ(torvi::AssertionFailureCount(), before);

  // A bitmap the program does not have: traced and logged, no crash, an empty image button.
  torvi::TraceCapture traces;
  // The u suffix picks the constructor taking an image number. The trace capture has to exist
  // already, because the message is written during construction.
  GraphWnd missing(nullptr, 999u, 5320);
  EXPECT_GT(torvi::AssertionFailureCount(), before);
  EXPECT_TRUE(traces.Contains("GraphWnd : no bitmap 999 among the resources\n"));
}

TEST_F(GraphWndTest, NeverDrawnMakesNoWindowAndStillFreesItsButton) {
  int deaths = 0;
  m().SetPage(0, "", 1, 2, FALSE);
  m().SetCurrentPage(0);
  auto* graph = new GraphWnd(new CountedButton(&deaths), "Never", 1500);
  m().SetGraph(0, 0, 0, graph, TRUE);
  // The view has not been shown, so nothing has been drawn. Placing a graph on the current page is
  // not enough to create its window.
  EXPECT_FALSE(graph->IsCreated());
  EXPECT_FALSE(graph->GetButton()->HasWindow());
  EXPECT_EQ(ButtonWidgets(), 0);
  // Setting null in a cell deletes the graph that was there, and with it the button, although the
  // button never had a window.
  m().SetGraph(0, 0, 0, nullptr, FALSE);
  EXPECT_EQ(deaths, 1);

  // Drawn, then deleted: the button object and its window both go.
  view.ShowWindow(SW_SHOW);
  auto* drawn = new GraphWnd(new CountedButton(&deaths), "Drawn", 1501);
  m().SetGraph(0, 0, 1, drawn, TRUE);
  // The graph was added to a view already shown, so the page is marked for repainting and
  // UpdateWindow then draws it at once.
  view.Invalidate();
  view.UpdateWindow();
  ASSERT_TRUE(drawn->IsCreated());
  EXPECT_EQ(ButtonWidgets(), 1);
  m().SetGraph(0, 0, 1, nullptr, FALSE);
  EXPECT_EQ(deaths, 2);
  // Gives a pending removal of the widget the chance to run before the widgets are counted.
  Pump();
  EXPECT_EQ(ButtonWidgets(), 0);
}

TEST_F(GraphWndTest, ExistingWindowFollowsItsCellAndOutlivesTheGraph) {
  CWnd child;
  ASSERT_TRUE(child.Create(&view, 10, 10));
  m().SetPage(0, "", 1, 2, FALSE);
  // In this mode the window exists beforehand, so the graph counts as created without any drawing.
  auto* graph = new GraphWnd(&child);
  EXPECT_EQ(graph->GetMode(), GraphWnd::kExisting);
  EXPECT_TRUE(graph->IsCreated());
  m().SetGraph(0, 0, 1, graph, TRUE);
  // The graph was set in column 1, but its rectangle is cell 2 of the page grid: the two
  // numberings differ. This is why the resize test searches for a graph's cell instead of
  // computing its index.
  const CRect cell = m().GetPageGrid(0)->GetCellRect(0, 2);
  ASSERT_FALSE(cell.IsRectEmpty());
  EXPECT_EQ(child.Widget()->geometry(), ToQRect(cell));
  m().SetGraph(0, 0, 1, nullptr, FALSE);
  // Removing the graph must neither destroy the window nor move it, as it belongs to the caller.
  EXPECT_TRUE(child.HasWindow());
  EXPECT_EQ(child.Widget()->geometry(), ToQRect(cell));
}

TEST_F(GraphWndTest, ButtonsAreMadeAtTheFirstDrawingVisibleOnlyOnTheShownPage) {
  BuildPanel();
  auto* hidden = new GraphWnd(new CButton, "Elsewhere", 1600);
  m().SetPage(1, "", 1, 1, FALSE);
  m().SetGraph(1, 0, 0, hidden, TRUE);
  // Building the panel makes no windows; that waits for the first paint below.
  for (GraphWnd* g : tracks) EXPECT_FALSE(g->IsCreated());

  view.ShowWindow(SW_SHOW);
  view.UpdateWindow();
  for (GraphWnd* g : tracks) {
    ASSERT_TRUE(g->IsCreated());
    EXPECT_TRUE(g->GetButton()->IsWindowVisible());
    EXPECT_TRUE(g->GetButton()->Widget()->isVisible());
    EXPECT_EQ(g->GetButton()->Widget()->parentWidget(), view.Widget());
  }
  EXPECT_EQ(tracks[2]->GetButton()->GetWindowText(), "Track 3");
  EXPECT_EQ(tracks[2]->GetButton()->GetDlgCtrlID(), 1502u);
  EXPECT_TRUE(transport[2]->GetButton()->GetStyle() & BS_BITMAP);
  EXPECT_NE(transport[2]->GetButton()->GetBitmap(), nullptr);

  // The graph of the page not shown is drawn (a copy of the page): its button is made hidden.
  EXPECT_FALSE(hidden->IsActive());
  torvi::ui::DrawingLog log;
  // A recording device context lets the graph draw without a paint of the view. Drawing creates
  // the button in any case, but its visibility follows the page, and page 1 is never the current
  // one.
  auto dc = CDC::CreateRecording(&log);
  hidden->Draw(dc.get());
  ASSERT_TRUE(hidden->IsCreated());
  EXPECT_FALSE(hidden->GetButton()->IsWindowVisible());
  EXPECT_FALSE(hidden->GetButton()->Widget()->isVisible());
}

TEST_F(GraphWndTest, ButtonsFollowTheLayoutWhenTheWindowIsResized) {
  BuildPanel();
  view.ShowWindow(SW_SHOW);
  view.UpdateWindow();
  const DisplayPage* grid = m().GetPageGrid(0);
  // Finds a graph by comparing pointers over all cells. An unknown graph gives an empty rectangle,
  // which then fails the comparison with the button's geometry.
  auto cellOf = [&](const Graph* g) {
    for (int r = 0; r < grid->GetRowCount(); ++r)
      for (int c = 0; c < grid->GetCellCount(r); ++c)
        if (grid->GetGraph(r, c) == g) return grid->GetCellRect(r, c);
    return CRect();
  };
  for (GraphWnd* g : tracks) EXPECT_EQ(g->GetButton()->Widget()->geometry(), ToQRect(cellOf(g)));
  const QRect before = tracks[4]->GetButton()->Widget()->geometry();

  view.Widget()->resize(800, 450);
  // Lets the new size travel through the view's OnSize to the manager, which lays out the page
  // again.
  Pump();
  const QRect after = tracks[4]->GetButton()->Widget()->geometry();
  EXPECT_NE(after, before);
  for (GraphWnd* g : tracks) EXPECT_EQ(g->GetButton()->Widget()->geometry(), ToQRect(cellOf(g)));
  for (GraphWnd* g : transport) EXPECT_EQ(g->GetButton()->Widget()->geometry(), ToQRect(cellOf(g)));
  // The view was 500 wide before, so a right edge beyond 700 shows that the last button followed
  // the wider window.
  EXPECT_GT(after.right(), 700);
  view.UpdateWindow();
  // With the variable set, a picture is saved for looking at; the test's result does not depend on
  // it.
  if (const char* shot = std::getenv("BANDOLO_PAGE_SHOT")) view.Widget()->grab().save(QString(shot) + ".resized.png");
}

TEST_F(GraphWndTest, ClicksReachTheViewCommandPathAsControlIds) {
  BuildPanel();
  view.ShowWindow(SW_SHOW);
  view.UpdateWindow();
  for (GraphWnd* g : tracks) Click(g->GetButton()->Widget());
  Pump();
  // One command per click, in click order. A duplicate or a missing one would change the list.
  EXPECT_EQ(view.commands, (std::vector<UINT>{1500, 1501, 1502, 1503, 1504}));

  // Held pushed by the program, a click leaves it pushed; a disabled button sends nothing.
  view.commands.clear();
  CButton* record = transport[2]->GetButton();
  record->SetState(TRUE);
  Click(record->Widget());
  Pump();
  EXPECT_EQ(view.commands, std::vector<UINT>{5320});
  // Qt raises a button when the mouse is released, so the held state has to be restored after the
  // click, both in the button object and in the Qt widget.
  EXPECT_EQ(record->GetState(), BST_PUSHED);
  EXPECT_TRUE(static_cast<QPushButton*>(record->Widget())->isDown());
  record->SetState(FALSE);
  EXPECT_FALSE(static_cast<QPushButton*>(record->Widget())->isDown());
  // EnableWindow returns whether the window was disabled before the call: FALSE here, and TRUE
  // when it is enabled again below.
  EXPECT_FALSE(record->EnableWindow(FALSE));
  Click(record->Widget());
  Pump();
  // The single 5320 is from the earlier click, so the disabled button added nothing.
  EXPECT_EQ(view.commands, std::vector<UINT>{5320});
  EXPECT_TRUE(record->EnableWindow(TRUE));
}

TEST_F(GraphWndTest, TheViewImageAndAPrintedPageShowTheButtons) {
  BuildPanel();
  view.ShowWindow(SW_SHOW);
  view.UpdateWindow();
  // The page's own image holds the buttons' pictures: the red record mark in its cell.
  const CRect recordCell = transport[2]->GetRect();
  int red = 0;
  for (int y = recordCell.top; y < recordCell.bottom; ++y)
    for (int x = recordCell.left; x < recordCell.right; ++x) {
      // Reads the view's own stored image, not the screen, so the mark is found only if the page's
      // drawing includes the button. The thresholds allow for softened edges.
      COLORREF c = view.GetBackingPixel(x, y);
      if (GetRValue(c) > 180 && GetGValue(c) < 60 && GetBValue(c) < 60) ++red;
    }
  EXPECT_GT(red, 50);
  if (const char* shot = std::getenv("BANDOLO_PAGE_SHOT")) view.Widget()->grab().save(shot);

  const std::string dir = torvi::test::Home();
  // Prints the page into a PDF file and reads it back as an image.
  auto print = [&](const std::string& name) {
    const std::string pdf = dir + "/" + name + ".pdf";
    PrinterJob job;
    EXPECT_TRUE(job.StartPdf(pdf, 150));
    CPrintInfo info;
    info.m_rectDraw = job.GetPageRect();
    info.m_nCurPage = 1;
    m().OnBeginPrinting(&info);
    m().OnPrint("Tape", "", "", "", job.GetDC(), &info);
    m().OnEndPrinting(&info);
    EXPECT_TRUE(job.End());
    // Needs the pdftoppm program on the path. Its -singlefile option writes name.png without a
    // page number, the name loaded next. If a step fails, the image is null and the caller's
    // assertion stops the test.
    EXPECT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + dir + "/" + name + "'").c_str()), 0);
    return QImage(QString::fromStdString(dir + "/" + name + ".png"));
  };
  // The red record mark: its pixel count and its top row.
  auto redMark = [](const QImage& sheet, int* top) {
    // The row starts at the sheet's height, so a sheet without any red gives a value below all its
    // rows.
    int count = 0;
    *top = sheet.height();
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x) {
        QColor c = sheet.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 60 && c.blue() < 60) {
          ++count;
          *top = std::min(*top, y);
        }
      }
    return count;
  };
  // Counts dark pixels in the rows above bottom, over the full width, so titles and button frames
  // are included as well as captions.
  auto darkAbove = [](const QImage& sheet, int bottom) {
    int count = 0;
    for (int y = 0; y < bottom; ++y)
      for (int x = 0; x < sheet.width(); ++x) {
        QColor c = sheet.pixelColor(x, y);
        if (c.red() < 120 && c.green() < 120 && c.blue() < 120) ++count;
      }
    return count;
  };

  const QImage captioned = print("captioned");
  ASSERT_FALSE(captioned.isNull());
  if (const char* shot = std::getenv("BANDOLO_PAGE_SHOT")) captioned.save(QString(shot) + ".print.png");
  // Printing leaves the buttons where the view shows them.
  EXPECT_EQ(tracks[0]->GetButton()->Widget()->geometry(), ToQRect(tracks[0]->GetRect()));
  int top = 0;
  // Also fills top, the first row with red, which serves below as the boundary above the transport
  // row.
  EXPECT_GT(redMark(captioned, &top), 10);

  // The same sheet with blank track captions: the captions were the dark marks above the
  // transport row.
  for (GraphWnd* g : tracks) g->GetButton()->SetWindowText("");
  const QImage blank = print("blank");
  ASSERT_FALSE(blank.isNull());
  int blankTop = 0;
  EXPECT_GT(redMark(blank, &blankTop), 10);
  // Both counts use the boundary from the first sheet, so they cover the same area. Marks common
  // to both sheets cancel out, and what remains is the captions; the 40 extra pixels keep small
  // rendering differences from passing.
  EXPECT_GT(darkAbove(captioned, top), darkAbove(blank, top) + 40);
}

}  // namespace
