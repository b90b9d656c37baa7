/*
 * Collects frequency and level points into one cell per whole hertz and draws them as a voice
 * profile over a logarithmic frequency axis. AddTrailPoint keeps the latest points in a ring and
 * passes accepted ones to AddPoint, which updates the cell's level counts and extremes.
 * DrawClasses and DrawContours read those cells. The grid, scales and piano change rarely, so
 * Paint keeps them in a bitmap that is redrawn when staticDirty_ is set. Layout must run after
 * changes to the area, the ranges or the piano, because the pixel conversions depend on plot_.
 */
#include "GraphPhonetogram.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "DebugAssert.h"
#include "Trace.h"

namespace {

constexpr const char* kFrequencyUnit = "Hz";
constexpr const char* kLevelUnit = "dB";
// Entries of a cell before the level counts.
constexpr int kUsed = 0;
// The same array holds these three entries and the counts, which are indexed directly by whole dB:
// entry 72 counts the points from 72 up to 73 dB.
constexpr int kMin = 1;
constexpr int kMax = 2;
// A point within this fraction of the target frequency is on target.
constexpr float kTargetTolerance = 0.05f;
// Successive contour points further apart than this are not joined.
constexpr int kContourGapDb = 5;
// Notes of the octave that are black keys, by their place above C.
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

// The levels of a cell that lie within [lower, upper] as whole dB.
int FirstLevel(float lower) { return static_cast<int>(std::ceil(lower)); }
// A range from 39.5 to 110.7 dB covers the whole levels 40 to 110.
int LastLevel(float upper) { return static_cast<int>(std::floor(upper)); }

}  // namespace

GraphPhonetogram::GraphPhonetogram(PhonetogramNotePlayer* player, int noteStyle, int piano, int noteNames,
                                   int trailLength)
    : player_(player),
      noteStyle_(noteStyle),
      piano_(piano != 0 ? 1 : 0),
      noteNames_(noteNames != 0 ? 1 : 0),
      converter_(std::make_unique<cUnitConverter>(phonetogram::kUnitSemitones, phonetogram::kUnitHz, noteStyle)),
      cells_(kCellCount),
      extents_(kCellCount) {
  // Frequencies and names of the ticks are worked out once here, since they depend on the note
  // style alone. GetTickLabel later picks one or the other.
  for (int i = 0; i < kTickCount; ++i) {
    const float f = converter_->Convert(static_cast<float>(kTickSemitones[i]));
    tickFrequencies_[static_cast<size_t>(i)] = f;
    tickNames_[static_cast<size_t>(i)] = converter_->GetNoteName(f);
  }
  SetFrequencyRange(converter_->Convert(static_cast<float>(kLowestKey)),
                    converter_->Convert(static_cast<float>(kHighestKey)));
  SetLevelRange(40, 110);
  SetTrailLength(trailLength);
  ClearCells(-1, kCellCount);
  // ClearCells raises the flag, but a new graph holds nothing to save, so it is lowered again.
  changed_ = 0;
}

GraphPhonetogram::~GraphPhonetogram() = default;

// Points -------------------------------------------------------------------------------------

void GraphPhonetogram::AddPoint(float frequency, float level) {
  if (!std::isfinite(frequency) || !std::isfinite(level)) return;
  // Checked before truncating: a wild value would not fit an int.
  if (!(frequency >= lowerFrequency_ && frequency < kCellCount) || level < lowerLevel_ || level > upperLevel_) return;
  const int i = static_cast<int>(frequency);
  // Tested again after truncation: with a lower limit of 100.5, a point at 100.7 falls into cell
  // 100, which the drawing leaves out, and is refused.
  if (i < lowerFrequency_ || i > upperFrequency_) return;
  Cell& cell = cells_[static_cast<size_t>(i)];
  Extent& extent = extents_[static_cast<size_t>(i)];
  // The cell works in whole dB while the extent keeps the level as given: 72.8 counts under 72 but
  // is remembered as 72.8.
  const int k = static_cast<int>(level);
  if (cell[kUsed] == 0) {
    // The first point of a cell sets its extent; it is not counted, so a single point draws no
    // class, only its contour point.
    cell[kUsed] = 1;
    cell[kMin] = cell[kMax] = k;
    extent = {level, level};
    return;
  }
  int changed = 0;
  // The extent as given moves the texts (ranges, marker) even within the same whole dB.
  if (level < extent.low) {
    extent.low = level;
    changed = 1;
  }
  if (level > extent.high) {
    extent.high = level;
    changed = 1;
  }
  // The first count at a level adds a box to the drawing. Further points there raise the count
  // without asking for a redraw.
  if (cell[static_cast<size_t>(k)] == 0) changed = 1;
  ++cell[static_cast<size_t>(k)];
  if (k < cell[kMin]) {
    cell[kMin] = k;
    changed = 1;
  }
  if (k > cell[kMax]) {
    cell[kMax] = k;
    changed = 1;
  }
  if (changed) {
    changed_ = 1;
    Invalidate(1);
  }
}

// The trail is a ring: tail_ is the oldest point, head_ the blank slot to be filled next, and
// equal indices mean an empty trail. A ring of n slots thus shows at most n - 1 points. With n = 4
// the fourth point goes into slot 3, head_ wraps to 0 and meets tail_, which moves on to 1.
void GraphPhonetogram::AddTrailPoint(float frequency, float level) {
  if (!std::isfinite(frequency) || !std::isfinite(level)) return;
  if (level > upperLevel_) return;
  const int n = trailLength_;
  if (head_ < 0) {
    head_ = 0;
    trail_[0] = TrailPoint();
  }
  if (tail_ < 0) tail_ = 0;
  // The slot before head_ holds the newest point, or a blank one after ResetTrail. An exact repeat
  // is kept out of the trail but still reaches the cells below.
  const TrailPoint& previous = trail_[static_cast<size_t>(head_ == 0 ? n - 1 : head_ - 1)];
  if (frequency > 0 && (frequency != previous.frequency || level != previous.level)) {
    trail_[static_cast<size_t>(head_)] = {frequency, level};
    head_ = (head_ + 1) % n;
    // The slot at head_ is blanked ahead of time, so the oldest point is lost here when the ring
    // is full, and tail_ has to step past it.
    trail_[static_cast<size_t>(head_)] = TrailPoint();
    if (head_ == tail_) {
      tail_ = (tail_ + 1) % n;
      torvi::TraceText("Collision\n");
    }
  }
  if (frequency == 0 && head_ != tail_) {
    // No voice: the trail shortens from its oldest end.
    trail_[static_cast<size_t>(tail_)] = TrailPoint();
    tail_ = (tail_ + 1) % n;
    if (tail_ == head_) torvi::TraceText("Ratrapp\xE9\n");
  }
  Invalidate(2);
  // Outside free mode a point must lie within 5 % of the target and is then counted at the target
  // itself. With a target of 200 Hz, 205 Hz goes into cell 200 and 212 Hz is not counted. A
  // frequency of 0 fails this test, and in free mode AddPoint refuses it as below the range.
  if (!free_) {
    const float target = static_cast<float>(target_);
    if (!(std::fabs(frequency - target) < kTargetTolerance * target)) return;
    frequency = target;
  }
  AddPoint(frequency, level);
}

// The range is half open: 100 and 200 empty cells 100 to 199. A start of -1 empties the whole
// array whatever the end is, and a start at or beyond the end empties nothing. The changed flag is
// raised in either case.
void GraphPhonetogram::ClearCells(int from, int to) {
  if (from == -1) {
    from = 0;
    to = kCellCount;
  } else {
    from = std::clamp(from, 1, kHighestCell);
    to = std::clamp(to, 1, kCellCount);
  }
  for (int i = from; i < to; ++i) {
    cells_[static_cast<size_t>(i)].fill(0);
    extents_[static_cast<size_t>(i)] = Extent();
  }
  changed_ = 1;
  Invalidate(1);
}

void GraphPhonetogram::ResetTrail() {
  // The value -1 marks a trail not yet begun; AddTrailPoint sets both indices to 0 at the next
  // point. The slots are blanked too, because the repeat test there reads the one before head_.
  head_ = tail_ = -1;
  trail_.fill(TrailPoint());
  Invalidate(2);
}

// Gives the extremes as measured, not the whole dB used for drawing. An unused cell gives 0 for
// both, and either pointer may be null.
void GraphPhonetogram::GetCell(int frequency, float* minLevel, float* maxLevel) const {
  ASSERT(frequency >= 1 && frequency <= kHighestCell);
  const auto i = static_cast<size_t>(std::clamp(frequency, 1, kHighestCell));
  const bool used = cells_[i][kUsed] != 0;
  if (minLevel != nullptr) *minLevel = used ? extents_[i].low : 0.0f;
  if (maxLevel != nullptr) *maxLevel = used ? extents_[i].high : 0.0f;
}

int GraphPhonetogram::GetCount(int frequency, int level) const {
  // Levels up to kMax would hit the used flag and the extremes instead of counts. Since a cell's
  // first point is not counted, a single hit also reads 0.
  if (frequency < 1 || frequency > kHighestCell || level <= kMax || level >= kCellEntries) return 0;
  return cells_[static_cast<size_t>(frequency)][static_cast<size_t>(level)];
}

void GraphPhonetogram::GetProfileRanges(float* lowFrequency, float* highFrequency, float* lowLevel,
                                        float* highLevel) const {
  // The cells the drawing shows, measured from the cells themselves: a page printed before it
  // was ever drawn on screen gives its ranges too.
  float lowF = 0, highF = 0, lowL = 120, highL = 0;
  const int first = std::max(1, static_cast<int>(std::ceil(lowerFrequency_)));
  const int last = std::min(kHighestCell, static_cast<int>(std::floor(upperFrequency_)));
  for (int i = first; i <= last; ++i) {
    const Cell& cell = cells_[static_cast<size_t>(i)];
    if (cell[kUsed] == 0) continue;
    if (lowF == 0) lowF = static_cast<float>(i);
    highF = static_cast<float>(i);
    lowL = std::min(lowL, extents_[static_cast<size_t>(i)].low);
    highL = std::max(highL, extents_[static_cast<size_t>(i)].high);
  }
  if (lowFrequency != nullptr) *lowFrequency = lowF;
  if (highFrequency != nullptr) *highFrequency = highF;
  if (lowLevel != nullptr) *lowLevel = lowL;
  if (highLevel != nullptr) *highLevel = highL;
}

// The centroid is a by-product of DrawContours. It is in the coordinates of the last drawing, so
// it lags behind points added since then.
BOOL GraphPhonetogram::GetCentroid(CPoint* centroid) const {
  if (centroid != nullptr) *centroid = centroid_;
  return hasCentroid_;
}

// Reading the flag also clears it, so one change is reported once.
int GraphPhonetogram::TestAndClearChanged() {
  const int was = changed_;
  changed_ = 0;
  return was;
}

std::vector<std::pair<float, float>> GraphPhonetogram::GetTrail() const {
  std::vector<std::pair<float, float>> points;
  if (head_ < 0 || tail_ < 0) return points;
  // Runs from the oldest point to the newest and stops before the blank slot at head_.
  for (int i = tail_; i != head_; i = (i + 1) % trailLength_)
    points.emplace_back(trail_[static_cast<size_t>(i)].frequency, trail_[static_cast<size_t>(i)].level);
  return points;
}

// Options ------------------------------------------------------------------------------------

void GraphPhonetogram::SetFree(int free) { free_ = free != 0 ? 1 : 0; }

void GraphPhonetogram::SetTarget(int frequency) {
  target_ = frequency;
  Invalidate(2);
}

void GraphPhonetogram::SetPiano(int piano) {
  piano_ = piano != 0 ? 1 : 0;
  // The keys take their height from the plot, so the rectangles are worked out again before the
  // grid is redrawn.
  Layout();
  Restatic();
}

void GraphPhonetogram::SetNoteNames(int noteNames) {
  noteNames_ = noteNames != 0 ? 1 : 0;
  Restatic();
}

void GraphPhonetogram::SetTrailLength(int length) {
  // The ring's indices wrap at trailLength_, so positions from the old length mean nothing under
  // the new one and the trail starts afresh.
  trailLength_ = std::clamp(length, kShortestTrail, kTrailSlots);
  ResetTrail();
}

void GraphPhonetogram::Restatic() {
  // The stored bitmap is not redrawn here but at the next Paint, so several option changes cost
  // one drawing.
  staticDirty_ = true;
  Invalidate(1);
}

// Ranges -------------------------------------------------------------------------------------

BOOL GraphPhonetogram::SetFrequencyRange(float lower, float upper) {
  if (lower > upper) std::swap(lower, upper);
  ASSERT(lower > 0);
  if (!std::isfinite(lower) || !std::isfinite(upper)) return FALSE;
  // There are no cells above kHighestCell. The lower limit must be positive because the axis is
  // logarithmic, and the two must differ because the conversions divide by the logarithm of their
  // ratio. Nothing is stored until these tests have passed, so FALSE leaves the old range in
  // force.
  upper = std::min(upper, static_cast<float>(kHighestCell));
  if (!(lower > 0) || !(lower < upper)) return FALSE;
  lowerFrequency_ = lower;
  upperFrequency_ = upper;
  SetHorizontalScale(kFrequencyUnit, lower, upper);
  Layout();
  Restatic();
  return TRUE;
}

BOOL GraphPhonetogram::SetLevelRange(float lower, float upper) {
  if (lower > upper) std::swap(lower, upper);
  if (!std::isfinite(lower) || !std::isfinite(upper)) return FALSE;
  // Levels index the cells' counts directly, so kLowestLevel must stay above the three leading
  // entries and kHighestLevel below kCellEntries.
  lower = std::max(lower, kLowestLevel);
  upper = std::min(upper, kHighestLevel);
  if (!(lower < upper)) return FALSE;
  lowerLevel_ = lower;
  upperLevel_ = upper;
  SetVerticalScale(kLevelUnit, lower, upper);
  // Layout comes before the step, which depends on the new plot height.
  Layout();
  ComputeVerticalStep();
  Restatic();
  return TRUE;
}

void GraphPhonetogram::GetFrequencyRange(float* lower, float* upper) const {
  if (lower != nullptr) *lower = lowerFrequency_;
  if (upper != nullptr) *upper = upperFrequency_;
}

void GraphPhonetogram::GetLevelRange(float* lower, float* upper) const {
  if (lower != nullptr) *lower = lowerLevel_;
  if (upper != nullptr) *upper = upperLevel_;
}

// Takes over the scales and the area of another phonetogram. Its cells, trail and options are not
// copied, and a graph of another kind is ignored.
void GraphPhonetogram::Assign(const Graph2D* other) {
  const auto* graph = dynamic_cast<const GraphPhonetogram*>(other);
  if (graph == nullptr || graph == this) return;
  Graph2D::Assign(other);
  lowerFrequency_ = graph->lowerFrequency_;
  upperFrequency_ = graph->upperFrequency_;
  lowerLevel_ = graph->lowerLevel_;
  upperLevel_ = graph->upperLevel_;
  // The font and the plot follow the area just taken.
  SetRect(GetRect());
}

void GraphPhonetogram::AssertValid() const {
  Graph2D::AssertValid();
  ASSERT(lowerFrequency_ > 0);
  ASSERT(std::isfinite(upperFrequency_) && std::isfinite(lowerLevel_) && std::isfinite(upperLevel_));
}

void GraphPhonetogram::Dump(std::string& out) const {
  Graph2D::Dump(out);
  char line[200];
  std::snprintf(line, sizeof line, "Horizontal scale { %s, %f, %f }\n", kFrequencyUnit,
                static_cast<double>(lowerFrequency_), static_cast<double>(upperFrequency_));
  out += line;
  std::snprintf(line, sizeof line, "Vertical scale { %s, %f, %f }\n", kLevelUnit, static_cast<double>(lowerLevel_),
                static_cast<double>(upperLevel_));
  out += line;
}

// Conversions --------------------------------------------------------------------------------

double GraphPhonetogram::FrequencyOffset(double frequency) const {
  return std::log10(frequency / lowerFrequency_) * plot_.Width() /
         std::log10(static_cast<double>(upperFrequency_) / lowerFrequency_);
}

// The result counts from the plot's left edge, not the window's, and -1 means outside the range.
// The drawing code tests for it and adds plot_.left.
int GraphPhonetogram::PixelFromX(float frequency) {
  if (!(frequency >= lowerFrequency_ && frequency <= upperFrequency_)) return -1;
  return static_cast<int>(FrequencyOffset(frequency));
}

// The inverse of FrequencyOffset: pixel 100 in its example gives 200 Hz again. A pixel outside the
// plot gives FLT_MAX, while one exactly at the width gives the upper limit.
float GraphPhonetogram::XFromPixel(int pixel) {
  const int w = plot_.Width();
  if (w <= 0 || pixel < 0 || pixel > w) return FLT_MAX;
  return static_cast<float>(lowerFrequency_ *
                            std::pow(10.0, pixel * std::log10(static_cast<double>(upperFrequency_) / lowerFrequency_) / w));
}

double GraphPhonetogram::LevelOffset(double level) const {
  const double h = plot_.Height();
  // Pixels grow downwards, so the highest level is at 0. From 40 to 110 dB on a height of 350, 75
  // dB lies at 350 - 350 * 35 / 70 = 175.
  return h - h * (level - lowerLevel_) / (static_cast<double>(upperLevel_) - lowerLevel_);
}

int GraphPhonetogram::PixelFromY(float level) {
  if (!(level >= lowerLevel_ && level <= upperLevel_)) return -1;
  return static_cast<int>(LevelOffset(level));
}

float GraphPhonetogram::YFromPixel(int pixel) {
  const int h = plot_.Height();
  if (h <= 0 || pixel < 0 || pixel > h) return FLT_MAX;
  return static_cast<float>(lowerLevel_ + static_cast<double>(h - pixel) / h * (static_cast<double>(upperLevel_) - lowerLevel_));
}

CRect* GraphPhonetogram::GetPlotRect() { return &plot_; }

double GraphPhonetogram::SemitoneFromOffset(double offset) const {
  const int w = plot_.Width();
  if (w <= 0) return -1;
  const double f = lowerFrequency_ * std::pow(10.0, offset * std::log10(static_cast<double>(upperFrequency_) / lowerFrequency_) / w);
  // The frequency at the offset is turned back into a fractional semitone, which KeyAt rounds to a
  // key.
  return converter_->ConvertBack(static_cast<float>(f));
}

// Uses the same strict 5 % test as AddTrailPoint, so the points drawn in the target colour are the
// ones that would be counted when not in free mode.
bool GraphPhonetogram::OnTarget(float frequency) const {
  const float target = static_cast<float>(target_);
  return std::fabs(frequency - target) < kTargetTolerance * target;
}

// Layout -------------------------------------------------------------------------------------

void GraphPhonetogram::Layout() {
  Graph2D::Layout();  // measures the scale font when it can
  const CRect r = GetRect();
  int e = kScrollBarWidth, f = kScrollBarHeight;
  // Until the font has been measured the scroll bar sizes stand in for the margins. With
  // characters 7 wide and 14 high, the side margins are 35, the bands 21 and the piano 63.
  if (GetCharWidth() != 0) {
    e = 5 * GetCharWidth();
    f = GetTextHeight() * 3 / 2;
  }
  const int keys = piano_ ? 3 * f : 0;
  topBand_ = CRect(r.left + e, r.top, r.right, r.top + f);
  bottomBand_ = CRect(r.left + e, r.bottom - f, r.right, r.bottom);
  // The piano lies between the plot and the bottom band. Its rectangle is empty when it is
  // switched off, which the piano methods test for.
  plot_ = CRect(r.left + e, r.top + f, r.right - e, r.bottom - f - keys);
  pianoRect_ = piano_ ? CRect(plot_.left, plot_.bottom, plot_.right, plot_.bottom + keys) : CRect();
  // One semitone (208 to 220 Hz) by one dB (89 to 90 dB), as the conversions place them; measured
  // without the range test so a narrow range keeps a box.
  const int w = static_cast<int>(FrequencyOffset(220)) - static_cast<int>(FrequencyOffset(208)) + 1;
  const int h = static_cast<int>(LevelOffset(89)) - static_cast<int>(LevelOffset(90)) + 1;
  // On a small plot a semitone or a dB may round to less than a pixel; the minimum of 1 keeps the
  // boxes visible.
  classBox_ = CSize(std::max(1, w), std::max(1, h));
  staticDirty_ = true;
}

void GraphPhonetogram::SetRect(const CRect& rect) {
  Graph2D::SetRect(rect);  // lays out and computes the steps
  staticDirty_ = true;
}

void GraphPhonetogram::ComputeHorizontalStep() {
  // The frequency axis is labelled by its table of notes: only the font is measured.
  Graph2D::ComputeHorizontalStep();
}

// Picks the smallest step of the series 1, 2, 5, 10, 20 and so on that covers the span with the
// ticks there is room for. A span of 70 dB with 10 ticks passes over 5, as 50 is too short, and
// takes 10.
void GraphPhonetogram::ComputeVerticalStep() {
  const float span = upperLevel_ - lowerLevel_;
  if (!(span > 0)) {
    levelStep_ = 1;
    return;
  }
  const int label = GetTextHeight() != 0 ? GetTextHeight() : 12;
  const int ticks = std::min(10, std::max(0, plot_.Height()) / label);
  // On a plot lower than one line of text the step is the whole span, which also avoids a search
  // that could not succeed.
  if (ticks == 0) {
    levelStep_ = span;
    return;
  }
  double base[3] = {1, 2, 5};
  if (span <= 2) {
    // Short spans need steps below 1. For a span of 1.5 the divisor is 10, the series starts at
    // 0.1, and with 10 ticks the step becomes 0.2.
    const double divisor = std::pow(10.0, static_cast<int>(std::fabs(std::log10(static_cast<double>(span)))) + 1);
    for (double& b : base) b /= divisor;
  }
  for (double power = 1; power < 1e9; power *= 10) {
    for (double b : base) {
      const double step = b * power;
      if (step * ticks >= span) {
        levelStep_ = static_cast<float>(step);
        return;
      }
    }
  }
  levelStep_ = span;
}

// Static layer: grid, scales, piano ------------------------------------------------------------

std::string GraphPhonetogram::GetTickLabel(int tick) const {
  if (tick < 0 || tick >= kTickCount) return std::string();
  if (noteNames_) return tickNames_[static_cast<size_t>(tick)];
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(tickFrequencies_[static_cast<size_t>(tick)])));
  return text;
}

float GraphPhonetogram::GetTickFrequency(int tick) const {
  return tick >= 0 && tick < kTickCount ? tickFrequencies_[static_cast<size_t>(tick)] : 0.0f;
}

void GraphPhonetogram::DrawVerticalScale(CDC* pDC) {
  const int L = plot_.left, T = plot_.top, W = plot_.Width(), H = plot_.Height();
  if (W <= 0 || H <= 0 || !(levelStep_ > 0)) return;
  const int th = GetTextHeight();
  CFont* oldFont = GetScaleFont() != nullptr ? pDC->SelectObject(GetScaleFont()) : nullptr;
  const UINT oldAlign = pDC->SetTextAlign(TA_RIGHT | TA_TOP);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CPen dotted(PS_DOT, 1, kGridColor);
  CPen solid(PS_SOLID, 1, kGridColor);
  int decimals = 0;
  // Gives one decimal for a step of 0.2 and two for 0.01. The small allowance is needed because
  // 0.01 as a float is slightly less than 0.01 and would otherwise round up to three decimals.
  if (levelStep_ < 1) decimals = static_cast<int>(std::ceil(-std::log10(static_cast<double>(levelStep_)) - 1e-6));
  const double step = levelStep_;
  // A thousandth of a step forgives the float rounding of the step and the range.
  for (double k = std::ceil(lowerLevel_ / step - 1e-3); k * step <= upperLevel_ + step * 1e-3; k += 1) {
    const double level = k * step;
    // The loop's tolerance may let a level pass the limits by a hair. Clamping brings it back, as
    // PixelFromY would answer -1 and the end line would be lost.
    const int y = PixelFromY(static_cast<float>(std::clamp(level, static_cast<double>(lowerLevel_),
                                                           static_cast<double>(upperLevel_))));
    if (y < 0) continue;
    // The line at 0 dB is solid and the others dotted. The comparison is relative to the step
    // because the level is a computed product.
    CPen* oldPen = pDC->SelectObject(std::fabs(level) < step * 1e-6 ? &solid : &dotted);
    pDC->MoveTo(L + 1, T + y);
    pDC->LineTo(L + W - 1, T + y);
    // The old pen goes back before the local pens are destroyed: a GDI object must not be deleted
    // while it is selected.
    pDC->SelectObject(oldPen);
    char label[32];
    if (decimals == 0) std::snprintf(label, sizeof label, "%d", static_cast<int>(std::lround(level)));
    else std::snprintf(label, sizeof label, "%.*f", decimals, level);
    pDC->TextOut(L - 2, T + y - th / 2, label);
  }
  // The unit heads the column of labels, above the highest one (which is centred on the plot's
  // top edge): centred on the axis it would cover that label's first half.
  pDC->SetTextAlign(TA_RIGHT | TA_TOP);
  pDC->TextOut(L - 2, std::max(GetRect().top, T - th / 2 - th), kLevelUnit);
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

void GraphPhonetogram::DrawHorizontalScale(CDC* pDC) {
  const int L = plot_.left, T = plot_.top, W = plot_.Width(), H = plot_.Height();
  if (W <= 0 || H <= 0) return;
  CFont* oldFont = GetScaleFont() != nullptr ? pDC->SelectObject(GetScaleFont()) : nullptr;
  const UINT oldAlign = pDC->SetTextAlign(TA_CENTER | TA_TOP);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CPen dotted(PS_DOT, 1, kGridColor);
  CPen* oldPen = pDC->SelectObject(&dotted);
  for (int i = 0; i < kTickCount; ++i) {
    // Notes outside the frequency range give -1 and get neither line nor label.
    const int x = PixelFromX(tickFrequencies_[static_cast<size_t>(i)]);
    if (x < 0) continue;
    pDC->MoveTo(L + x, T + 1);
    pDC->LineTo(L + x, T + H - 1);
    pDC->TextOut(L + x, bottomBand_.top + 1, GetTickLabel(i));
  }
  // At the right end of the band, clear of the label of a note at the plot's right edge.
  pDC->SetTextAlign(TA_RIGHT | TA_TOP);
  pDC->TextOut(GetRect().right - 1, bottomBand_.top + 1, kFrequencyUnit);
  pDC->SelectObject(oldPen);
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

// Tells whether a key is shown and where its edges are in window coordinates. The key's own note
// must lie in the range, though its edges may reach past the plot. Either pointer may be null when
// just the answer is wanted.
BOOL GraphPhonetogram::GetKeySpan(int semitone, int* left, int* right) {
  if (!piano_ || semitone < kLowestKey || semitone > kHighestKey || plot_.Width() <= 0) return FALSE;
  const float f = converter_->Convert(static_cast<float>(semitone));
  if (PixelFromX(f) < 0) return FALSE;
  // Each key is centred on its note: its edges lie half a semitone on each side.
  const double from = FrequencyOffset(converter_->Convert(static_cast<float>(semitone) - 0.5f));
  // The upper edge of key 60 and the lower edge of key 61 both come from semitone 60.5, so
  // neighbouring keys meet without a gap.
  const double to = FrequencyOffset(converter_->Convert(static_cast<float>(semitone) + 0.5f));
  if (left != nullptr) *left = plot_.left + static_cast<int>(std::lround(from));
  if (right != nullptr) *right = plot_.left + static_cast<int>(std::lround(to));
  return TRUE;
}

// The outermost keys can stick out of the plot by up to half a semitone, so the strip is widened
// to the first and last key shown. DrawPiano frames this same strip, which keeps the clicks and
// the picture in step.
CRect GraphPhonetogram::GetPianoClickRect() {
  if (!piano_ || pianoRect_.IsRectEmpty()) return CRect();
  int left = pianoRect_.left, right = pianoRect_.right, edge = 0;
  for (int s = kLowestKey; s <= kHighestKey; ++s) {
    if (!GetKeySpan(s, &edge, nullptr)) continue;
    left = std::min(left, edge);
    break;
  }
  for (int s = kHighestKey; s >= kLowestKey; --s) {
    if (!GetKeySpan(s, nullptr, &edge)) continue;
    right = std::max(right, edge);
    break;
  }
  return CRect(left, pianoRect_.top, right, pianoRect_.bottom);
}

int GraphPhonetogram::KeyAt(CPoint point) {
  const CRect strip = GetPianoClickRect();
  if (strip.IsRectEmpty() || !strip.PtInRect(point)) return -1;
  // Half a pixel is added to measure at the pixel's centre, and the result is rounded to the
  // nearest key: 60.4 belongs to 60 and 60.5 to 61. The height of the click plays no part, so the
  // lower end of a black key's column still belongs to that key.
  const double semitone = SemitoneFromOffset(point.x - plot_.left + 0.5);
  const int n = static_cast<int>(std::floor(semitone + 0.5));
  // Rounding at the ends of the strip may reach a key that is not shown, and that is no hit.
  return GetKeySpan(n, nullptr, nullptr) ? n : -1;
}

void GraphPhonetogram::DrawPiano(CDC* pDC) {
  if (!piano_ || pianoRect_.IsRectEmpty()) return;
  const CRect strip = GetPianoClickRect();
  const int top = strip.top, bottom = strip.bottom;
  // Black keys fill the upper two thirds of the strip: 42 of 63 pixels.
  const int blackBottom = top + (bottom - top) * 2 / 3;
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen grey(PS_SOLID, 1, kClassColor);
  CPen* oldPen = pDC->SelectObject(&black);
  for (int s = kLowestKey; s <= kHighestKey; ++s) {
    int left = 0, right = 0;
    if (!GetKeySpan(s, &left, &right)) continue;
    const int note = s % 12;  // 0 is C
    if (kBlackKey[note]) pDC->FillSolidRect(CRect(left, top, right, blackBottom), RGB(0, 0, 0));
    // Two white keys meet after E and after B.
    pDC->SelectObject(note == 4 || note == 11 ? &black : &grey);
    pDC->MoveTo(right, top);
    pDC->LineTo(right, bottom);
  }
  pDC->SelectObject(&black);
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  pDC->Rectangle(strip);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void GraphPhonetogram::DrawStatic(CDC* pDC) {
  CPen frame(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = pDC->SelectObject(&frame);
  // The hollow brush keeps Rectangle from filling the plot, which would wipe out the classes when
  // Draw puts this layer on top of them.
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  pDC->Rectangle(plot_);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
  DrawVerticalScale(pDC);
  DrawHorizontalScale(pDC);
  DrawPiano(pDC);
}

// Data layers --------------------------------------------------------------------------------

void GraphPhonetogram::DrawBox(CDC* pDC, int x, int y, COLORREF color) {
  // The box is centred on its point, so boxes at the plot's edge reach a little beyond it.
  const int left = plot_.left + x - classBox_.cx / 2, top = plot_.top + y - classBox_.cy / 2;
  pDC->FillSolidRect(left, top, classBox_.cx, classBox_.cy, color);
}

void GraphPhonetogram::DrawClasses(CDC* pDC) {
  const int first = std::max(1, static_cast<int>(std::ceil(lowerFrequency_)));
  const int last = std::min(kHighestCell, static_cast<int>(std::floor(upperFrequency_)));
  // Starting after kMax keeps the flag and the extremes from being taken for counts, whatever the
  // level range.
  const int lowK = std::max(FirstLevel(lowerLevel_), kMax + 1), highK = std::min(LastLevel(upperLevel_), kCellEntries - 1);
  for (int i = first; i <= last; ++i) {
    const Cell& cell = cells_[static_cast<size_t>(i)];
    if (cell[kUsed] == 0) continue;
    const int x = PixelFromX(static_cast<float>(i));
    if (x < 0) continue;
    const int from = std::max(cell[kMin], lowK), to = std::min(cell[kMax], highK);
    for (int k = from; k <= to; ++k) {
      // Levels between the extremes without a counted point stay empty, and so does a cell with a
      // single point.
      if (cell[static_cast<size_t>(k)] == 0) continue;
      const int y = PixelFromY(static_cast<float>(k));
      if (y >= 0) DrawBox(pDC, x, y, kClassColor);
    }
  }
}

void GraphPhonetogram::DrawContours(CDC* pDC) {
  // Worked out anew at each drawing, so a cleared graph does not keep an old centroid.
  hasCentroid_ = FALSE;
  const int first = std::max(1, static_cast<int>(std::ceil(lowerFrequency_)));
  const int last = std::min(kHighestCell, static_cast<int>(std::floor(upperFrequency_)));
  CPen pen(PS_SOLID, 1, kContourColor);
  CPen* oldPen = pDC->SelectObject(&pen);
  int previous = 0;  // the last used cell; 0: none yet
  int previousX = -1;
  long long sumX = 0, sumY = 0, points = 0;
  for (int i = first; i <= last; ++i) {
    const Cell& cell = cells_[static_cast<size_t>(i)];
    if (cell[kUsed] == 0) continue;
    const int x = PixelFromX(static_cast<float>(i));
    const int yMin = PixelFromY(static_cast<float>(cell[kMin])), yMax = PixelFromY(static_cast<float>(cell[kMax]));
    if (previous != 0) {
      const Cell& before = cells_[static_cast<size_t>(previous)];
      const int px = PixelFromX(static_cast<float>(previous));
      auto join = [&](int entry, int y) {
        const int py = PixelFromY(static_cast<float>(before[static_cast<size_t>(entry)]));
        // An extreme can fall outside the range even in a used cell: with a lower limit of 40.5, a
        // point at 40.7 is stored as 40 and converts to -1.
        if (py < 0 || y < 0 || px < 0 || x < 0) return;
        // A contour running from 70 to 74 dB is joined, one from 70 to 75 is broken. Just the
        // levels count: unused cells between the two frequencies are bridged.
        if (std::abs(before[static_cast<size_t>(entry)] - cell[static_cast<size_t>(entry)]) >= kContourGapDb) return;
        pDC->MoveTo(plot_.left + px, plot_.top + py);
        pDC->LineTo(plot_.left + x, plot_.top + y);
      };
      join(kMin, yMin);
      join(kMax, yMax);
    }
    previous = i;
    // At high frequencies several cells share one pixel column. Only the first is taken into the
    // sums, or the crowded end of the axis would pull the centroid towards it.
    if (x >= 0 && x != previousX && yMin >= 0 && yMax >= 0) {
      sumX += 2LL * x;
      sumY += static_cast<long long>(yMin) + yMax;
      points += 2;
      previousX = x;
    }
  }
  if (points > 0) {
    hasCentroid_ = TRUE;
    // The average of the upper and lower contour points. Columns at 10 and 20 with levels at
    // pixels 100 and 60, and 90 and 70, give 60 / 4 = 15 across and 320 / 4 = 80 down.
    centroid_ = CPoint(plot_.left + static_cast<int>(sumX / points), plot_.top + static_cast<int>(sumY / points));
    const int arm = std::max(GetCharWidth(), 3);
    pDC->MoveTo(centroid_.x - arm, centroid_.y);
    pDC->LineTo(centroid_.x + arm + 1, centroid_.y);
    pDC->MoveTo(centroid_.x, centroid_.y - arm);
    pDC->LineTo(centroid_.x, centroid_.y + arm + 1);
  }
  pDC->SelectObject(oldPen);
}

void GraphPhonetogram::DrawTrail(CDC* pDC) {
  for (const auto& [f, level] : GetTrail()) {
    // Points exactly on a limit are left out too, so both conversions below give real positions
    // and not -1.
    if (!(f > lowerFrequency_ && f < upperFrequency_ && level > lowerLevel_ && level < upperLevel_)) continue;
    DrawBox(pDC, PixelFromX(f), PixelFromY(level), OnTarget(f) ? kOnTargetColor : kTrailColor);
  }
}

void GraphPhonetogram::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  // Layer mode 1 is set only while Paint runs. Other callers get the static layer drawn line by
  // line, after the classes so that the grid stays visible over them.
  if (layerMode_ != 1) {
    // Printers, pictures and recordings: every layer directly, the static one included.
    Graph::Draw(pDC);
    DrawClasses(pDC);
    DrawStatic(pDC);
    DrawContours(pDC);
    DrawMarkers(pDC);
    DrawSelection(pDC);
    DrawTrail(pDC);
    return;
  }
  Graph::Draw(pDC);
  DrawClasses(pDC);
  // The static layer was drawn on white: ANDed, its lines darken the classes under them.
  CopyLayer(pDC, staticDC_.get(), staticBitmap_.get(), GetRect(), SRCAND);
  // The contours, the markers and the trail follow the grid so that its lines do not cross them.
  DrawContours(pDC);
  DrawMarkers(pDC);
  DrawSelection(pDC);
  DrawTrail(pDC);
}

void GraphPhonetogram::Paint(CDC* pDC) {
  const CRect area = GetRect();
  // The bitmap must match the graph's area, as it is copied over it unscaled; a new one is made
  // only when the size differs, otherwise the old one is drawn again.
  if (staticDirty_ || !staticBitmap_ || staticBitmap_->GetSize() != CSize(area.Width(), area.Height())) {
    if (!staticBitmap_ || staticBitmap_->GetSize() != CSize(area.Width(), area.Height()))
      MakeLayer(this, area.Width(), area.Height(), staticDC_, staticBitmap_);
    if (staticDC_ != nullptr) RenderLayer(staticDC_.get(), staticBitmap_.get(), area, [this](CDC* dc) { DrawStatic(dc); });
    staticDirty_ = false;
    Invalidate(1);
  }
  // The mode is raised just around the base class's painting, which leads to Draw, and then
  // lowered so that a later direct Draw does not depend on the bitmap.
  layerMode_ = 1;
  Graph::Paint(pDC);
  layerMode_ = 0;
}

// Mouse --------------------------------------------------------------------------------------

BOOL GraphPhonetogram::OnLButtonDown(UINT flags, CPoint point) {
  // A click outside the piano gives -1 and plays nothing. A hit still goes on to the base class,
  // so its handling of the mouse is the same everywhere.
  const int semitone = KeyAt(point);
  if (semitone >= 0) {
    torvi::TraceFormat("Note #%d\n", semitone);
    if (player_ != nullptr) player_->PlayNoteAtSemitone(semitone);
  }
  return Graph2D::OnLButtonDown(flags, point);
}
