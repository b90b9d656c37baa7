// The engine of the velum leakage (nasality) program: speech in row 0, the oral and nasal airflows
// in row 1, the results in row 2.
#pragma once

#include "KalimoEngineMeasure.h"

class KalimoEngineNasilo : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdNasalReversed = torvi::engine::kCmdProgramFirst + 2;

  KalimoEngineNasilo();

  void GetMenuFlags(DWORD* out) override;
  void UpdateTitles() override;
};
