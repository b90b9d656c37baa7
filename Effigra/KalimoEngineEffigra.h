// The engine of the glottal efficiency program: speech, intra-oral pressure, intensity, oral
// airflow and F0 of one recording in the rows of page 0, with the results in row 4.
#pragma once

#include "KalimoEngineMeasure.h"

class KalimoEngineEffigra : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdNewPeak = torvi::engine::kCmdProgramFirst + 1;
  static constexpr UINT kCmdAdjust = torvi::engine::kCmdProgramFirst + 2;
  static constexpr UINT kCmdZonesFromSelection = torvi::engine::kCmdProgramFirst + 3;

  KalimoEngineEffigra();

  void GetMenuFlags(DWORD* out) override;
};
