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
  // An empty picture, drawn in its two forms separately.
  ClipboardPicture() : ClipboardPicture(0, 0) {}

  // Runs draw twice, on the SVG context (technology DT_METAFILE) and on an image context.
  BOOL Draw(const std::function<void(CDC*)>& draw);
  // The SVG alone, of width x height units at dpi dots per inch (its printed size).
  BOOL DrawVector(int width, int height, int dpi, const std::function<void(CDC*)>& draw);
  // The PNG alone, of width x height pixels.
  BOOL DrawBitmap(int width, int height, const std::function<void(CDC*)>& draw);
  // The SVG's title and description (CP1252).
  void SetDescription(const std::string& title, const std::string& description);
  const std::string& Svg() const { return svg_; }
  const std::string& Png() const { return png_; }
  // Puts the SVG, the PNG and the text (CP1252, converted) that exist on the system clipboard;
  // FALSE when there is none of them.
  BOOL Put(const std::string& text) const;
  // The screen's resolution in dots per inch.
  static int ScreenDpi();

 private:
  int width_;
  int height_;
  int dpi_;
  std::string title_;
  std::string description_;
  std::string svg_;
  std::string png_;
};
