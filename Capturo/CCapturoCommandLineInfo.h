// The board recorder's command line: the channel codes to record (acoustic and aerodynamic), the
// real-time modes and the client window that follows them, the first-generation flag and the
// switches "minimize", "amdf", "f0egg", "revegg" and "rawaero". No parameter opens a file: the
// shell command stays a new document.
#pragma once

#include <string>
#include <vector>

#include "CWinApp.h"
#include "WinTypes.h"
#include "WindowMessage.h"

class CCapturoCommandLineInfo : public CCommandLineInfo {
 public:
  static constexpr int kMaxAcoustic = 9;
  static constexpr int kMaxAerodynamic = 5;
  // Bits of the real-time mode.
  enum RealtimeMode { kNone = 0, kValues = 1, kBlocks = 2 };

  CCapturoCommandLineInfo() = default;

  // The switch words it knows, without their lead character.
  static const std::vector<std::string>& SwitchWords();
  // Reads the arguments in order (the program's name excluded); starts from a fresh state.
  void Parse(const std::vector<std::string>& arguments);
  // One argument: a switch word without its lead character, or a plain parameter.
  void ParseParam(const std::string& text, bool isSwitch, bool isLast);

  int GetFirstGeneration() const { return firstGeneration_; }
  int GetStandAlone() const { return standAlone_; }
  int GetRealtimeMode() const { return realtimeMode_; }
  int GetAmdf() const { return amdf_; }
  int GetRawAero() const { return rawAero_; }
  int GetF0Egg() const { return f0Egg_; }
  int GetRevEgg() const { return revEgg_; }
  int GetMinimize() const { return minimize_; }
  HWND GetClientWindow() const { return clientWindow_; }
  int GetAcousticCount() const { return acousticCount_; }
  int GetAerodynamicCount() const { return aerodynamicCount_; }
  // 0 for an index outside the list.
  FOURCC GetAcousticCode(int index) const;
  FOURCC GetAerodynamicCode(int index) const;

  // The code a parameter names: its first four characters, padded with blanks.
  static FOURCC CodeOf(const std::string& text);
  static bool IsAcousticCode(FOURCC code);
  static bool IsAerodynamicCode(FOURCC code);

 private:
  void AddAcoustic(FOURCC code, const std::string& text);
  void AddAerodynamic(FOURCC code, const std::string& text);

  int firstGeneration_ = 0;
  int standAlone_ = 1;
  int realtimeMode_ = kNone;
  int amdf_ = 0;
  int rawAero_ = 0;
  int f0Egg_ = 0;
  int revEgg_ = 0;
  int expectingWindow_ = 0;
  int acousticCount_ = 0;
  int aerodynamicCount_ = 0;
  int minimize_ = 0;
  HWND clientWindow_ = 0;
  FOURCC acoustic_[kMaxAcoustic] = {};
  FOURCC aerodynamic_[kMaxAerodynamic] = {};
};
