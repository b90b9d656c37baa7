// What the automatic boundaries page decides, apart from its widgets: the break length being
// edited, the automatic-detection and keep-as-default boxes, and what OK (or Apply) writes into
// the engine's settings block and the profile.
#pragma once

#include <string>

#include "SustoraSettings.h"

class LibRegistry;

class CursorAutoModel {
 public:
  static constexpr float kMinLength = 0.0f;
  static constexpr float kMaxLength = 500.0f;

  // Starts from the block's length when a block is given, with both boxes clear.
  explicit CursorAutoModel(VoiceBreakSettings* block);

  // The edit's text as a number, read in the C locale (0 when it holds none).
  void LengthTyped(const std::string& text);
  // "Defaults": the length stored in the profile (the built-in one when none is).
  void TakeStoredLength(LibRegistry* registry);
  // "Reset": the built-in length.
  void TakeBuiltInLength();
  // OK or Apply. The changed flag is raised when the length moved or automatic detection is
  // asked (even with the same length, so that the zone is found again); both boxes are cleared
  // after they acted. Without a block nothing is written.
  void Confirm(LibRegistry* registry);

  VoiceBreakSettings* Block() const { return block_; }

  float length = VoiceBreakSettings().maxBreakMs;
  int automaticDetection = 0;
  int keepAsDefault = 0;

 private:
  VoiceBreakSettings* block_;
};
