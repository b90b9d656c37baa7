// A growable list of (x, y) points with the extremes of both coordinates ever added: an F0
// contour before it becomes a signal, the points of a curve graph, a distribution's classes.
#pragma once

#include <vector>

#include "Object.h"

class DataCurve : public CObject {
  DECLARE_RUNTIME_CLASS(DataCurve, CObject)

 public:
  static constexpr unsigned kInitialCapacity = 20;

  DataCurve();
  ~DataCurve() override = default;
  DataCurve(const DataCurve&) = delete;
  DataCurve& operator=(const DataCurve&) = delete;

  void Reset();
  // Appends the point, or with `sorted` inserts it after every point of smaller or equal x;
  // its index goes to *index when given. Returns 1.
  int AddPoint(float x, float y, int sorted, unsigned* index = nullptr);
  // Inserts at i (extremes not updated). Returns 1, 0 when i is beyond the count.
  int InsertPoint(unsigned i, float x, float y);
  // Removes point i (extremes not updated). Returns 1, 0 when there is no point i.
  int RemovePoint(unsigned i);
  int GetPoint(unsigned i, float* x, float* y) const;
  float GetX(unsigned i) const;
  float GetY(unsigned i) const;
  void SetY(unsigned i, float y);
  void SetCapacity(unsigned capacity);
  // Index of the last point whose x is below x, on points sorted by x (0 when none or empty).
  unsigned FindX(float x) const;
  float GetYAtX(float x) const;

  unsigned GetCount() const { return count_; }
  unsigned GetCapacity() const { return static_cast<unsigned>(points_.size()); }
  void GetYRange(float* minimum, float* maximum) const;

  void AssertValid() const;
  void Dump() const;
  virtual void Copy(const DataCurve& other);

 private:
  struct Point {
    float x;
    float y;
  };
  void ResetExtremes();

  std::vector<Point> points_;  // capacity slots
  unsigned count_ = 0;
  float xMin_, xMax_, yMin_, yMax_;
};
