// The read-out of a point picked on a plot: a red cross-hair across the whole plot through the
// point, and the point's values written in a yellow box just above the plot, centred on the
// vertical line and kept within the plot's width. The sonagram, spectrum and prosogram graphs
// draw their picks with it.
#pragma once

#include "CDC.h"
#include "CRect.h"

namespace torvi::graph {

// The box of a text of that size above the plot, centred on column x (plot offset). Its width
// is widthRatio x the text's (truncated); it is moved right to start at the plot's left edge at
// the earliest, then left to end at the plot's right edge at the latest.
CRect ReadoutBox(const CRect& plot, int x, CSize text, float widthRatio = 1.0f);

// Draws the cross-hair through (x, y), offsets from the plot's left and top, and the text in its
// box in 8-point "Arial"; the context's pen, brush, font, background colour and text alignment
// are as they were afterwards.
void DrawMeasureReadout(CDC* pDC, const CRect& plot, int x, int y, const char* text, float widthRatio = 1.0f);

}  // namespace torvi::graph
