// The analysis zone of a program's signal page: one GraphZone marker at most, whether it is the
// automatic one, and the clamping of a zone read from a document. Markers die with the last
// two-dimensional graph, so the zone is reached only through its serial, and a rebuild of the
// page's graphs saves it first and restores it after.
#pragma once

#include <string>

class GraphZone;

class AnalysisZone {
 public:
  AnalysisZone() = default;
  ~AnalysisZone();
  AnalysisZone(const AnalysisZone&) = delete;
  AnalysisZone& operator=(const AnalysisZone&) = delete;

  // The zone while it is live, else null.
  GraphZone* Get() const;
  // A new zone [start, start + width] in ms replacing the previous one.
  GraphZone* Make(const char* text, float start, float width);
  void Delete();
  bool IsAutomatic() const { return automatic_; }
  void SetAutomatic(bool automatic) { automatic_ = automatic; }

  struct Saved {
    bool live = false;
    std::string text;
    float start = 0;
    float width = 0;
  };
  Saved Save() const;
  // Makes the saved zone again when it existed and did not survive.
  void Restore(const Saved& saved);

  // A zone from outside (a document's keys) made fit a signal of that duration: a start below 0
  // becomes 0 and the end is cut to the duration. False, no zone, when either value is not
  // finite, the width is not above 0 or nothing of the zone lies within the signal.
  static bool Clamp(float duration, float* start, float* width);

 private:
  GraphZone* zone_ = nullptr;
  unsigned long long serial_ = 0;
  bool automatic_ = false;
};
