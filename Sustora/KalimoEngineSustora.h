// The engine of the maximal phonation time program: speech, F0, intensity and oral airflow of one
// recording in the rows of page 0, with the results in row 4.
#pragma once

#include "KalimoEngineMeasure.h"

class KalimoEngineSustora : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdAutomaticBoundaries = torvi::engine::kCmdProgramFirst + 0;

  KalimoEngineSustora();

  void GetMenuFlags(DWORD* out) override;
};
