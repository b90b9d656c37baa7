/*
 * Fills a pen's description, raising the width to at least 1 and keeping 24 colour bits.
 */
#include "CPen.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  desc_.style = style;
  desc_.width = width < 1 ? 1 : width;
  desc_.color = color & 0xFFFFFF;
  created_ = true;
  return TRUE;
}
