/*
 * Keeps points in a vector whose size is the capacity, while count_ tells how many slots are in
 * use. AddPoint maintains the extremes and, when asked, the x order that the binary search in
 * FindX and so GetYAtX rely on. InsertPoint, RemovePoint and SetY leave the extremes alone, so
 * these may not match the points present.
 */
#include "DataCurve.h"

#include <algorithm>
#include <limits>

#include "DebugAssert.h"
#include "Trace.h"

DataCurve::DataCurve() { Reset(); }

// The limits start inverted so that the first added point sets all four. An empty curve therefore
// reports a minimum above its maximum.
void DataCurve::ResetExtremes() {
  xMin_ = yMin_ = std::numeric_limits<float>::max();
  xMax_ = yMax_ = -std::numeric_limits<float>::max();
}

void DataCurve::Reset() {
  points_.assign(kInitialCapacity, Point{0, 0});
  count_ = 0;
  ResetExtremes();
}

void DataCurve::SetCapacity(unsigned capacity) {
  ASSERT(capacity >= count_);
  points_.resize(std::max(capacity, count_));
}

int DataCurve::AddPoint(float x, float y, int sorted, unsigned* index) {
  ASSERT(count_ <= GetCapacity());
  // Grows by half, from 20 to 30 to 45. The count_ + 1 is needed for tiny capacities: 1 * 3 / 2 is
  // still 1.
  if (count_ >= GetCapacity()) SetCapacity(std::max(GetCapacity() * 3 / 2, count_ + 1));
  if (x < xMin_) xMin_ = x;
  if (x > xMax_) xMax_ = x;
  if (y < yMin_) yMin_ = y;
  if (y > yMax_) yMax_ = y;
  unsigned at = count_;
  // A search is needed only when x lies before the last point. With x values 1, 2, 2, 4, adding 2
  // gives index 3, behind its equals.
  if (count_ != 0 && sorted && x < points_[count_ - 1].x) {
    at = static_cast<unsigned>(
        std::upper_bound(points_.begin(), points_.begin() + count_, x, [](float v, const Point& p) { return v < p.x; }) -
        points_.begin());
    InsertPoint(at, x, y);
  } else {
    points_[count_++] = Point{x, y};
  }
  if (index) *index = at;
  return 1;
}

int DataCurve::InsertPoint(unsigned i, float x, float y) {
  ASSERT(count_ < GetCapacity());
  ASSERT(i <= count_);
  if (i > count_) return 0;
  if (count_ >= GetCapacity()) SetCapacity(std::max(GetCapacity() * 3 / 2, count_ + 1));
  // Copies from the back because the ranges overlap.
  std::copy_backward(points_.begin() + i, points_.begin() + count_, points_.begin() + count_ + 1);
  points_[i] = Point{x, y};
  ++count_;
  return 1;
}

int DataCurve::RemovePoint(unsigned i) {
  ASSERT(i < count_);
  if (i >= count_) return 0;
  std::copy(points_.begin() + i + 1, points_.begin() + count_, points_.begin() + i);
  --count_;
  return 1;
}

int DataCurve::GetPoint(unsigned i, float* x, float* y) const {
  if (x) *x = GetX(i);
  if (y) *y = GetY(i);
  return 1;
}

float DataCurve::GetX(unsigned i) const {
  ASSERT(i < count_);
  return i < count_ ? points_[i].x : 0.0f;
}

float DataCurve::GetY(unsigned i) const {
  ASSERT(i < count_);
  return i < count_ ? points_[i].y : 0.0f;
}

void DataCurve::SetY(unsigned i, float y) {
  ASSERT(i < count_);
  if (i < count_) points_[i].y = y;
}

unsigned DataCurve::FindX(float x) const {
  // Written as a negation so that a NaN also gives 0.
  if (count_ == 0 || !(x >= xMin_)) return 0;
  if (x > xMax_) return count_ - 1;
  unsigned low = 0;
  unsigned high = count_ - 1;
  unsigned middle = (low + high) / 2;
  // Ends when the midpoint stops moving. For x = 3 in 1, 2, 3, 4 the midpoint goes 1, 2, 1 and
  // index 1 is returned.
  for (;;) {
    if (x > points_[middle].x) {
      low = middle;
    } else {
      high = middle;
    }
    const unsigned next = (low + high) / 2;
    if (next == middle) return middle;
    middle = next;
  }
}

// No interpolation: at exactly a point's x, the value is normally still that of the point before.
float DataCurve::GetYAtX(float x) const { return count_ == 0 ? 0.0f : points_[FindX(x)].y; }

void DataCurve::GetYRange(float* minimum, float* maximum) const {
  if (minimum) *minimum = yMin_;
  if (maximum) *maximum = yMax_;
}

void DataCurve::AssertValid() const {
  ASSERT(!points_.empty());
  ASSERT(count_ <= GetCapacity());
}

void DataCurve::Dump() const { torvi::TraceFormat("%u %u\n", count_, GetCapacity()); }

void DataCurve::Copy(const DataCurve& other) {
  other.AssertValid();
  points_.assign(other.points_.begin(), other.points_.end());
  count_ = other.count_;
  xMin_ = other.xMin_;
  xMax_ = other.xMax_;
  yMin_ = other.yMin_;
  yMax_ = other.yMax_;
}
