// The image behind a CBitmap (platform layer only): a 32-bit QImage, or only a size for bitmaps
// of recording contexts.
#pragma once

#include <QImage>

#include "CSize.h"

class CBitmap;

namespace torvi::ui {

struct BitmapImage {
  QImage image;  // null for size-only bitmaps
  CSize size;
};

// Gives the bitmap a white 32-bit image (96 dots per inch) of that size; false when the size is
// not positive or the image cannot be allocated.
bool AttachRasterImage(CBitmap& bitmap, int width, int height);
bool AttachSizeOnlyImage(CBitmap& bitmap, int width, int height);

}  // namespace torvi::ui
