// The measure readout: the values of a page's signals at the measure cursor, in the row labels.
#include <cstdio>

#include "DataSignal.h"
#include "DspUnitConv.h"
#include "GraphCursor.h"
#include "KalimoEngine.h"

std::string KalimoEngine::FormatReadout(FOURCC code, const char* caption, float value, const char* noteName) {
  // The formats are literal here, never loaded: a table's stray conversion could not then read
  // past the arguments.
  const double v = static_cast<double>(value);
  const char* c = caption ? caption : "";
  char text[512];
  if (code == FourCC("f0  ")) {
    std::snprintf(text, sizeof text, "%s = %.2f Hz [%s]", c, v, noteName ? noteName : "");
  } else if (code == FourCC("int ")) {
    std::snprintf(text, sizeof text, "%s = %.1f dB", c, v);
  } else if (code == FourCC("oaf ") || code == FourCC("naf ")) {
    std::snprintf(text, sizeof text, "%s = %.3f dm3/s", c, v);
  } else if (code == FourCC("iop ") || code == FourCC("sgp ")) {
    std::snprintf(text, sizeof text, "%s = %.3f hPa", c, v);
  } else if (code == FourCC("eggw")) {
    // A closed quotient is a fraction of the cycle: shown as such, without a percent sign.
    std::snprintf(text, sizeof text, "%s = %.4f", c, v);
  } else {
    std::snprintf(text, sizeof text, "%s = %.3f", c, v);
  }
  return text;
}

void KalimoEngine::ShowReadout(GraphMarker* cursor, int page, const std::vector<ReadoutRow>& rows,
                               cUnitConverter* noteNames) {
  if (cursor == nullptr || cursor != GetMeasureCursor()) return;
  const float t = cursor->GetX();
  for (const ReadoutRow& r : rows) {
    if (r.signal == nullptr || r.row < 0) continue;
    const float value = r.signal->GetValueAtTime(t);
    const char* note = r.code == FourCC("f0  ") && noteNames != nullptr ? noteNames->GetNoteName(value) : "";
    SetRowLabel(page, r.row, "%s", FormatReadout(r.code, r.caption.c_str(), value, note).c_str());
  }
}
