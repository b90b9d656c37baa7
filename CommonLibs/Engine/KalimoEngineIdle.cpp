// What the engine notices at every idle pass (view, page, selected graph, shared time window,
// dragged marker, selection band) with the status panes it keeps, and the view commands that
// zoom, move and scale the current graph.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "CCmdUI.h"
#include "CWnd.h"
#include "EngineCommands.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphMarker.h"
#include "GraphZone.h"
#include "KalimoEngine.h"
#include "SharedTimeWindow.h"

namespace {

// CurrentGraph2D casts a graph to Graph2D on the strength of its type number alone, so a type
// numbered 20 or above must be a Graph2D.
constexpr int kFirstGraph2DType = 20;
constexpr int kSonagramType = 24;

bool IsMs(const char* unit) { return unit && std::strcmp(unit, "ms") == 0; }

// -FLT_MAX and FLT_MAX stand for a bound that was never set; one of them is enough to make the
// pair count as unset.
bool IsSet(float a, float b) { return a > -FLT_MAX && b < FLT_MAX; }

struct Range {
  float low;
  float high;
};

// A range of the given width placed from `start` (or back from `end`), kept within the limits.
Range FromStart(float start, float width, const Range& limits) {
  // The start is clamped before the end is computed, so a range pushed below the low limit keeps
  // its width: start -25, width 100, limits 0 to 1000 gives 0 to 100. Only the high limit shortens
  // it: start 950 gives 950 to 1000.
  if (start < limits.low) start = limits.low;
  float end = start + width;
  if (end > limits.high) end = limits.high;
  return {start, end};
}
// Mirror of FromStart: the width survives at the high limit (end 1025, width 100, limits 0 to 1000
// gives 900 to 1000) and is cut at the low one.
Range FromEnd(float end, float width, const Range& limits) {
  if (end > limits.high) end = limits.high;
  float start = end - width;
  if (start < limits.low) start = limits.low;
  return {start, end};
}

}  // namespace

// ---- idle tracking ----

int KalimoEngine::OnIdle() {
  CheckPlaybackIdle();
  CheckRecorderIdle();
  WatchClients();
  // Without a view nothing below is tracked, but the playback, recorder and client checks above
  // have still run.
  if (displayManagers_.empty()) return 0;
  // The active view's manager: the engine's own views are the only ones it knows.
  DisplayManager* dm = GetDisplayManager();
  if (dm && dm != currentDisplayManager_) {
    // The page, row and column members still describe the view being left, so its graph is
    // deselected before the manager and those members change.
    if (currentDisplayManager_) SelectGraph(currentPage_, currentGraphRow_, currentGraphColumn_, 0, currentDisplayManager_);
    currentDisplayManager_ = dm;
  }
  if (dm) {
    const int page = dm->GetCurrentPage();
    // The previous page and cell come from the manager, not from the engine's own members, which
    // were possibly set while another view was active.
    const int previousPage = dm->GetPreviousPage();
    const int previousRow = dm->GetPreviousRow();
    const int previousColumn = dm->GetPreviousColumn();
    if (page != previousPage) {
      currentPage_ = page;
      OnCurrentPageChanged(page, dm);
      if (previousPage != -1 && previousRow >= 0 && previousColumn >= 0) {
        SelectGraph(previousPage, previousRow, previousColumn, 0, dm);
      }
    }
    const int row = dm->GetSelectedRow(page);
    const int column = dm->GetSelectedColumn(page);
    if (row != previousRow || column != previousColumn) {
      // The previous cell may not exist in this page's layout. The row is tested first because the
      // column count is asked for that row.
      if (previousRow >= 0 && previousColumn >= 0 && previousRow < dm->GetRowCount(page) &&
          previousColumn < dm->GetColumnCount(page, previousRow)) {
        SelectGraph(page, previousRow, previousColumn, 0, dm);
      }
      // A negative row or column is stored too, so losing the selection also resets the engine's
      // current cell; only the selecting call is skipped.
      currentGraphRow_ = row;
      currentGraphColumn_ = column;
      if (row >= 0 && column >= 0) SelectGraph(page, row, column, 1, dm);
    }
  }

  // Window changes are found by comparing with the last range seen, so several changes between two
  // passes lead to one call with the latest range.
  if (SharedTimeWindow* window = SharedTimeWindow::Find(); window && IsSet(window->start, window->end)) {
    if (window->start != trackedStart_ || window->end != trackedEnd_) {
      trackedStart_ = window->start;
      trackedEnd_ = window->end;
      OnViewRangeChanged(trackedStart_, trackedEnd_);
    }
  }

  GraphMarker* dragged = Graph2D::GetDraggedMarker();
  // Comparing pointers alone would miss a marker that was deleted and replaced by another at the
  // same address; the liveness test with the remembered serial makes that count as a change.
  if (dragged != trackedCursor_ ||
      (dragged && !Graph2D::IsMarkerAlive(dragged, trackedCursorSerial_))) {
    // A marker the program deleted is forgotten without a deactivation call.
    if (trackedCursor_ && !Graph2D::IsMarkerAlive(trackedCursor_, trackedCursorSerial_)) trackedCursor_ = nullptr;
    if (trackedCursor_) OnCursorActivated(trackedCursor_, 0);
    trackedCursor_ = dragged;
    trackedCursorSerial_ = dragged ? dragged->GetSerial() : 0;
    if (dragged) {
      // The position is recorded at activation, so OnCursorMoved is first called when the marker
      // leaves this point.
      dragged->GetXY(trackedCursorX_, trackedCursorY_);
      OnCursorActivated(dragged, 1);
    }
  } else if (dragged) {
    float x = 0;
    float y = 0;
    dragged->GetXY(x, y);
    if (x != trackedCursorX_ || y != trackedCursorY_) {
      trackedCursorX_ = x;
      trackedCursorY_ = y;
      OnCursorMoved(dragged);
    }
  }

  float start = 0;
  float end = 0;
  Graph2D* selection = Graph2D::GetSelection(start, end);
  if (selection != trackedSelection_) {
    trackedSelection_ = selection;
    if (selection) {
      trackedSelectionStart_ = start;
      trackedSelectionEnd_ = end;
      OnSelectionChanged(selection, start, end);
    } else {
      // No selection is reported as a null graph with the unset pair of bounds.
      OnSelectionChanged(nullptr, -FLT_MAX, FLT_MAX);
    }
  } else if (selection && (start != trackedSelectionStart_ || end != trackedSelectionEnd_)) {
    trackedSelectionStart_ = start;
    trackedSelectionEnd_ = end;
    OnSelectionChanged(selection, start, end);
  }
  return 0;
}

void KalimoEngine::ShowMarkerPanes(GraphMarker* marker) {
  if (!panes_ || !marker) return;
  const char* unit = marker->GetUnit();
  const bool withUnit = std::strcmp(unit, "no unit") != 0;
  char text[128];
  // The position is rounded: 1234.6 in ms shows as "1235 ms".
  std::snprintf(text, sizeof text, "%.0f %s", static_cast<double>(marker->GetX()), withUnit ? unit : "");
  panes_->SetCursorPane(text);
  // A plain marker has no width, so the empty text wipes what a zone or selection left in the
  // pane.
  text[0] = '\0';
  if (const auto* zone = dynamic_cast<const GraphZone*>(marker)) {
    // The width is truncated, not rounded: 99.9 shows as "[99 ms]".
    std::snprintf(text, sizeof text, "[%d %s]", static_cast<int>(zone->GetWidth()), withUnit ? unit : "");
  }
  panes_->SetSelectionPane(text);
}

int KalimoEngine::OnCursorActivated(GraphMarker* marker, int on) {
  // Deactivation leaves the panes alone, so the last position stays readable after the drag ends.
  if (marker && on) ShowMarkerPanes(marker);
  return 1;
}

int KalimoEngine::OnCursorMoved(GraphMarker* marker) {
  ShowMarkerPanes(marker);
  return 1;
}

int KalimoEngine::OnSelectionChanged(Graph2D* graph, float start, float end) {
  if (!panes_) return 1;
  if (!graph) {
    panes_->SetCursorPane("");
    panes_->SetSelectionPane("");
    return 1;
  }
  int unitId = 0;
  float x0 = 0;
  float x1 = 0;
  const char* unit = graph->GetHorizontalScale(unitId, x0, x1);
  char text[128];
  std::snprintf(text, sizeof text, "%.0f %s", static_cast<double>(start), unit ? unit : "");
  panes_->SetCursorPane(text);
  std::snprintf(text, sizeof text, "[ %.0f %s ]", static_cast<double>(end - start), unit ? unit : "");
  panes_->SetSelectionPane(text);
  return 1;
}

// ---- view commands ----

Graph2D* KalimoEngine::CurrentGraph2D() const {
  DisplayManager* dm = GetDisplayManager();
  if (!dm) return nullptr;
  const int page = dm->GetCurrentPage();
  const int row = dm->GetSelectedRow(page);
  // A negative row means that nothing is selected; otherwise the graph is taken from column 0 of
  // the row, whichever column is selected.
  if (row < 0) return nullptr;
  Graph* graph = CellGraph(page, row, 0, dm);
  if (!graph || graph->GetType() < kFirstGraph2DType) return nullptr;
  return static_cast<Graph2D*>(graph);
}

namespace {

// The graph's window and horizontal limits, when its unit is the time unit.
bool TimeWindowOf(const Graph2D* graph, Range& window, Range& limits) {
  if (!graph) return false;
  int unitId = 0;
  // Any unit other than "ms" returns false, which turns the horizontal commands into no-ops on
  // such graphs.
  if (!IsMs(graph->GetHorizontalScale(unitId, window.low, window.high))) return false;
  graph->GetHorizontalLimits(limits.low, limits.high);
  return true;
}

// The commands change only the shared window; OnIdle later notices the difference and calls
// OnViewRangeChanged.
void SetWindow(const Range& window) { SharedTimeWindow::Set(window.low, window.high); }

// The graph's vertical range and limits; sonagrams keep their frequency range.
bool VerticalOf(const Graph2D* graph, Range& range, Range& limits, std::string& unit) {
  // ScaleIn, ScaleOut and FullScale pass the current graph unchecked and rely on this null test.
  if (!graph) return false;
  int unitId = 0;
  const char* name = graph->GetVerticalScale(unitId, range.low, range.high);
  unit = name ? name : "";
  graph->GetVerticalLimits(limits.low, limits.high);
  return true;
}

}  // namespace

void KalimoEngine::ZoomIn() {
  float start = 0;
  float end = 0;
  if (Graph2D* selection = Graph2D::GetSelection(start, end)) {
    int unitId = 0;
    float x0 = 0;
    float x1 = 0;
    if (IsMs(selection->GetHorizontalScale(unitId, x0, x1))) {
      // The band's ends may come in either order: 800 and 300 give the window 300 to 800. The
      // minimum width below does not apply to a band.
      SetWindow({start < end ? start : end, start < end ? end : start});
      return;
    }
  }
  Range window{}, limits{};
  if (!TimeWindowOf(CurrentGraph2D(), window, limits)) return;
  // A window of 1000 to 2000 becomes 1125 to 1875. Once the result would be 10 ms or less the
  // command does nothing: 13 ms would give 9.75.
  const float width = 0.75f * (window.high - window.low);
  if (width <= 10.0f) return;
  const float centre = (window.low + window.high) / 2;
  SetWindow({centre - width / 2, centre + width / 2});
}

void KalimoEngine::ZoomOut() {
  Range window{}, limits{};
  if (!TimeWindowOf(CurrentGraph2D(), window, limits)) return;
  const float width = 1.25f * (window.high - window.low);
  const float centre = (window.low + window.high) / 2;
  Range next{centre - width / 2, centre + width / 2};
  // Each side is clipped by itself, so near a limit the window grows less and its centre shifts.
  if (next.low < limits.low) next.low = limits.low;
  if (next.high > limits.high) next.high = limits.high;
  SetWindow(next);
}

void KalimoEngine::FullPage() {
  Range window{}, limits{};
  if (TimeWindowOf(CurrentGraph2D(), window, limits)) SetWindow(limits);
}

void KalimoEngine::MoveLeft() {
  Range window{}, limits{};
  if (!TimeWindowOf(CurrentGraph2D(), window, limits)) return;
  const float width = window.high - window.low;
  // Moves by a quarter of the width: 1000 to 2000 becomes 750 to 1750. FromStart keeps the width
  // when the low limit is hit.
  SetWindow(FromStart(window.low - width / 4, width, limits));
}

void KalimoEngine::MoveRight() {
  Range window{}, limits{};
  if (!TimeWindowOf(CurrentGraph2D(), window, limits)) return;
  const float width = window.high - window.low;
  // FromEnd is used here because the high limit is the one that can be hit, and it keeps the width
  // there.
  SetWindow(FromEnd(window.high + width / 4, width, limits));
}

void KalimoEngine::MoveUp() {
  Graph2D* graph = CurrentGraph2D();
  Range range{}, limits{};
  std::string unit;
  if (!graph || graph->GetType() == kSonagramType || !VerticalOf(graph, range, limits, unit)) return;
  const float height = range.high - range.low;
  // Moves by a tenth of the height, 0 to 100 becoming 10 to 110, and stops at the upper limit with
  // the height unchanged.
  const Range next = FromEnd(range.high + 0.1f * height, height, limits);
  graph->SetVerticalScale(unit.c_str(), next.low, next.high);
}

void KalimoEngine::MoveDown() {
  Graph2D* graph = CurrentGraph2D();
  Range range{}, limits{};
  std::string unit;
  if (!graph || graph->GetType() == kSonagramType || !VerticalOf(graph, range, limits, unit)) return;
  const float height = range.high - range.low;
  const Range next = FromStart(range.low - 0.1f * height, height, limits);
  graph->SetVerticalScale(unit.c_str(), next.low, next.high);
}

void KalimoEngine::ScaleIn() {
  Graph2D* graph = CurrentGraph2D();
  Range range{}, limits{};
  std::string unit;
  if (!VerticalOf(graph, range, limits, unit)) return;
  Range defaults{};
  graph->GetVerticalDefault(defaults.low, defaults.high);
  // The smallest height is a ten-thousandth of the default range, 2 for a default of 0 to 20000,
  // or 1 when the graph has no complete default.
  const float minimum = IsSet(defaults.low, defaults.high) ? (defaults.high - defaults.low) / 10000.0f : 1.0f;
  const float height = 0.9f * (range.high - range.low);
  if (height <= minimum) return;
  const float centre = (range.low + range.high) / 2;
  graph->SetVerticalScale(unit.c_str(), centre - height / 2, centre + height / 2);
}

void KalimoEngine::ScaleOut() {
  Graph2D* graph = CurrentGraph2D();
  Range range{}, limits{};
  std::string unit;
  if (!VerticalOf(graph, range, limits, unit)) return;
  const float height = 1.1f * (range.high - range.low);
  const float centre = (range.low + range.high) / 2;
  // Growth blocked at the low limit goes to the top: 0 to 100 with limits 0 to 400 becomes 0 to
  // 110, not -5 to 105.
  const Range next = FromStart(centre - height / 2, height, limits);
  graph->SetVerticalScale(unit.c_str(), next.low, next.high);
}

void KalimoEngine::FullScale() {
  Graph2D* graph = CurrentGraph2D();
  Range range{}, limits{};
  std::string unit;
  // Called for the unit and the null test; the current range it reads is not used.
  if (!VerticalOf(graph, range, limits, unit)) return;
  Range defaults{};
  graph->GetVerticalDefault(defaults.low, defaults.high);
  graph->SetVerticalScale(unit.c_str(), defaults.low, defaults.high);
}

void KalimoEngine::OnUpdatePageSwitchUI(CCmdUI* state) {
  DisplayManager* dm = GetDisplayManager();
  if (!state || !dm) return;
  state->Enable(TRUE);
  // Page command ids run consecutively from kCmdPage1, so the offset is the page index: kCmdPage1
  // + 2 is checked while page 2 is current.
  state->SetCheck(static_cast<int>(state->m_nID - torvi::engine::kCmdPage1) == dm->GetCurrentPage() ? 1 : 0);
}
