// The engine of the rhinomanometry program: nasal airflow against the transnasal pressure, one
// nostril at a time, from the board recorder's real-time blocks. It declares no channel: its
// document holds point curves, not signal files.
#pragma once

#include "KalimoEngineMeasure.h"

class KalimoEngineRhinomanometry : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdStartSession = torvi::engine::kCmdProgramFirst + 0;
  static constexpr UINT kCmdStopSession = torvi::engine::kCmdProgramFirst + 1;
  static constexpr UINT kCmdRightNostril = torvi::engine::kCmdProgramFirst + 2;
  static constexpr UINT kCmdLeftNostril = torvi::engine::kCmdProgramFirst + 3;
  static constexpr UINT kCmdPlot = torvi::engine::kCmdProgramFirst + 4;
  static constexpr UINT kCmdDoNotPlot = torvi::engine::kCmdProgramFirst + 5;
  static constexpr UINT kCmdCalibrate = torvi::engine::kCmdProgramFirst + 7;

  KalimoEngineRhinomanometry();

  void GetMenuFlags(DWORD* out) override;
};
