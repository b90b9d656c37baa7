/*
 * Fills in the brush description; a solid colour keeps only its low 24 bits.
 */
#include "CBrush.h"

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  desc_.style = BS_SOLID;
  desc_.color = color & 0xFFFFFF;
  created_ = true;
  return TRUE;
}

BOOL CBrush::CreateHollowBrush() {
  desc_.style = BS_NULL;
  desc_.color = 0;
  created_ = true;
  return TRUE;
}
