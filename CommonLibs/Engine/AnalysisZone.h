// The analysis zone of a program that measures over one interval of the time axis: one
// `GraphZone` on the "ms" axis at most, shown on every time graph, with the flag telling whether
// the program placed it itself (automatic) or the user did. A zone marker dies with the last
// two-dimensional graph, so it is reached only through its serial. Kept in the document as
// "CURSORPOS" (start ms) and "CURSORDURATION" (width ms).
#pragma once

#include <string>

class DataSignal;
class GraphZone;
class KalimoEngine;

class AnalysisZone {
 public:
  AnalysisZone() = default;
  ~AnalysisZone();
  AnalysisZone(const AnalysisZone&) = delete;
  AnalysisZone& operator=(const AnalysisZone&) = delete;

  // The zone while it is still a live marker, else null.
  GraphZone* Get() const;
  // A new zone [start, start + width] with that text, in place of the previous one.
  GraphZone* Make(const char* text, float start, float width);
  // The same, kept within [0, duration] (duration 0: no upper end): a start below 0 becomes 0, an
  // end past the duration is cut to it; a width that is not above 0 once clamped, or a value that
  // is not finite, gives no zone (the previous one is deleted all the same). Null without a zone.
  GraphZone* MakeWithin(const char* text, float start, float width, float durationMs);
  void Delete();

  bool IsAutomatic() const { return automatic_; }
  void SetAutomatic(bool automatic) { automatic_ = automatic; }

  // Start and end (ms) of the zone; false without one.
  bool GetBounds(float* start, float* end) const;

  // Writes the zone's keys, or removes them when there is no zone (so that keys loaded with the
  // document are not saved again for a zone that is gone).
  void Store(KalimoEngine& engine) const;
  // Makes the zone from the document's keys, kept within the duration (unless `withinSpeech` is
  // false: the zone as stored, which may begin before the recording); false when they are missing
  // or give no zone (a width not above 0, a value not finite). The zone is then not automatic.
  bool Load(KalimoEngine& engine, const char* text, float durationMs, bool withinSpeech = true);

  // The zone kept across a rebuild of the page's graphs: saved first, made again after when it
  // existed and did not survive.
  struct Saved {
    bool live = false;
    std::string text;
    float start = 0;
    float width = 0;
  };
  Saved Save() const;
  void Restore(const Saved& saved);

  // A zone from outside (a document's keys) made fit a signal of that duration (0: no upper end):
  // a start below 0 becomes 0 and the end is cut to the duration. False, no zone, when either
  // value is not finite, the width is not above 0 or nothing of the zone lies within the signal.
  static bool Clamp(float duration, float* start, float* width);

  // Plays the signal over the zone when the zone exists and the user selected it; false
  // otherwise, and while something plays (the caller plays, or stops, as usual).
  bool PlayIfSelected(KalimoEngine& engine, DataSignal* signal) const;

 private:
  GraphZone* zone_ = nullptr;
  unsigned long long serial_ = 0;
  bool automatic_ = false;
};
