/*
 * Holds the form's choices as constant tables and builds the texts that depend on them. A button's
 * control number leads to its row, whose format number and extension can then be passed to
 * OpenFilterFor.
 */
#include "ChunkelForm.h"

#include <iterator>

namespace chunkel {

namespace {

// TargetPathFor reads a "*" in a suffix as the source's own extension, while a "*" in the
// extension column is a file pattern.
constexpr SourceChoice kSources[] = {
    {1000, 1, "wav", ""},  {1001, 2, "wa1", "wa1"}, {1008, 3, "p*", "*"},  {1007, 4, "dt*", "*"}, {1002, 5, "raw", ""},
    {1003, 6, "raw", ""},  {1004, 7, "rux", ""},    {1005, 8, "txt", ""},  {1006, 9, "txt", ""},
};

// Formats 2 to 5 have no row, so they can be chosen as a source but not as a target.
constexpr TargetChoice kTargets[] = {
    {1010, 1, "wav"}, {1012, 6, "raw"}, {1013, 7, "rux"}, {1009, 8, "txt"}, {1014, 9, "txt"},
};

const char* FilterName(int format) {
  switch (format) {
    case 1: return "Wave";
    case 2: return "RIFF (UVO)";
    case 3: return "Vortem";
    case 4: return "UVO Bandolo";
    case 5: return "Binary 8 bits (signed)";
    case 6: return "Binary Intel (Little Endian)";
    case 7: return "Binary Motorola (Big Endian)";
    case 8:
    case 9: return "Text data";
    default: return "*.*";
  }
}

}  // namespace

const SourceChoice* FindSourceChoice(int control) {
  for (const auto& choice : kSources) {
    if (choice.control == control) return &choice;
  }
  return nullptr;
}

const TargetChoice* FindTargetChoice(int control) {
  for (const auto& choice : kTargets) {
    if (choice.control == control) return &choice;
  }
  return nullptr;
}

std::string OpenFilterFor(int sourceFormat, const std::string& extension) {
  const std::string ext = extension.empty() ? std::string("*") : extension;
  // Format 1 with "wav" gives "Wave (*.wav) | *.wav||"; format 3 with an empty extension gives
  // "Vortem (*.*) | *.*||".
  return std::string(FilterName(sourceFormat)) + " (*." + ext + ") | *." + ext + "||";
}

std::string FilesToProcessText(int count) { return std::to_string(count) + " Files to process"; }

std::string FilesProcessedText(int converted, bool cancelled) {
  std::string text = std::to_string(converted) + " files processed";
  if (cancelled) text += " | Process canceled";
  return text;
}

}  // namespace chunkel
