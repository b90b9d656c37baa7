/*
 * Hands out one shared set of stock brushes, pens and fonts, and a fixed table of system colours.
 * The first GetStockObject call builds the whole set in a function-local static; later calls
 * return pointers into that same set. The set keeps ownership, so callers must not delete what
 * they get. GetSysColor holds no state and answers black for an index it does not list.
 */
#include "CGdiObject.h"

#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"

namespace {

struct StockObjects {
  CBrush white{0xFFFFFF};
  CBrush lightGray{0xC0C0C0};
  CBrush gray{0x808080};
  CBrush darkGray{0x404040};
  CBrush black{0x000000};
  CBrush hollow;
  CPen whitePen{PS_SOLID, 1, 0xFFFFFF};
  CPen blackPen{PS_SOLID, 1, 0x000000};
  CPen nullPen{PS_NULL, 1, 0x000000};
  CFont ansiFixed;
  CFont ansiVar;
  CFont system;
  CFont gui;

  StockObjects() {
    hollow.CreateHollowBrush();
    // Cell heights of the Windows stock fonts at 96 dots per inch.
    ansiFixed.CreateFromDesc(FontDesc{"Courier New", 13, FW_NORMAL, false, true, true});
    ansiVar.CreateFromDesc(FontDesc{"MS Sans Serif", 13, FW_NORMAL, false, false, true});
    system.CreateFromDesc(FontDesc{"System", 16, FW_BOLD, false, false, true});
    // A negative height follows the Windows convention of character height without internal
    // leading: 8 points at 96 dots per inch is 8 * 96 / 72 = 10.67, rounded to 11.
    gui.CreateFromDesc(FontDesc{"MS Sans Serif", -11, FW_NORMAL, false, false, true});
  }
};

StockObjects& Stock() {
  static StockObjects objects;
  return objects;
}

}  // namespace

CGdiObject* GetStockObject(int index) {
  StockObjects& s = Stock();
  switch (index) {
    case WHITE_BRUSH: return &s.white;
    case LTGRAY_BRUSH: return &s.lightGray;
    case GRAY_BRUSH: return &s.gray;
    case DKGRAY_BRUSH: return &s.darkGray;
    case BLACK_BRUSH: return &s.black;
    case NULL_BRUSH: return &s.hollow;
    case WHITE_PEN: return &s.whitePen;
    case BLACK_PEN: return &s.blackPen;
    case NULL_PEN: return &s.nullPen;
    case ANSI_FIXED_FONT: return &s.ansiFixed;
    case ANSI_VAR_FONT: return &s.ansiVar;
    case SYSTEM_FONT: return &s.system;
    case DEFAULT_GUI_FONT: return &s.gui;
    default: return nullptr;
  }
}

COLORREF GetSysColor(int index) {
  switch (index) {
    // COLORREF keeps blue in the high byte, so 0x800000 is dark blue, not dark red.
    case COLOR_ACTIVECAPTION: return 0x800000;
    case COLOR_CAPTIONTEXT: return 0xFFFFFF;
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_WINDOWTEXT: return 0x000000;
    case COLOR_BTNFACE: return 0xC0C0C0;
    default: return 0x000000;
  }
}
