#include "KalimoEngineNasilo.h"

using namespace torvi::engine;

namespace {

constexpr int kAirflowsCaption = 16204;

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineNasilo(); }

KalimoEngineNasilo::KalimoEngineNasilo() {
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("oaf "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("naf "), ChannelDeclaration::kRequired);
  SetDocType("KAZ", LoadText(16000).c_str());
  SetPageRows(3);
  SetSignalRows({{FourCC("wave"), 0, 2101, "", true},
                 {FourCC("oaf "), -1, 16204, "dm3/s", true},
                 {FourCC("naf "), -1, 2105, "dm3/s", false}});
  SetResultsRow(2);
  UseKeyTable(16500,
              {{'M', false, kCmdMeasures},
               {'N', false, kCmdNasalReversed},
               {'O', false, kCmdOptions},
               {'P', false, kCmdPlayback},
               {'R', false, kCmdRecord},
               {'S', false, kCmdManualZone}},
              true);
}

void KalimoEngineNasilo::GetMenuFlags(DWORD* out) {
  if (out) *out = 7999;
}

void KalimoEngineNasilo::UpdateTitles() {
  KalimoEngineMeasure::UpdateTitles();
  // Both airflows share row 1.
  if (GetDisplayManager() != nullptr && GetRowCount(0) > 1) SetRowLabel(0, 1, "%s", LoadText(kAirflowsCaption).c_str());
}
