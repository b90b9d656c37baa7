// The engine of the vital capacity (spirometry) program: the oral airflow of one breath in row 0,
// the results in row 1.
#pragma once

#include "KalimoEngineMeasure.h"

class KalimoEnginePulmeta : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdAutomaticBoundaries = torvi::engine::kCmdProgramFirst + 0;

  KalimoEnginePulmeta();

  void GetMenuFlags(DWORD* out) override;
};
