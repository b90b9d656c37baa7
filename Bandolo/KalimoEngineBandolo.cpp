#include "KalimoEngineBandolo.h"

using namespace torvi::engine;

KalimoEngine* CreateEngine() { return new KalimoEngineBandolo(); }

KalimoEngineBandolo::KalimoEngineBandolo() {
  SetDocType("KIP", LoadText(16000).c_str());
  // The suite's table 17000 is the digital tape's.
  SetKeyTable(kDigitalTapeKeyTable);
}

void KalimoEngineBandolo::GetMenuFlags(DWORD* out) {
  if (out) *out = 45;
}

int KalimoEngineBandolo::OnOptionsClosed(int result) { return KalimoEngine::OnOptionsClosed(result); }

int KalimoEngineBandolo::OnPropertiesApply(int page, int row, int column) {
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineBandolo::OnPropertiesClosed(int result, int page, int row, int column) {
  return KalimoEngine::OnPropertiesClosed(result, page, row, column);
}

int KalimoEngineBandolo::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                             DisplayManager* dm) {
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}
