/*
 * Keeps the edited break length and the two box states of the boundaries page. Typing, Defaults
 * and Reset change only this copy; Confirm carries it to the block.
 */
#include "CursorAutoModel.h"

#include "ChannelScale.h"
#include "LibRegistry.h"

CursorAutoModel::CursorAutoModel(VoiceBreakSettings* block) : block_(block) {
  if (block_ != nullptr) length = block_->maxBreakMs;
}

void CursorAutoModel::LengthTyped(const std::string& text) { length = ParseScaleValue(text); }

// A null registry gives the same result as Reset.
void CursorAutoModel::TakeStoredLength(LibRegistry* registry) {
  VoiceBreakSettings stored;
  if (registry != nullptr) sustora::ReadVoiceBreakSettings(*registry, stored);
  length = stored.maxBreakMs;
}

void CursorAutoModel::TakeBuiltInLength() { length = VoiceBreakSettings().maxBreakMs; }

void CursorAutoModel::Confirm(LibRegistry* registry) {
  if (block_ == nullptr) return;
  block_->changed = 0;
  if (length != block_->maxBreakMs) {
    block_->maxBreakMs = length;
    block_->changed = 1;
  }
  if (automaticDetection) {
    block_->changed = 1;
    automaticDetection = 0;
  }
  // Runs even when the length has not moved, so an unchanged value can still be made the default.
  if (keepAsDefault) {
    if (registry != nullptr) {
      VoiceBreakSettings stored;
      stored.maxBreakMs = length;
      WriteProfileFields(*registry, stored, sustora::kVoiceBreakFields);
    }
    keepAsDefault = 0;
  }
}
