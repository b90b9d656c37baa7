/*
 * Reduces a point size or a LOGFONT to a FontDesc, which CreateFromDesc stores and marks as
 * created.
 */
#include "CFont.h"

#include "CDC.h"

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* pDC) {
  int dpi = pDC != nullptr ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  FontDesc desc;
  desc.face = faceName != nullptr && *faceName != '\0' ? faceName : "MS Sans Serif";
  // Tenths of a point over 720 to the inch: 120 at 96 dpi gives 16 pixels. The product is 64-bit
  // to avoid overflow.
  int height = static_cast<int>(static_cast<long long>(pointSize) * dpi / 720);
  desc.height = -(height < 0 ? -height : height);
  if (desc.height == 0) desc.height = -1;
  return CreateFromDesc(desc);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
  if (logFont == nullptr) return FALSE;
  FontDesc desc;
  // The length is bounded because the face array may be full, without a terminating zero.
  desc.face.assign(logFont->lfFaceName, strnlen(logFont->lfFaceName, sizeof logFont->lfFaceName));
  desc.height = logFont->lfHeight == 0 ? -13 : logFont->lfHeight;
  desc.weight = logFont->lfWeight == 0 ? FW_NORMAL : logFont->lfWeight;
  desc.italic = logFont->lfItalic != 0;
  desc.fixedPitch = (logFont->lfPitchAndFamily & 3) == FIXED_PITCH;
  return CreateFromDesc(desc);
}

BOOL CFont::CreateFromDesc(const FontDesc& desc) {
  desc_ = desc;
  created_ = true;
  return TRUE;
}
