// The sound-card recorder's command line: the channel codes to record, the real-time mode and
// the client window that follows it, the first-generation flag and the switches "minimize",
// "amdf", "f0egg" and "revegg". No parameter opens a file: the shell command stays a new document.
#pragma once

#include <string>
#include <vector>

#include "CWinApp.h"
#include "WinTypes.h"
#include "WindowMessage.h"

class CTapiroCommandLineInfo : public CCommandLineInfo {
 public:
  static constexpr int kMaxChannels = 10;
  enum RealtimeMode { kNone = 0, kValues = 1, kBlocks = 2 };

  CTapiroCommandLineInfo() = default;

  // The switch words it knows, without their lead character.
  static const std::vector<std::string>& SwitchWords();
  // Reads the arguments in order (the program's name excluded); starts from a fresh state.
  void Parse(const std::vector<std::string>& arguments);
  // One argument: a switch word without its lead character, or a plain parameter.
  void ParseParam(const std::string& text, bool isSwitch);

  int GetRealtimeMode() const { return realtimeMode_; }
  HWND GetClientWindow() const { return clientWindow_; }
  BOOL GetMinimize() const { return minimize_; }
  BOOL GetAmdf() const { return amdf_; }
  BOOL GetF0Egg() const { return f0Egg_; }
  BOOL GetRevEgg() const { return revEgg_; }
  BOOL GetFirstGeneration() const { return firstGeneration_; }
  BOOL GetNoChannels() const { return noChannels_; }
  // Channel codes were asked for, whether they could be recorded or not: an analysis program
  // started the recorder and waits for the end of its acquisition.
  BOOL GetCodesGiven() const { return codesGiven_; }
  int GetChannelCount() const { return static_cast<int>(channels_.size()); }
  // 0 for an index outside the list.
  FOURCC GetChannel(int index) const;

 private:
  BOOL firstGeneration_ = FALSE;
  BOOL noChannels_ = TRUE;
  BOOL codesGiven_ = FALSE;
  int realtimeMode_ = kNone;
  bool expectingWindow_ = false;
  BOOL minimize_ = FALSE;
  BOOL amdf_ = FALSE;
  BOOL f0Egg_ = FALSE;
  BOOL revEgg_ = FALSE;
  std::vector<FOURCC> channels_;
  HWND clientWindow_ = 0;
};
