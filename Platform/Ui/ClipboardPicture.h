// A picture for the clipboard: the same drawing as SVG (vector, for documents) and as PNG (for
// programs that only take images), with a text beside them.
#pragma once

#include <functional>
#include <string>

#include "CDC.h"

class ClipboardPicture {
 public:
  // A picture of width x height pixels at dpi dots per inch.
  ClipboardPicture(int width, int height, int dpi = 96);

  // Runs draw twice, on the SVG context (technology DT_METAFILE) and on an image context.
  BOOL Draw(const std::function<void(CDC*)>& draw);
  const std::string& Svg() const { return svg_; }
  const std::string& Png() const { return png_; }
  // Puts SVG, PNG and text (CP1252, converted) on the system clipboard.
  BOOL Put(const std::string& text) const;

 private:
  int width_;
  int height_;
  int dpi_;
  std::string svg_;
  std::string png_;
};
