/*
 * Renders recorded drawing calls as text and picks calls out of a log by name or by text. The
 * log's ToString writes each call's ToString on a line of its own, in recording order. The
 * searches return copies, so their results outlive a Clear of the log.
 */
#include "DrawingLog.h"

#include <cstdio>

namespace torvi::ui {

std::string DrawCall::ToString() const {
  std::string out = name;
  char buf[64];
  for (size_t i = 0; i < args.size(); ++i) {
    // A space precedes the first argument and a comma each later one: LineTo with 3 and 4 gives
    // "LineTo 3,4".
    std::snprintf(buf, sizeof buf, "%s%d", i == 0 ? " " : ",", args[i]);
    out += buf;
  }
  // A text call shows its quotes even when the text is empty, so drawing an empty string stays
  // visible in the log.
  if (!text.empty() || name.find("Text") != std::string::npos) out += " \"" + text + "\"";
  std::snprintf(buf, sizeof buf, " | pen %d %d %06X", state.pen.style, state.pen.width, state.pen.color);
  out += buf;
  std::snprintf(buf, sizeof buf, " brush %d %06X", state.brush.style, state.brush.color);
  out += buf;
  out += " font " + state.font.face;
  std::snprintf(buf, sizeof buf, " %d align %u bk %d %06X text %06X rop %d org %d,%d", state.font.height,
                state.textAlign, state.bkMode, state.bkColor, state.textColor, state.rop2, state.viewportOrg.x,
                state.viewportOrg.y);
  out += buf;
  if (state.hasClip) {
    std::snprintf(buf, sizeof buf, " clip %d,%d,%d,%d", state.clip.left, state.clip.top, state.clip.right,
                  state.clip.bottom);
    out += buf;
  }
  return out;
}

std::vector<DrawCall> DrawingLog::Named(const std::string& name) const {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls)
    if (c.name == name) out.push_back(c);
  return out;
}

std::vector<DrawCall> DrawingLog::TextCalls(const std::string& text) const {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls)
    if ((c.name == "TextOut" || c.name == "ExtTextOut") && c.text == text) out.push_back(c);
  return out;
}

std::string DrawingLog::ToString() const {
  std::string out;
  for (const DrawCall& c : calls) out += c.ToString() + "\n";
  return out;
}

}  // namespace torvi::ui
