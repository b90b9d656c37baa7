// The radar of voice indices: one axis per shown index, a disc for the normal zone and a polygon
// through the measured values, so that a vertex outside the disc is abnormal and one on the
// outer circle has reached the maximum of its axis. The indices and their norms form one list
// for the whole process, shared by every radar.
#pragma once

#include <cfloat>
#include <string>

#include "GraphBase.h"

class GraphMDVP : public Graph {
 public:
  // The value of an index that has not been measured.
  static constexpr double kNoValue = -FLT_MAX;
  // Display states of an index.
  enum { kHidden = 0, kShown = 1, kNotAvailable = 2 };

  GraphMDVP();
  ~GraphMDVP() override;

  void Draw(CDC* pDC) override;

  // The process-wide list. A new name is appended without value; an existing one keeps its
  // value and takes the rest.
  static void AddIndex(const char* name, const char* unit, double normality, double maximum, int display);
  static unsigned GetIndexCount();
  static void GetIndex(unsigned i, std::string& name, std::string& unit, double* normality, double* maximum,
                       int* display);
  // 1 and the entry's data when the list holds that name, 0 otherwise.
  static int FindIndex(std::string& name, std::string& unit, double* normality, double* maximum, int* display);
  // The value of entry i (kNoValue when none).
  static double GetIndexValue(unsigned i);
  static void ClearIndexList();

  // 0 when there is no such index.
  int SetIndexDisplay(const char* name, int display);
  // Stores a measured value, clamped to the axis' maximum, and shows the index; kNoValue clears
  // the value and leaves the display alone.
  void SetIndexValue(const char* name, double value);

  // The distance of a vertex from the centre for outer radius R, normal-zone radius r and
  // centre radius c.
  static int VertexDistance(double value, double normality, double maximum, int display, int R, int r, int c);
};
