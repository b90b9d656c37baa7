// The engine's view operations on the program's content: channel scales from the profile, the
// printed page headers, copies of a graph to the clipboard, the measure cursor, the manual-zone
// check, and the graph-properties and Options sheets.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CPropertyPage.h"
#include "CWaitCursor.h"
#include "ChannelScale.h"
#include "ClipboardPicture.h"
#include "Cp1252.h"
#include "DataSignal.h"
#include "DebugAssert.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphCursor.h"
#include "GraphDistrib.h"
#include "KalimoEngine.h"
#include "LibFilePath.h"
#include "MessageBeep.h"
#include "ProgramName.h"
#include "ResourceStrings.h"
#include "SharedTimeWindow.h"
#include "UserMessage.h"
#include "TextCopy.h"

namespace {

// These are values of Graph::GetType, and the static_casts further down rest on them: kTableType
// leads to GraphArray, kDistributionType to GraphDistrib, kCurveType and kSignalType to Graph2D. A
// wrong number would make a cast undefined rather than make a test fail.
constexpr int kTableType = 7;
constexpr int kCurveType = 21;
constexpr int kSignalType = 23;
constexpr int kDistributionType = 25;
constexpr int kScalesCaption = 2010;
constexpr COLORREF kMeasureGrey = RGB(128, 128, 128);

// Null until SetPropertySheetRunner is called. While it is null, OnProperties and OnOptions return
// at once and the two functions that add lists of pages give back empty lists.
KalimoEngine::PropertySheetRunner* gSheetRunner = nullptr;

// The program's title: the first line of string 128 (the program's name when its table lacks it).
std::string ProgramTitle() {
  std::string text;
  if (!torvi::ui::LoadResourceString(128, text) || text.empty()) text = torvi::ProgramName();
  // Without a newline find gives npos, and substr then keeps the whole text.
  return text.substr(0, text.find('\n'));
}

std::string Capitalised(std::string text) {
  if (!text.empty()) text[0] = torvi::Cp1252ToUpper(text[0]);
  return text;
}

struct Date {
  int year = 0, month = 0, day = 0;
};

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, hence the two offsets.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Accepts null, so callers can pass the result of a cell lookup unchecked. A true result is what
// permits the cast to Graph2D.
bool IsCurveOrSignal(const Graph* graph) {
  return graph && (graph->GetType() == kCurveType || graph->GetType() == kSignalType);
}

}  // namespace

void KalimoEngine::SetPropertySheetRunner(PropertySheetRunner* runner) { gSheetRunner = runner; }

// ---- channel scales ----

void KalimoEngine::GetChannelScale(FOURCC code, ChannelScale* out) {
  // An unknown code leaves *out untouched, so a caller that cannot be sure of the code looks it up
  // first, as ApplyChannelScale does.
  ASSERT(out != nullptr);
  if (!out) return;
  const ChannelType* type = ChannelTypeTable::Find(code);
  ASSERT(type != nullptr);
  if (!type) return;
  const std::string maxKey = ScaleKey(type->name, true);
  const std::string minKey = ScaleKey(type->name, false);
  // A key missing from the profile reads as the automatic text. The two ends use FLT_MAX and
  // -FLT_MAX as their automatic values, and ScaleSignalGraph tests for exactly these.
  const auto read = [this](const std::string& key, float automatic) {
    return ParseScaleEnd(registry_->GetProfileString(key.c_str(), kAutoScaleText), automatic);
  };
  float maximum = read(maxKey, FLT_MAX);
  // A stored end beyond the type's own limit is dropped, not clamped: with a default maximum of
  // 500, a stored 600 becomes automatic. The profile is corrected too, so the bad value is not met
  // again at the next read.
  if (maximum != FLT_MAX && maximum > type->defaultMax) {
    maximum = FLT_MAX;
    registry_->WriteProfileString(maxKey.c_str(), kAutoScaleText);
  }
  float minimum = read(minKey, -FLT_MAX);
  if (minimum != -FLT_MAX && minimum < type->defaultMin) {
    minimum = -FLT_MAX;
    registry_->WriteProfileString(minKey.c_str(), kAutoScaleText);
  }
  // Written so that a value that is not a number resets both ends as well.
  if (!(minimum < maximum)) {
    // Equal or crossed ends, such as a minimum of 300 with a maximum of 200, give no usable axis.
    // As neither end can be singled out as the wrong one, both become automatic, here and in the
    // profile.
    minimum = -FLT_MAX;
    maximum = FLT_MAX;
    registry_->WriteProfileString(maxKey.c_str(), kAutoScaleText);
    registry_->WriteProfileString(minKey.c_str(), kAutoScaleText);
  }
  // min and max may still hold the automatic values here; physicalMin and physicalMax carry the
  // type's limits whatever the profile says.
  out->min = minimum;
  out->max = maximum;
  out->physicalMin = type->defaultMin;
  out->physicalMax = type->defaultMax;
  torvi::CopyText(out->unit, sizeof out->unit, type->unit);
  torvi::CopyText(out->name, sizeof out->name, type->name);
}

void KalimoEngine::ApplyChannelScale(Graph* graph, const DataSignal* signal) {
  // The lookup comes before GetChannelScale because that method returns without filling the block
  // for a type that is not in the table.
  if (!IsCurveOrSignal(graph) || !signal || !ChannelTypeTable::Find(signal->GetType())) return;
  ChannelScale scale;
  GetChannelScale(signal->GetType(), &scale);
  // The table names the channel's unit; a channel without one keeps what its file says.
  const char* unit = scale.unit[0] != '\0' ? scale.unit : signal->GetUnit();
  ScaleSignalGraph(static_cast<Graph2D*>(graph), signal->GetType(), signal, &scale, unit, ScalePolicy::kGraphDefault);
}

void KalimoEngine::ScaleSignalGraph(Graph2D* graph, FOURCC code, const DataSignal* signal, const ChannelScale* stored,
                                    const char* unit, ScalePolicy policy) {
  // The range is built in layers: a base range chosen by the policy, then each stored end that is
  // not automatic replaces its own side. With a base of 0 to 500, an automatic minimum and a
  // stored maximum of 300, the graph gets 0 to 300.
  if (graph == nullptr) return;
  float low = 0, high = 0;
  if (policy == ScalePolicy::kGraphDefault) {
    // Automatic ends take the graph's default range, or keep its present one when it has none.
    int unitId = 0;
    float defaultLow = 0, defaultHigh = 0;
    graph->GetVerticalScale(unitId, low, high);
    graph->GetVerticalDefault(defaultLow, defaultHigh);
    if (defaultLow > -FLT_MAX) low = defaultLow;
    if (defaultHigh < FLT_MAX) high = defaultHigh;
  } else {
    DataSignal::GetTypeDefaults(code, &low, &high);
    if (signal != nullptr && signal->GetRange() > 0) {
      // The signal's range can only narrow the type's defaults, never widen them. All codes but
      // "wave" get a tenth of headroom: with defaults of 0 to 500 and a range of 200, high becomes
      // 220 and low stays 0, since -220 lies below it.
      const float range = code == FourCC("wave") ? signal->GetRange() : signal->GetRange() * 1.1f;
      high = std::min(high, range);
      low = std::max(low, -range);
    }
  }
  if (stored != nullptr && stored->min > -FLT_MAX) low = stored->min;
  if (stored != nullptr && stored->max < FLT_MAX) high = stored->max;
  // Stored ends can cross the computed ones, for instance a stored minimum of 250 over a high of
  // 220. The negated test also catches a value that is not a number.
  if (policy == ScalePolicy::kSignalRange && !(high > low)) {
    low = -1;
    high = 1;
  }
  graph->SetVerticalScale(unit, low, high);
}

// ---- printing ----

int KalimoEngine::OnPrint(char* title, char* pageText, char* patientText, CPrintInfo* info) {
  // The view's buffers: title and page text of 80 characters, patient text of 256.
  constexpr std::size_t kLine = 80;
  constexpr std::size_t kPatient = 256;
  // Each of the three buffers is optional, and a null one is skipped.
  if (title) torvi::CopyText(title, kLine, Capitalised(ProgramTitle()).c_str());

  std::string name;
  Date date = Today();
  if (const DataSignal* signal = GetSignalAt(0)) {
    LibFilePath path(GetSignalPath(0));
    name = Capitalised(torvi::Cp1252Lower(path.GetName()));
    Date recorded;
    // The date is read into a separate variable, so a failed call cannot leave today's date partly
    // overwritten.
    if (signal->GetCreationDate(&recorded.year, &recorded.month, &recorded.day)) date = recorded;
  }
  if (pageText) {
    const DisplayManager* dm = FirstManager(nullptr);
    char pages[40];
    // Without print information the page counts as the first, and without a display manager the
    // page total is 0.
    std::snprintf(pages, sizeof pages, "page %u/%d", info ? info->m_nCurPage : 1u, dm ? dm->GetPageCount() : 0);
    // A long name gives way, never the page number.
    const std::size_t room = kLine - 1 - std::strlen(pages) - 1;
    // The room leaves one character for the terminator and one for the space: "page 3/12" has 9
    // characters, so 80 - 1 - 9 - 1 = 69 remain for the name. pages holds at most 39 characters,
    // so the unsigned subtraction cannot wrap.
    torvi::CopyText(pageText, kLine, (name.substr(0, room) + " " + pages).c_str());
  }
  if (patientText) {
    char text[kPatient];
    std::snprintf(text, sizeof text, "[%d-%d-%d] ", date.day, date.month, date.year);
    std::string line = text;
    if (!patient_.IsEmpty()) {
      line += std::string(patient_.GetName()) + " " + patient_.GetFirstName() + " : " + patient_.GetContent() + " " +
              patient_.GetComment();
    }
    torvi::CopyText(patientText, kPatient, line.c_str());
  }
  return 1;
}

// ---- clipboard ----

void KalimoEngine::DrawGraphInto(Graph* graph, CDC* pDC, const CRect& rect) {
  // The graph on screen is itself lent to the other device context. Its window and rectangle are
  // noted first and put back after drawing; otherwise its next drawing on screen would use the
  // size of the copy.
  CWnd* window = graph->GetWindow();
  const CRect previous = graph->GetRect();
  graph->AttachDC(pDC);
  graph->SetRect(rect);
  graph->Draw(pDC);
  if (window) graph->AttachWindow(window);
  graph->SetRect(previous);
}

int KalimoEngine::CopyInto(const std::function<int(ClipboardPicture&, std::string&)>& copy) {
  // While OnCopy has a picture open, each copy only adds its format to that picture and text, and
  // OnCopy puts them on the clipboard. Called alone, a copy uses a picture of its own and puts it
  // at once, but only if the copy itself succeeded.
  if (openClipboard_) return copy(*openClipboard_, *openClipboardText_);
  ClipboardPicture picture;
  std::string text;
  return copy(picture, text) && picture.Put(text) ? 1 : 0;
}

int KalimoEngine::CopyGraphMetafile(int page, int row, int column, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  Graph* graph = CellGraph(page, row, column, dm);
  if (!graph) return 0;
  // The description uses the label of column 0, whichever column is copied. A missing label is
  // replaced because a std::string cannot be built from null.
  const std::string label = dm->GetLabel(page, row, 0) ? dm->GetLabel(page, row, 0) : "";
  return CopyInto([&](ClipboardPicture& picture, std::string&) {
    picture.SetDescription(ProgramTitle(), label);
    // 1000 x 500 units on 100 x 50 mm: a tenth of a millimetre each at 254 dots per inch.
    return picture.DrawVector(1000, 500, 254, [&](CDC* pDC) { DrawGraphInto(graph, pDC, CRect(0, 0, 1000, 500)); })
               ? 1
               : 0;
  });
}

int KalimoEngine::CopyGraphBitmap(int page, int row, int column, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  Graph* graph = CellGraph(page, row, column, dm);
  if (!graph) return 0;
  // 150 x 60 mm in pixels of the screen.
  const int dpi = ClipboardPicture::ScreenDpi();
  // The cast cuts off the fraction: at 96 dots per inch, 150 mm gives 566.9 and so 566 pixels, and
  // 60 mm gives 226 pixels.
  const int width = static_cast<int>(150.0 / 25.4 * dpi);
  const int height = static_cast<int>(60.0 / 25.4 * dpi);
  return CopyInto([&](ClipboardPicture& picture, std::string&) {
    return picture.DrawBitmap(width, height, [&](CDC* pDC) { DrawGraphInto(graph, pDC, CRect(0, 0, width, height)); })
               ? 1
               : 0;
  });
}

// Pictures carry their own colours: a palette has nowhere to go.
int KalimoEngine::CopyPalette(int, int, int, DisplayManager*) { return 0; }

int KalimoEngine::CopyTableText(int page, int row, int column, DisplayManager* dm) {
  Graph* graph = CellGraph(page, row, column, ManagerOrDefault(dm));
  if (!graph || graph->GetType() != kTableType) return 0;
  return CopyInto([&](ClipboardPicture&, std::string& text) {
    // The cast relies on the type test above. A table without text returns 0, so CopyInto does not
    // go on to Put when this copy runs alone.
    return static_cast<GraphArray*>(graph)->GetText(text) > 0 ? 1 : 0;
  });
}

int KalimoEngine::CopyDistributionText(int page, int row, int column, DisplayManager* dm) {
  Graph* graph = CellGraph(page, row, column, ManagerOrDefault(dm));
  if (!graph || graph->GetType() != kDistributionType) return 0;
  return CopyInto([&](ClipboardPicture&, std::string& text) {
    return static_cast<GraphDistrib*>(graph)->GetText(text) ? 1 : 0;
  });
}

int KalimoEngine::CopyGraphText(int page, int row, int column, DisplayManager* dm) {
  dm = ManagerOrDefault(dm);
  if (!CellGraph(page, row, column, dm)) return 0;
  const char* label = dm->GetLabel(page, row, column);
  return CopyInto([&](ClipboardPicture&, std::string& text) {
    // The text of a plain graph is its cell's label; an empty one counts as nothing copied.
    text = label ? label : "";
    return text.empty() ? 0 : 1;
  });
}

void KalimoEngine::OnCopy() {
  DisplayManager* dm = GetDisplayManager();
  if (!viewWindow_ || !dm) return;
  const int page = dm->GetCurrentPage();
  const int row = dm->GetSelectedRow(page);
  const int column = dm->GetSelectedColumn(page);
  // A negative index means that no cell is selected: the command then does nothing, whereas a
  // selected cell without a graph beeps.
  if (page < 0 || row < 0 || column < 0) return;
  Graph* graph = CellGraph(page, row, column, dm);
  if (!graph) {
    torvi::ui::MessageBeep();
    return;
  }
  CWaitCursor wait;
  ClipboardPicture picture;
  std::string text;
  // From here the Copy methods collect into these two locals through CopyInto. Both pointers are
  // set together, since CopyInto tests only the first, and must be cleared before this method
  // returns because they point into its stack frame.
  openClipboard_ = &picture;
  openClipboardText_ = &text;
  CopyGraphMetafile(page, row, column, dm);
  CopyGraphBitmap(page, row, column, dm);
  CopyPalette(page, row, column, dm);
  if (graph->GetType() == kTableType) {
    CopyTableText(page, row, column, dm);
  } else if (graph->GetType() == kDistributionType) {
    CopyDistributionText(page, row, column, dm);
  } else {
    CopyGraphText(page, row, column, dm);
  }
  openClipboard_ = nullptr;
  openClipboardText_ = nullptr;
  // One Put offers the vector picture, the bitmap and the text together. The results of the single
  // copies are not looked at, so a format that failed does not hold back the others.
  picture.Put(text);
}

// ---- measure cursor and manual zone ----

GraphCursor* KalimoEngine::GetMeasureCursor() const {
  // The cursor can be deleted elsewhere, so the raw pointer is never used before this check. The
  // serial tells this cursor from a later marker that was allocated at the same address.
  return measureCursor_ && Graph2D::IsMarkerAlive(measureCursor_, measureCursorSerial_) ? measureCursor_ : nullptr;
}

void KalimoEngine::DeleteMeasureCursor() {
  // Going through GetMeasureCursor keeps a cursor that is already gone from being deleted twice.
  // measureCursorShown_ is left alone, because OnMeasures still reads it after calling this.
  if (GraphCursor* cursor = GetMeasureCursor()) {
    cursor->SetShown(FALSE);
    delete cursor;
  }
  measureCursor_ = nullptr;
  measureCursorSerial_ = 0;
}

void KalimoEngine::OnMeasures() {
  float start = 0;
  float end = 0;
  // Both ends must be finite: the new cursor goes in the middle of the window, and an unbounded
  // window has none.
  if (!SharedTimeWindow::Get(start, end) || !(start > -FLT_MAX && end < FLT_MAX)) return;
  // FLT_MAX stands for "no cursor": it lies beyond any end accepted above, so the test for hiding
  // fails and a new cursor is made, even if measureCursorShown_ is still set from a cursor that
  // has since been deleted.
  float x = FLT_MAX;
  if (GraphCursor* cursor = GetMeasureCursor()) {
    x = cursor->GetX();
    DeleteMeasureCursor();
    UpdateTitles();
    if (panes_) {
      panes_->SetCursorPane("");
      panes_->SetSelectionPane("");
    }
  }
  measureCursor_ = nullptr;
  // The command hides a cursor that is in view and otherwise brings one into view. With a window
  // of 0 to 1000 ms, the first call puts it at 500 and the second removes it. If the window has
  // moved to 2000 to 3000 in between, the second call replaces it with one at 2500.
  if (measureCursorShown_ && start <= x && x <= end) {
    measureCursorShown_ = 0;
    return;
  }
  const float middle = (start + end) / 2;
  measureCursor_ = new GraphCursor(middle, "ms");
  // The serial has to be stored along with the pointer, or GetMeasureCursor would not recognise
  // the new cursor as alive.
  measureCursorSerial_ = measureCursor_->GetSerial();
  measureCursor_->SetPen(PS_SOLID, kMeasureGrey);
  if (panes_) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f ms", static_cast<double>(middle));
    panes_->SetCursorPane(text);
    panes_->SetSelectionPane("");
  }
  measureCursorShown_ = 1;
}

std::string KalimoEngine::GetProgramTitle() { return ProgramTitle(); }

int KalimoEngine::OnManualZone() {
  float start = 0;
  float end = 0;
  // Only the existence of a selection matters here; the two ends are not used. The user is told
  // when there is none, and the 0 returned lets the caller stop.
  if (Graph2D::GetSelection(start, end)) return 1;
  torvi::ShowUserMessage(LoadResString(4520), ProgramTitle(), torvi::MB_OK);
  return 0;
}

// ---- property sheets ----

namespace {

// A sheet that could not be shown (no page) closes as cancelled, as one the program kept hidden.
int ShowSheet(CDlgKalimoPropertySheet* sheet) {
  // The runner is not tested here: both callers have returned already if it is null.
  return gSheetRunner->ShowSheet(sheet) == torvi::IDOK ? torvi::IDOK : torvi::IDCANCEL;
}

}  // namespace

void KalimoEngine::OnProperties() {
  DisplayManager* dm = GetDisplayManager();
  // openSheet_ also serves as a lock: a command that arrives while a sheet is open does not open a
  // second one.
  if (!viewWindow_ || !dm || !gSheetRunner || openSheet_) return;
  UpdateTitles();
  const int page = dm->GetCurrentPage();
  const int row = dm->GetSelectedRow(page);
  const int column = dm->GetSelectedColumn(page);
  // Without a selected cell there is no graph to describe.
  if (page < 0 || row < 0 || column < 0) return;
  Graph* graph = CellGraph(page, row, column, dm);
  const char* label = dm->GetLabel(page, row, column);
  CDlgKalimoPropertySheet* sheet = gSheetRunner->CreateSheet(label ? label : "", this, page, row, column, viewWindow_);
  if (!sheet) return;
  openSheet_ = sheet;
  if (IsCurveOrSignal(graph)) {
    ASSERT(!scalePage_);
    auto* graph2d = static_cast<Graph2D*>(graph);
    int unitId = 0;
    float a = 0, b = 0;
    const std::string horizontal = graph2d->GetHorizontalScale(unitId, a, b);
    const std::string vertical = graph2d->GetVerticalScale(unitId, a, b);
    // The units of the axes decide the page: a horizontal axis in "ms" gets the scale page, two
    // axes in the same unit get the distribution page, and any other pair gets neither. The ranges
    // read into a and b are not used.
    if (horizontal == "ms") {
      scalePage_.reset(gSheetRunner->AddScalePage(sheet, graph2d, kScalesCaption));
    } else if (horizontal == vertical) {
      distribPage_.reset(gSheetRunner->AddDistribPage(sheet, graph2d, kScalesCaption));
    }
  } else if (graph && graph->GetType() == kDistributionType && static_cast<GraphDistrib*>(graph)->GetValueCount() > 0) {
    distribPage_.reset(gSheetRunner->AddDistribPage(sheet, static_cast<Graph2D*>(graph), kScalesCaption));
  }
  // When no pages are added the sheet is never shown and counts as cancelled, but the clean-up
  // below still runs.
  const int result = AddPropertyPages(sheet, page, row, column) ? ShowSheet(sheet) : torvi::IDCANCEL;
  openSheet_ = nullptr;
  // The sheet is deleted before EndProperties frees the pages, so the pages outlive the sheet they
  // were added to.
  gSheetRunner->DeleteSheet(sheet);
  EndProperties(result, page, row, column, dm);
}

int KalimoEngine::EndProperties(int result, int page, int row, int column, DisplayManager*) {
  // Both pages are released before OnPropertiesClosed is called, and whatever the result, so that
  // OnProperties finds scalePage_ empty the next time.
  scalePage_.reset();
  distribPage_.reset();
  return OnPropertiesClosed(result, page, row, column);
}

std::vector<std::unique_ptr<CPropertyPage>> KalimoEngine::AddChannelScalePages(
    CDlgKalimoPropertySheet* sheet, const std::vector<ScalePageSource>& sources) {
  std::vector<std::unique_ptr<CPropertyPage>> pages;
  if (!gSheetRunner || !sheet) return pages;
  for (const ScalePageSource& source : sources) {
    // A graph deleted since (a page rebuilt) leaves the stored scale to edit.
    CPropertyPage* page = source.graph != nullptr && Graph::IsRegistered(source.graph)
                              ? gSheetRunner->AddScalePage(sheet, source.graph, source.captionId)
                          : source.record != nullptr ? gSheetRunner->AddScalePage(sheet, source.record, source.captionId)
                                                     : nullptr;
    // The caller owns the pages returned. A source that yields no page is left out, so positions
    // in the result need not match those in sources.
    if (page) pages.emplace_back(page);
  }
  return pages;
}

std::vector<std::unique_ptr<CPropertyPage>> KalimoEngine::AddDistribPages(
    CDlgKalimoPropertySheet* sheet, const std::vector<DistribPageSource>& sources) {
  std::vector<std::unique_ptr<CPropertyPage>> pages;
  if (!gSheetRunner || !sheet) return pages;
  for (const DistribPageSource& source : sources) {
    // Registration is checked before the graph is first dereferenced, since a source may still
    // point to a deleted graph.
    bool onGraph = source.graph != nullptr && Graph::IsRegistered(source.graph);
    // An empty distribution has no width or step of its own yet: the stored block has them.
    if (onGraph && source.graph->GetType() == kDistributionType)
      onGraph = static_cast<GraphDistrib*>(source.graph)->GetValueCount() > 0;
    CPropertyPage* page = onGraph ? gSheetRunner->AddDistribPage(sheet, source.graph, source.captionId)
                          : source.record != nullptr ? gSheetRunner->AddDistribPage(sheet, source.record, source.captionId)
                                                     : nullptr;
    if (page) pages.emplace_back(page);
  }
  return pages;
}

void KalimoEngine::OnOptions() {
  if (!gSheetRunner || openSheet_) return;
  // The three -1 values stand for page, row and column: this sheet belongs to the program and not
  // to a cell.
  CDlgKalimoPropertySheet* sheet = gSheetRunner->CreateSheet(ProgramTitle().c_str(), this, -1, -1, -1, viewWindow_);
  if (!sheet) return;
  openSheet_ = sheet;
  const int result = AddOptionPages(sheet) ? ShowSheet(sheet) : torvi::IDCANCEL;
  // Cleared before OnOptionsClosed, so that this handler no longer sees a sheet that is about to
  // be deleted.
  openSheet_ = nullptr;
  gSheetRunner->DeleteSheet(sheet);
  OnOptionsClosed(result);
}
