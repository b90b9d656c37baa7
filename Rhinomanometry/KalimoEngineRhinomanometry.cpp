#include "KalimoEngineRhinomanometry.h"

using namespace torvi::engine;

KalimoEngine* CreateEngine() { return new KalimoEngineRhinomanometry(); }

KalimoEngineRhinomanometry::KalimoEngineRhinomanometry() {
  SetDocType("KEM", LoadText(16000).c_str());
  SetPageRows(2);
  UseKeyTable(18000,
              {{'1', false, kCmdRightNostril},
               {kVkNumpad0 + 1, false, kCmdRightNostril},
               {'2', false, kCmdLeftNostril},
               {kVkNumpad0 + 2, false, kCmdLeftNostril},
               {'C', false, kCmdCalibrate},
               {'N', false, kCmdDoNotPlot},
               {'O', false, kCmdOptions},
               {'R', false, kCmdStartSession},
               {'T', false, kCmdPlot},
               {kVkEscape, false, kCmdStopSession}},
              false);
}

void KalimoEngineRhinomanometry::GetMenuFlags(DWORD* out) {
  if (out) *out = 63;
}
