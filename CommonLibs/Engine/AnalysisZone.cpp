#include "AnalysisZone.h"

#include <algorithm>
#include <cmath>

#include "Graph2D.h"
#include "GraphZone.h"

AnalysisZone::~AnalysisZone() = default;

GraphZone* AnalysisZone::Get() const {
  return zone_ != nullptr && Graph2D::IsMarkerAlive(zone_, serial_) ? zone_ : nullptr;
}

GraphZone* AnalysisZone::Make(const char* text, float start, float width) {
  Delete();
  zone_ = new GraphZone(text != nullptr ? text : "", start, width, "ms");
  serial_ = zone_->GetSerial();
  return zone_;
}

void AnalysisZone::Delete() {
  if (GraphZone* zone = Get()) delete zone;
  zone_ = nullptr;
  serial_ = 0;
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
  if (saved.live && Get() == nullptr) Make(saved.text.c_str(), saved.start, saved.width);
}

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
