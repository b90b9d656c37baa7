// What the editor's form offers, as data: the source and target radio buttons with the formats,
// extensions and suffixes they set, the Open dialog's filter for a source, and the status texts
// of a batch.
#pragma once

#include <string>

#include "WinTypes.h"

namespace chunkel {

struct SourceChoice {
  int control;
  int format;
  const char* extension;
  const char* suffix;
};

struct TargetChoice {
  int control;
  int format;
  const char* extension;
};

// The row of a source or target radio button; null for any other control.
const SourceChoice* FindSourceChoice(int control);
const TargetChoice* FindTargetChoice(int control);

// "<name> (*.<ext>) | *.<ext>||" for the source format; an empty extension becomes "*".
std::string OpenFilterFor(int sourceFormat, const std::string& extension);
// "%d Files to process".
std::string FilesToProcessText(int count);
// "%d files processed", with " | Process canceled" when the batch was cancelled.
std::string FilesProcessedText(int converted, bool cancelled);

}  // namespace chunkel
