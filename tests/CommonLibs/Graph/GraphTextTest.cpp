// Text and separator graphs, checked on the recording context (fixed metrics: a character is
// half the em wide).
#include <gtest/gtest.h>

#include "GraphSeparator.h"
#include "GraphText.h"
#include "ResourceStrings.h"

namespace {

// Each test gets its own empty log and context, so calls counted in one test cannot come from
// another.
class TextTest : public ::testing::Test {
 protected:
  // Declared before the context that writes through its address, so it is built first and
  // destroyed last.
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  // 8 points at 96 dpi: em 10, character 5 wide, cell 12 high.
  static constexpr int kChar = 5;
  static constexpr int kCell = 12;
};

TEST_F(TextTest, AlignmentPlacesTheTextOneAverageCharacterInsideTheArea) {
  // The expected x is the anchor that `align` names: left edge, right edge or centre. The text's
  // width of 20 therefore never enters it. The centred row starts at 20 + 40/2 - 12/2 = 34, while
  // top and bottom keep one pixel free: 21, and 60 - 12 - 1 = 47.
  struct Case {
    int h, v;
    int x, y;
    UINT align;
  };
  // Area (10, 20, 110, 60): width 100, height 40; "abcd" is 20 x 12.
  for (Case c : std::vector<Case>{{GraphText::kLeft, GraphText::kCentre, 10 + kChar, 20 + 20 - 6, TA_LEFT},
                                  {GraphText::kRight, GraphText::kTop, 110 - kChar, 21, TA_RIGHT},
                                  {GraphText::kCentre, GraphText::kBottom, 60, 60 - kCell - 1, TA_CENTER}}) {
    log.Clear();
    // A null face and size 0 ask for the defaults, seen below as Arial with an em of 10.
    GraphText text("abcd", nullptr, 0, c.h, c.v);
    text.SetRect(CRect(10, 20, 110, 60));
    text.Draw(dc.get());
    auto calls = log.TextCalls("abcd");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], c.x);
    EXPECT_EQ(calls[0].args[1], c.y);
    EXPECT_EQ(calls[0].state.textAlign, c.align | TA_TOP);
    EXPECT_EQ(calls[0].state.font.face, "Arial");
    EXPECT_EQ(calls[0].state.font.height, -10);
    // Drawing must put the alignment back, or the next user of the context would inherit it.
    EXPECT_EQ(dc->GetTextAlign(), TA_LEFT | TA_TOP);
  }
}

TEST_F(TextTest, DefaultBackgroundDoesNotFillAndAWhiteOneFillsTheWholeArea) {
  GraphText label("x", "Arial", 8, GraphText::kLeft, GraphText::kCentre);
  label.SetRect(CRect(0, 0, 50, 20));
  label.Draw(dc.get());
  // Argument 2 holds the option flags. Without ETO_OPAQUE the rectangle only clips and nothing is
  // painted behind the text. Taking the last call relies on the text output ending the drawing.
  EXPECT_EQ(log.calls.back().args[2], static_cast<int>(ETO_CLIPPED));
  label.SetBackgroundColor(0xFFFFFF);
  label.SetTextColor(0x0000FF);
  label.Draw(dc.get());
  const auto& call = log.calls.back();
  EXPECT_EQ(call.args[2], static_cast<int>(ETO_OPAQUE | ETO_CLIPPED));
  // From argument 3 on comes the rectangle: the fill covers the full 50 x 20, not just the one
  // 5-pixel character.
  EXPECT_EQ((std::vector<int>(call.args.begin() + 3, call.args.end())), (std::vector<int>{0, 0, 50, 20}));
  EXPECT_EQ(call.state.bkColor, 0xFFFFFFu);
  EXPECT_EQ(call.state.textColor, 0x0000FFu);
}

TEST_F(TextTest, FramedTextIsARaisedPanelInTheContextsColours) {
  GraphText title("Title", "Arial", 8, GraphText::kCentre, GraphText::kCentre);
  title.SetRect(CRect(0, 0, 100, 20));
  // The label's own red and green must have no effect once it is framed: the checks below expect a
  // grey face and black text.
  title.SetTextColor(0x0000FF);
  title.SetBackgroundColor(0x00FF00);
  title.SetFramed(1);
  title.Draw(dc.get());
  auto rects = log.Named("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].state.pen.style, PS_NULL);
  EXPECT_EQ(rects[0].state.brush.color, 0xC0C0C0u);
  auto lines = log.Named("LineTo");
  ASSERT_EQ(lines.size(), 4u);
  // A line is logged as start point, then end point. Left and top edges are white and sit one
  // pixel inside, the right edge is at 99, and the last line is black, which gives the raised
  // look.
  EXPECT_EQ(lines[0].args, (std::vector<int>{1, 20, 1, 1}));
  EXPECT_EQ(lines[1].args, (std::vector<int>{1, 1, 100, 1}));
  EXPECT_EQ(lines[0].state.pen.color, 0xFFFFFFu);
  EXPECT_EQ(lines[2].args, (std::vector<int>{99, 0, 99, 19}));
  EXPECT_EQ(lines[3].state.pen.color, 0u);
  auto text = log.TextCalls("Title");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].state.bkMode, TRANSPARENT);
  EXPECT_EQ(text[0].state.textColor, 0u);
}

TEST_F(TextTest, SetTextStoresTheFormattedTextAndAsksForAnOverlayRedraw) {
  GraphText label("", nullptr, 0, 0, 2);
  label.SetRect(CRect(0, 0, 10, 10));
  label.Draw(dc.get());
  CSize size;
  label.AttachDC(dc.get());
  // Empty text is measured as one character, so it still has a height to lay out with.
  EXPECT_EQ(*label.GetTextSize(&size), CSize(kChar, kCell));  // "Z"
  GraphText fresh("", nullptr, 0, 0, 2);
  EXPECT_EQ(fresh.NeedsRedraw(), 0u);
  // The percent sign arrives as an argument, not as the format, so it must come out untouched.
  const char* outside = "50%s";
  fresh.SetText("%s: %d", outside, 3);
  EXPECT_STREQ(fresh.GetText(), "50%s: 3");
  EXPECT_EQ(fresh.NeedsRedraw(), Graph::kRedrawOverlay);
  EXPECT_EQ(label.GetType(), 2);
  EXPECT_STREQ(label.GetRuntimeClassName(), "GraphText");
}

TEST_F(TextTest, TextFromTheStringTable) {
  torvi::ui::SetStringTableLoader([](UINT id, std::string& out) {
    if (id != 128) return false;
    out = "Voice";
    return true;
  });
  // The unsigned literal matches the type of a string id, so the text is looked up in the loader
  // set above.
  GraphText text(128u);
  EXPECT_STREQ(text.GetText(), "Voice");
  // The loader is set globally and would otherwise stay in place for later tests.
  torvi::ui::SetStringTableLoader({});
}

TEST_F(TextTest, SeparatorsAreEtchedStrips) {
  GraphSeparator vertical(1), horizontal(0);
  vertical.SetRect(CRect(10, 0, 14, 50));
  horizontal.SetRect(CRect(0, 60, 100, 64));
  vertical.Draw(dc.get());
  horizontal.Draw(dc.get());
  auto rects = log.Named("Rectangle");
  ASSERT_EQ(rects.size(), 2u);
  // The upright strip's rectangle reaches one row past its area, 51 for a bottom of 50, while the
  // flat one ends exactly at 64. The line pairs lie one and three pixels into the strip's
  // thickness.
  EXPECT_EQ(rects[0].args, (std::vector<int>{10, 0, 14, 51}));
  EXPECT_EQ(rects[1].args, (std::vector<int>{0, 60, 100, 64}));
  auto lines = log.Named("LineTo");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{11, 0, 11, 50}));
  EXPECT_EQ(lines[1].args, (std::vector<int>{13, 0, 13, 50}));
  EXPECT_EQ(lines[2].args, (std::vector<int>{0, 61, 100, 61}));
  EXPECT_EQ(lines[3].args, (std::vector<int>{0, 63, 100, 63}));
  EXPECT_EQ(vertical.GetType(), 1);
  // The separator reports the base class's name, unlike the text graph, so the name alone cannot
  // identify it.
  EXPECT_STREQ(vertical.GetRuntimeClassName(), "Graph");
}

}  // namespace
