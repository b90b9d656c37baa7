// The engine of the digital tape recorder and player: five tracks of speech recorded from the
// recorder's real-time blocks and played back. It declares no channel: its tracks live in track
// files named after the document.
#pragma once

#include "KalimoEngineMeasure.h"

class KalimoEngineBandolo : public KalimoEngineMeasure {
 public:
  KalimoEngineBandolo();

  void GetMenuFlags(DWORD* out) override;
  // The digital tape has no sheets of its own and no right-button items: the framework's own.
  int OnOptionsClosed(int result) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;
};
