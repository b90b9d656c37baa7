#include "KalimoEnginePulmeta.h"

using namespace torvi::engine;

KalimoEngine* CreateEngine() { return new KalimoEnginePulmeta(); }

KalimoEnginePulmeta::KalimoEnginePulmeta() {
  AddChannel(FourCC("oaf "), ChannelDeclaration::kOptional);
  SetDocType("KUF", LoadText(16000).c_str());
  SetPageRows(2);
  SetSignalRows({{FourCC("oaf "), 0, 2104, "dm3/s", true}});
  SetResultsRow(1);
  UseKeyTable(16100,
              {{'A', false, kCmdAutomaticBoundaries},
               {'M', false, kCmdMeasures},
               {'O', false, kCmdOptions},
               {'R', false, kCmdRecord},
               {'S', false, kCmdManualZone}},
              true);
}

void KalimoEnginePulmeta::GetMenuFlags(DWORD* out) {
  if (out) *out = 7487;
}
