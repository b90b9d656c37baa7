#include "KalimoEngineSustora.h"

using namespace torvi::engine;

KalimoEngine* CreateEngine() { return new KalimoEngineSustora(); }

KalimoEngineSustora::KalimoEngineSustora() {
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("int "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("f0  "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("oaf "), ChannelDeclaration::kOptional);
  SetDocType("KYL", LoadText(16000).c_str());
  SetPageRows(5);
  SetSignalRows({{FourCC("wave"), 0, 2101, "", true},
                 {FourCC("f0  "), 1, 2102, "Hz", true},
                 {FourCC("int "), 2, 2103, "dB", true},
                 {FourCC("oaf "), 3, 2104, "dm3/s", true}});
  SetResultsRow(4);
  UseNoteNames();
  UseKeyTable(16500,
              {{'A', false, kCmdAutomaticBoundaries},
               {'M', false, kCmdMeasures},
               {'O', false, kCmdOptions},
               {'P', false, kCmdPlayback},
               {'R', false, kCmdRecord},
               {'S', false, kCmdManualZone}},
              true);
}

void KalimoEngineSustora::GetMenuFlags(DWORD* out) {
  if (out) *out = 7999;
}
