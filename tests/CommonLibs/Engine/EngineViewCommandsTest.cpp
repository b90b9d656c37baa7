// The engine's idle tracking (dragged zone, selection band, status panes) and the view
// commands that zoom, move and scale the current graph.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CWnd.h"
#include "DisplayManager.h"
#include "EngineTestSupport.h"
#include "Graph2DRegistry.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphZone.h"
#include "SharedTimeWindow.h"
#include "UserMessage.h"

namespace {

// Keeps the last text the engine sent to two of the panes. Both start as "?", so a test that
// expects an empty text fails if the engine did not write to the pane.
struct Panes : KalimoEngine::StatusPanes {
  void SetPatientPane(const char*) override {}
  void SetDatePane(const char*) override {}
  void SetModifiedPane(BOOL) override {}
  void SetCursorPane(const char* text) override { cursor = text; }
  void SetSelectionPane(const char* text) override { selection = text; }
  std::string cursor = "?";
  std::string selection = "?";
};

// One page with a single curve on the "ms" unit, its label selected so that the view commands have
// a current graph. The selection registry and the shared time window are global state, which is
// why TearDown resets both.
class ViewCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.Create(nullptr, 600, 400);
    manager_ = std::make_unique<DisplayManager>(&view_, 1);
    engine_ = std::make_unique<torvi::test::TestEngine>();
    engine_->Initialize(manager_.get());
    engine_->AttachFrame(nullptr, &panes_, nullptr, &view_);
    manager_->SetPage(0, "", 1, 1, TRUE);
    graph_ = new GraphCurve("ms", "ms", nullptr, 0, 1);
    manager_->SetGraph(0, 0, 0, graph_, TRUE);
    manager_->SelectLabel(0, 0, 0, TRUE);
  }
  void TearDown() override {
    // The global selection may still name graph_, so it is cleared first. The engine goes before
    // the manager because TestEngine's destructor uses the display manager.
    Graph2D::ClearSelection();
    engine_.reset();
    manager_.reset();
    SharedTimeWindow::Free();
  }
  // Puts the same window a to b in the curve and in the shared time window, with low and high as
  // the curve's limits, so that a command starts from matching values.
  void Window(float a, float b, float low, float high) {
    graph_->SetHorizontalLimits(low, high);
    graph_->SetHorizontalScale("ms", a, b);
    SharedTimeWindow::Set(a, b);
  }
  std::pair<float, float> Shared() const {
    float a = 0;
    float b = 0;
    SharedTimeWindow::Get(a, b);
    return {a, b};
  }
  CWnd view_;
  Panes panes_;
  std::unique_ptr<DisplayManager> manager_;
  std::unique_ptr<torvi::test::TestEngine> engine_;
  GraphCurve* graph_ = nullptr;
};

}  // namespace

TEST_F(ViewCommandsTest, TimeCommandsFollowTheirLimits) {
  struct Case {
    const char* what;
    void (KalimoEngine::*command)();
    float a, b, low, high;
    float wantA, wantB;
  };
  // Zooming moves each end by an eighth of the width: 1000 to 2000 becomes 1125 to 1875, or 875 to
  // 2125. Moving shifts by a quarter, so 1000 becomes 750. At a limit the two differ: zooming out
  // from 100 to 1100 stops the left end at 0 but still takes the right end to 1225, while moving
  // left keeps the width of 1000. A window of 13 ms is already too narrow to zoom in.
  const Case cases[] = {
      {"zoom in too narrow", &KalimoEngine::ZoomIn, 100, 113, 0, 2200, 100, 113},
      {"zoom in", &KalimoEngine::ZoomIn, 1000, 2000, 0, 2200, 1125, 1875},
      {"zoom out", &KalimoEngine::ZoomOut, 1000, 2000, 0, 2200, 875, 2125},
      {"zoom out at the start", &KalimoEngine::ZoomOut, 100, 1100, 0, 2200, 0, 1225},
      {"full page", &KalimoEngine::FullPage, 100, 1100, 0, 2200, 0, 2200},
      {"move left at the start", &KalimoEngine::MoveLeft, 100, 1100, 0, 2200, 0, 1000},
      {"move left", &KalimoEngine::MoveLeft, 1000, 2000, 0, 2200, 750, 1750},
      {"move right at the end", &KalimoEngine::MoveRight, 1200, 2200, 0, 2200, 1200, 2200},
      {"move right", &KalimoEngine::MoveRight, 100, 1100, 0, 2200, 350, 1350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets the window afresh, so the result of one command does not carry into the next.
    Window(c.a, c.b, c.low, c.high);
    (engine_.get()->*c.command)();
    EXPECT_FLOAT_EQ(Shared().first, c.wantA);
    EXPECT_FLOAT_EQ(Shared().second, c.wantB);
  }
}

TEST_F(ViewCommandsTest, TimeCommandsLeaveOtherUnitsAndMissingRowsAlone) {
  Window(1000, 2000, 0, 2200);
  // With no label selected there is no row to act on, so the window stays where it was.
  manager_->SelectLabel(0, 0, 0, FALSE);
  engine_->ZoomIn();
  EXPECT_FLOAT_EQ(Shared().first, 1000);
  manager_->SelectLabel(0, 0, 0, TRUE);
  // The row is selected again, so the unit alone stops the move; on "ms" the start would have gone
  // from 1000 to 750.
  graph_->SetHorizontalScale("Hz", 1000, 2000);
  engine_->MoveLeft();
  EXPECT_FLOAT_EQ(Shared().first, 1000);
}

TEST_F(ViewCommandsTest, VerticalCommandsKeepWithinTheLimits) {
  graph_->SetVerticalLimits(0, 500);
  graph_->SetVerticalDefault(50, 450);
  struct Case {
    const char* what;
    void (KalimoEngine::*command)();
    float c, d;
    float wantC, wantD;
  };
  // A move shifts by a tenth of the height, cut short at a limit: 300 to 495 would move by 19.5
  // but has only 5 left below 500. Scaling in takes a twentieth off each end, 100 to 200 becoming
  // 105 to 195. Full scale goes to the default range of 50 to 450, not to the limits of 0 to 500.
  const Case cases[] = {
      {"move up", &KalimoEngine::MoveUp, 100, 200, 110, 210},
      {"move up at the top", &KalimoEngine::MoveUp, 300, 495, 305, 500},
      {"move down at the bottom", &KalimoEngine::MoveDown, 5, 105, 0, 100},
      {"scale in", &KalimoEngine::ScaleIn, 100, 200, 105, 195},
      {"scale out at the bottom", &KalimoEngine::ScaleOut, 0, 100, 0, 110},
      {"full scale", &KalimoEngine::FullScale, 100, 200, 50, 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph_->SetVerticalScale("ms", c.c, c.d);
    (engine_.get()->*c.command)();
    int unit = 0;
    float c0 = 0;
    float d0 = 0;
    graph_->GetVerticalScale(unit, c0, d0);
    EXPECT_NEAR(c0, c.wantC, 1e-3);
    EXPECT_NEAR(d0, c.wantD, 1e-3);
  }
  // Without a default range the smallest height is 1: 0.945 is refused.
  graph_->SetVerticalDefault(-FLT_MAX, FLT_MAX);
  // The height here is 1.05, and scaling in would leave nine tenths of it, 0.945.
  graph_->SetVerticalScale("ms", 10, 11.05f);
  engine_->ScaleIn();
  int unit = 0;
  float c0 = 0;
  float d0 = 0;
  graph_->GetVerticalScale(unit, c0, d0);
  EXPECT_FLOAT_EQ(d0 - c0, 11.05f - 10);
}

TEST_F(ViewCommandsTest, IdleShowsTheDraggedZoneAndTheSelectionInThePanes) {
  engine_->OnIdle();
  // The panes cut decimals off instead of rounding: a width of 37.8 shows as 37, and 612.4 below
  // shows as 612.
  GraphZone zone("z", 500, 37.8f, "ms");
  Graph2D::GetGraph2DRegistry()->draggedMarker = &zone;
  engine_->OnIdle();
  EXPECT_EQ(panes_.cursor, "500 ms");
  EXPECT_EQ(panes_.selection, "[37 ms]");
  zone.SetX(612.4f);
  engine_->OnIdle();
  EXPECT_EQ(panes_.cursor, "612 ms");
  // The zone is a local object, so the registry must let go of it before the test ends.
  Graph2D::GetGraph2DRegistry()->draggedMarker = nullptr;
  engine_->OnIdle();

  graph_->SetHorizontalScale("ms", 0, 2000);
  Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
  registry->selectionOwner = graph_;
  // The cursor pane takes the start of the band and the selection pane its width: 1450.6 - 1200.4
  // = 250.2, shown as 250.
  registry->selectionStart = 1200.4f;
  registry->selectionEnd = 1450.6f;
  engine_->OnIdle();
  EXPECT_EQ(panes_.cursor, "1200 ms");
  EXPECT_EQ(panes_.selection, "[ 250 ms ]");
  // ZoomIn with a selection band takes the band as the window.
  engine_->ZoomIn();
  float a = 0;
  float b = 0;
  SharedTimeWindow::Get(a, b);
  // The window takes the band's exact ends, not the whole numbers shown in the panes.
  EXPECT_FLOAT_EQ(a, 1200.4f);
  EXPECT_FLOAT_EQ(b, 1450.6f);
  Graph2D::ClearSelection();
  engine_->OnIdle();
  EXPECT_EQ(panes_.cursor, "");
  EXPECT_EQ(panes_.selection, "");
}

TEST_F(ViewCommandsTest, PageSwitchStateChecksTheShownPage) {
  manager_->AddPage("second", 1, 1, TRUE);
  CCmdUI first(5040);
  CCmdUI second(5041);
  engine_->OnUpdatePageSwitchUI(&first);
  engine_->OnUpdatePageSwitchUI(&second);
  EXPECT_TRUE(first.IsEnabled());
  EXPECT_EQ(first.GetCheck(), 1);
  EXPECT_EQ(second.GetCheck(), 0);
  // The same command object is updated again after the switch, so its check has to change from 0
  // to 1.
  engine_->ShowPage2();
  engine_->OnUpdatePageSwitchUI(&second);
  EXPECT_EQ(second.GetCheck(), 1);
}

TEST_F(ViewCommandsTest, MeasuresTogglesTheGreyCursorOrMovesItBackIntoTheWindow) {
  engine_->OnMeasures();
  EXPECT_EQ(engine_->GetMeasureCursor(), nullptr) << "no time window yet";
  Window(1000, 2000, 0, 2200);
  engine_->OnMeasures();
  GraphCursor* cursor = engine_->GetMeasureCursor();
  ASSERT_NE(cursor, nullptr);
  // The cursor starts in the middle of the window, (1000 + 2000) / 2.
  EXPECT_FLOAT_EQ(cursor->GetX(), 1500);
  EXPECT_STREQ(cursor->GetUnit(), "ms");
  EXPECT_EQ(panes_.cursor, "1500 ms");
  engine_->OnMeasures();
  EXPECT_EQ(engine_->GetMeasureCursor(), nullptr) << "the second command takes it away";
  EXPECT_EQ(panes_.cursor, "");
  // Shown, then the window scrolls away from it: the command brings it to the new middle.
  engine_->OnMeasures();
  // The cursor at 1500 now lies outside 0 to 600, so the next command moves it to 300 instead of
  // removing it.
  Window(0, 600, 0, 2200);
  engine_->OnMeasures();
  ASSERT_NE(engine_->GetMeasureCursor(), nullptr);
  EXPECT_FLOAT_EQ(engine_->GetMeasureCursor()->GetX(), 300);
  // Closing the document takes it away.
  engine_->CloseDocument();
  EXPECT_EQ(engine_->GetMeasureCursor(), nullptr);
}

TEST_F(ViewCommandsTest, ManualZoneNeedsASelection) {
  std::vector<torvi::UserMessage> shown;
  auto previous = torvi::SetUserMessagePresenter([&](const torvi::UserMessage& message) {
    shown.push_back(message);
    return torvi::IDOK;
  });
  EXPECT_EQ(engine_->OnManualZone(), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No selection available");
  EXPECT_EQ(shown[0].style, torvi::MB_OK);
  Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
  registry->selectionOwner = graph_;
  registry->selectionStart = 100;
  registry->selectionEnd = 200;
  // With a band in the registry the command returns 1, and the count of messages stays at one.
  EXPECT_EQ(engine_->OnManualZone(), 1);
  EXPECT_EQ(shown.size(), 1u);
  // The presenter writes to the local vector, so the previous one is put back before that vector
  // goes away.
  torvi::SetUserMessagePresenter(previous);
}
