/*
 * Draws a radar chart of named indices, with one axis for each displayed index, a polygon through
 * their values and a disc for the normal zone. The index list is a single static object shared by
 * all graphs of this class, so what one graph changes, the others draw too. An index must be added
 * before SetIndexValue can store its value, limited to the maximum, and switch its axis on. Draw
 * turns each value into a distance from the centre with VertexDistance.
 */
#include "GraphMDVP.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DebugAssert.h"
#include "WinGdi.h"

namespace {

struct IndexEntry {
  std::string name;  // at most 39 characters
  std::string unit;  // at most 15 characters
  double normality = 0;
  double maximum = 0;
  double value = GraphMDVP::kNoValue;
  int display = 0;
};

struct IndexList {
  std::vector<IndexEntry> entries;
  std::size_t longestName = 0;  // of every name ever added; never shrinks
};

// Built on first use, so it is ready even for calls made during static initialisation.
IndexList& List() {
  static IndexList list;
  return list;
}

// Returns a pointer into the vector: it is good only until AddIndex appends an entry or
// ClearIndexList empties the list.
IndexEntry* Find(const char* name) {
  if (name == nullptr) return nullptr;
  // Cut like the stored names, so a 45-character name still finds its entry. Two names that agree
  // in their first 39 characters are therefore one index.
  std::string key = std::string(name).substr(0, 39);
  for (IndexEntry& e : List().entries)
    if (e.name == key) return &e;
  return nullptr;
}

constexpr COLORREF kScreenZone = RGB(0, 128, 0);
constexpr COLORREF kScreenPolygon = RGB(0, 0, 128);
constexpr COLORREF kPrinterZone = RGB(32, 32, 32);
constexpr COLORREF kPrinterPolygon = RGB(180, 180, 180);
constexpr COLORREF kUnavailableBlue = RGB(128, 128, 255);

}  // namespace

GraphMDVP::GraphMDVP() = default;
GraphMDVP::~GraphMDVP() = default;

void GraphMDVP::AddIndex(const char* name, const char* unit, double normality, double maximum, int display) {
  ASSERT(name != nullptr);
  if (name == nullptr) return;
  std::string unitText = unit != nullptr ? std::string(unit).substr(0, 15) : std::string();
  // A known index keeps its value and its place among the axes; only its description is replaced.
  if (IndexEntry* e = Find(name)) {
    e->normality = normality;
    e->maximum = maximum;
    e->unit = unitText;
    e->display = display;
    return;
  }
  IndexEntry e;
  e.name = std::string(name).substr(0, 39);
  e.unit = unitText;
  e.normality = normality;
  e.maximum = maximum;
  e.display = display;
  // Must precede the push_back, which moves the name out of e.
  List().longestName = std::max(List().longestName, e.name.size());
  List().entries.push_back(std::move(e));
}

unsigned GraphMDVP::GetIndexCount() { return static_cast<unsigned>(List().entries.size()); }

void GraphMDVP::GetIndex(unsigned i, std::string& name, std::string& unit, double* normality, double* maximum,
                         int* display) {
  ASSERT(i < GetIndexCount());
  // A bad position leaves all outputs as they were. Null is accepted for the numeric outputs.
  if (i >= GetIndexCount()) return;
  const IndexEntry& e = List().entries[i];
  name = e.name;
  unit = e.unit;
  if (normality != nullptr) *normality = e.normality;
  if (maximum != nullptr) *maximum = e.maximum;
  if (display != nullptr) *display = e.display;
}

int GraphMDVP::FindIndex(std::string& name, std::string& unit, double* normality, double* maximum, int* display) {
  // The name serves only as the key and comes back as passed, even if the stored one is shorter.
  const IndexEntry* e = Find(name.c_str());
  if (e == nullptr) return 0;
  unit = e->unit;
  if (normality != nullptr) *normality = e->normality;
  if (maximum != nullptr) *maximum = e->maximum;
  if (display != nullptr) *display = e->display;
  return 1;
}

double GraphMDVP::GetIndexValue(unsigned i) {
  ASSERT(i < GetIndexCount());
  // kNoValue stands both for a bad position and for an index that has no value yet.
  return i < GetIndexCount() ? List().entries[i].value : kNoValue;
}

// longestName stays, so later charts still reserve label space for the longest name of the old
// list.
void GraphMDVP::ClearIndexList() { List().entries.clear(); }

int GraphMDVP::SetIndexDisplay(const char* name, int display) {
  IndexEntry* e = Find(name);
  if (e == nullptr) return 0;
  e->display = display;
  Invalidate(2);
  return 1;
}

void GraphMDVP::SetIndexValue(const char* name, double value) {
  IndexEntry* e = Find(name);
  ASSERT(e != nullptr);
  if (e == nullptr) return;
  // Storing kNoValue empties the index but leaves its display state alone, whereas a real value
  // also sets the state to kShown.
  if (value != kNoValue) {
    SetIndexDisplay(name, kShown);
    // Values beyond the maximum are drawn at the rim; which side is beyond depends on whether
    // larger values are worse (normality below maximum) or better.
    if (e->normality < e->maximum) {
      if (value > e->maximum) value = e->maximum;
    } else if (value < e->maximum) {
      value = e->maximum;
    }
  }
  e->value = value;
  Invalidate(2);
}

// Maps the norm to r and the maximum to R, linearly in between, and never goes below c. With R
// 120, r 40, c 15, normality 1 and maximum 5, a value of 3 gives 15 + 25 + 80 * 2 / 4 = 80. A
// value of -1 gives a negative offset, which is cut to 0, so the vertex lies at 15.
int GraphMDVP::VertexDistance(double value, double normality, double maximum, int display, int R, int r, int c) {
  if (value == kNoValue || display == kNotAvailable) return c;
  double d;
  if (maximum == normality) {
    // No scale between the norm and the maximum: a value at the bound has reached the maximum;
    // one past it lies on the better side (stored values are never on the worse side).
    d = value == maximum ? R : c;
  } else {
    double offset = r - c + (R - r) * (value - normality) / (maximum - normality);
    d = c + std::max(0.0, offset);
  }
  // An infinite distance goes to the centre; the clamp alone would put it at the rim.
  if (!std::isfinite(d)) d = c;
  return static_cast<int>(std::clamp(d, static_cast<double>(c), static_cast<double>(R)));
}

void GraphMDVP::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  // A printed page draws every page's graphs, the ones not shown on screen too.
  if (pDC == nullptr || (!IsActive() && !pDC->IsPrinting())) return;
  const CRect area = GetRect();
  const std::vector<IndexEntry>& entries = List().entries;

  CFont font;
  // The size is in tenths of a point, so this is 8 point, scaled for the device being drawn on.
  font.CreatePointFont(80, "Arial", pDC);
  CFont* oldFont = pDC->SelectObject(&font);
  CPen* oldPen = pDC->GetCurrentPen();
  CBrush* oldBrush = pDC->GetCurrentBrush();
  const COLORREF oldTextColor = pDC->GetTextColor();
  const UINT oldAlign = pDC->GetTextAlign();
  const int oldBkMode = pDC->SetBkMode(TRANSPARENT);

  const CSize extent = pDC->GetTextExtent(std::string(List().longestName, 'Z'));
  // Labels are centred on the axis ends, so half a label sticks out on each side, and one text
  // line is kept above and below. An area of 300 by 200 with a 60 by 14 label gives min(240, 172)
  // = 172, hence R 86, r 28 and c 10.
  const int m = std::min(area.Width() - extent.cx, area.Height() - 2 * extent.cy);
  // An area smaller than its labels gives radius 0 instead of a negative one.
  const int R = std::max(0, m / 2);
  const int r = R / 3;
  const int c = R / 8;
  const CPoint centre((area.left + area.right) / 2, (area.top + area.bottom) / 2);

  const int technology = pDC->GetDeviceCaps(TECHNOLOGY);
  const bool rasterPrinter = technology == DT_RASPRINTER;
  // Only a screen image can merge the disc over the polygon; printers and vector pictures
  // outline the disc instead.
  const bool screen = technology == DT_RASDISPLAY && !pDC->IsPrinting();
  CBrush zoneBrush(rasterPrinter ? kPrinterZone : kScreenZone);
  CBrush polygonBrush(rasterPrinter ? kPrinterPolygon : kScreenPolygon);
  CBrush white(RGB(255, 255, 255));
  CPen outline(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
  CPen dashed(PS_DASH, 1, kUnavailableBlue);
  const CRect disc(centre.x - r, centre.y - r, centre.x + r, centre.y + r);

  pDC->SelectStockObject(NULL_PEN);
  pDC->SelectObject(&zoneBrush);
  pDC->Ellipse(disc);

  struct Axis {
    const IndexEntry* entry;
    float angle;
  };
  std::vector<Axis> axes;
  // Any nonzero state gets an axis, kNotAvailable included. The entry pointers stay good because
  // nothing changes the list while drawing.
  for (const IndexEntry& e : entries)
    if (e.display != 0) axes.push_back({&e, 0});
  const int A = static_cast<int>(axes.size());
  if (A > 0) {
    std::vector<CPoint> vertices;
    for (int k = 0; k < A; ++k) {
      // Axes are spread evenly from the positive x direction; with four of them, the second lies
      // at about 1.571, towards larger y.
      axes[k].angle = static_cast<float>(6.283185307 * k / A);
      const IndexEntry& e = *axes[k].entry;
      const int d = VertexDistance(e.value, e.normality, e.maximum, e.display, R, r, c);
      vertices.emplace_back(centre.x + static_cast<int>(std::cos(axes[k].angle) * d),
                            centre.y + static_cast<int>(std::sin(axes[k].angle) * d));
    }

    pDC->SelectObject(&outline);
    if (entries.size() > 2) {
      pDC->SelectObject(&polygonBrush);
      pDC->Polygon(vertices.data(), A);
      if (screen) {
        pDC->SelectStockObject(NULL_PEN);
        pDC->SelectObject(&zoneBrush);
        // Merging ORs the colours: green (0, 128, 0) over the polygon's blue (0, 0, 128) gives (0,
        // 128, 128), while the disc outside the polygon stays green. The outlines are drawn again
        // afterwards because this fill covers them.
        const int oldRop = pDC->SetROP2(R2_MERGEPEN);
        pDC->Ellipse(disc);
        pDC->SetROP2(oldRop);
        pDC->SelectObject(&outline);
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->Ellipse(disc);
        pDC->Polygon(vertices.data(), A);
      } else {
        // Without the hollow brush the disc would cover the polygon.
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->Ellipse(disc);
      }
    } else {
      pDC->SelectStockObject(NULL_BRUSH);
      pDC->Ellipse(disc);
    }

    for (const Axis& axis : axes) {
      const bool notAvailable = axis.entry->display == kNotAvailable;
      pDC->SelectObject(notAvailable ? &dashed : &outline);
      pDC->SetTextColor(notAvailable ? kUnavailableBlue : RGB(0, 0, 0));
      const CPoint end(centre.x + static_cast<int>(std::cos(axis.angle) * R),
                       centre.y + static_cast<int>(std::sin(axis.angle) * R));
      pDC->MoveTo(centre);
      pDC->LineTo(end);
      // Text goes beyond the axis end, away from the centre; an end level with the centre, such as
      // the first axis, has its label above.
      pDC->SetTextAlign(TA_CENTER | (end.y > centre.y ? TA_TOP : TA_BOTTOM));
      pDC->TextOut(end.x, end.y, axis.entry->name);
    }

    // Drawn last to cover the point where the axes meet. Its radius c is also the smallest vertex
    // distance, so indices without a value lie on its edge.
    pDC->SelectObject(&outline);
    pDC->SelectObject(&white);
    pDC->Ellipse(centre.x - c, centre.y - c, centre.x + c, centre.y + c);
  }

  // The font, pens and brushes are locals, so they must be out of the device context before they
  // are destroyed on return.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SetTextColor(oldTextColor);
  pDC->SetTextAlign(oldAlign);
  pDC->SetBkMode(oldBkMode);
  pDC->SelectObject(oldFont);
}
