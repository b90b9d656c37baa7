#include "KalimoEngineEffigra.h"

using namespace torvi::engine;

KalimoEngine* CreateEngine() { return new KalimoEngineEffigra(); }

KalimoEngineEffigra::KalimoEngineEffigra() {
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("int "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("iop "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("oaf "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("f0  "), ChannelDeclaration::kOptional);
  SetDocType("KOB", LoadText(16000).c_str());
  SetPageRows(6);
  SetSignalRows({{FourCC("wave"), 0, 2101, "", true},
                 {FourCC("iop "), 1, 2106, "hPa", true},
                 {FourCC("int "), 2, 2103, "dB", true},
                 {FourCC("oaf "), 3, 2104, "dm3/s", true},
                 {FourCC("f0  "), 5, 2102, "Hz", false}});
  SetResultsRow(4);
  UseNoteNames();
  UseKeyTable(16500,
              {{'A', false, kCmdAdjust},
               {'M', false, kCmdMeasures},
               {'N', false, kCmdNewPeak},
               {'O', false, kCmdOptions},
               {'P', false, kCmdPlayback},
               {'R', false, kCmdRecord},
               {'S', false, kCmdZonesFromSelection}},
              true);
}

void KalimoEngineEffigra::GetMenuFlags(DWORD* out) {
  if (out) *out = 7999;
}
