/*
 * Holds at most one zone, as a pointer paired with the serial number it had when made. The zone
 * can be destroyed elsewhere, so the methods reach it through Get, which gives null once the pair
 * is no longer alive. Both ways of making a zone delete the previous one first. The position
 * persists in the document as a start and a width, and Save and Restore carry it over the loss of
 * the zone object.
 */
#include "AnalysisZone.h"

#include <algorithm>
#include <cmath>

#include "DataSignal.h"
#include "Graph2D.h"
#include "GraphZone.h"
#include "KalimoEngine.h"

namespace {

constexpr const char* kStartKey = "CURSORPOS";
constexpr const char* kWidthKey = "CURSORDURATION";

}  // namespace

AnalysisZone::~AnalysisZone() { Delete(); }

// The serial goes with the pointer because a freed address can be reused by a later object.
GraphZone* AnalysisZone::Get() const {
  return zone_ != nullptr && Graph2D::IsMarkerAlive(zone_, serial_) ? zone_ : nullptr;
}

GraphZone* AnalysisZone::Make(const char* text, float start, float width) {
  Delete();
  zone_ = new GraphZone(text != nullptr ? text : "", start, width, "ms");
  serial_ = zone_->GetSerial();
  return zone_;
}

GraphZone* AnalysisZone::MakeWithin(const char* text, float start, float width, float durationMs) {
  // The old zone goes before the new bounds are checked, so a null result means that no zone is
  // left.
  Delete();
  if (!std::isfinite(durationMs) || !Clamp(durationMs, &start, &width)) return nullptr;
  return Make(text, start, width);
}

void AnalysisZone::Delete() {
  // A zone already destroyed elsewhere is only forgotten here; deleting it again would be a double
  // delete.
  if (GraphZone* zone = Get()) delete zone;
  zone_ = nullptr;
  serial_ = 0;
}

bool AnalysisZone::GetBounds(float* start, float* end) const {
  const GraphZone* zone = Get();
  if (zone == nullptr) return false;
  if (start != nullptr) *start = zone->GetX();
  if (end != nullptr) *end = zone->GetX() + zone->GetWidth();
  return true;
}

void AnalysisZone::Store(KalimoEngine& engine) const {
  if (const GraphZone* zone = Get()) {
    engine.SetDocFloat(kStartKey, zone->GetX());
    engine.SetDocFloat(kWidthKey, zone->GetWidth());
  } else {
    // Removing both keys keeps a later Load from bringing back a zone that no longer exists.
    engine.RemoveDocKey(kStartKey);
    engine.RemoveDocKey(kWidthKey);
  }
}

bool AnalysisZone::Load(KalimoEngine& engine, const char* text, float durationMs, bool withinSpeech) {
  float start = 0, width = 0;
  // A missing key leaves the present zone in place, whereas stored values that prove unusable
  // further on remove it.
  if (!engine.GetDocFloat(kStartKey, &start) || !engine.GetDocFloat(kWidthKey, &width)) return false;
  if (withinSpeech) {
    if (MakeWithin(text, start, width, durationMs) == nullptr) return false;
  } else {
    Delete();
    // Without a speech duration to clamp to, the values are only checked to be finite with a
    // positive width; the start may be negative.
    if (!std::isfinite(start) || !std::isfinite(width) || !(width > 0)) return false;
    Make(text, start, width);
  }
  automatic_ = false;
  return true;
}

bool AnalysisZone::PlayIfSelected(KalimoEngine& engine, DataSignal* signal) const {
  const GraphZone* zone = Get();
  // While something plays, the command stops it: that is the base playback's.
  if (zone == nullptr || signal == nullptr || !zone->IsSelected() || engine.IsPlaying()) return false;
  // Without a playback server the zone would go nowhere: the user hears why at once (told, the
  // command is done).
  if (engine.CanStartHearServer()) engine.PlaySignal(signal, zone->GetX(), zone->GetX() + zone->GetWidth());
  // True means that the command has been dealt with, even when no playback could start.
  return true;
}

AnalysisZone::Saved AnalysisZone::Save() const {
  Saved saved;
  if (GraphZone* zone = Get()) {
    saved.live = true;
    saved.text = zone->GetText();
    saved.start = zone->GetX();
    saved.width = zone->GetWidth();
  }
  return saved;
}

void AnalysisZone::Restore(const Saved& saved) {
  // A live zone is never replaced, and the saved bounds are used as they are, without clamping.
  if (saved.live && Get() == nullptr) Make(saved.text.c_str(), saved.start, saved.width);
}

// Clips the span to [0, duration], or only at 0 when the duration is not positive. The end is
// taken from the original start, so start -50 and width 200 become 0 and 150; with duration 1000,
// start 900 and width 200 become 900 and 100. On false, neither argument is changed.
bool AnalysisZone::Clamp(float duration, float* start, float* width) {
  if (start == nullptr || width == nullptr) return false;
  if (!std::isfinite(*start) || !std::isfinite(*width) || !(*width > 0)) return false;
  float a = std::max(*start, 0.0f);
  float b = *start + *width;
  if (duration > 0) b = std::min(b, duration);
  if (!(b > a)) return false;
  *start = a;
  *width = b - a;
  return true;
}
