/*
 * Sorts a recorder's arguments into known switches, numbers and short codes, and picks out the
 * first that is none of these. ForeignRecorderArgument only classifies;
 * ReportForeignRecorderArgument prints the refusal, with a usage line built from the same switch
 * words.
 */
#include "LibRecorderArguments.h"

#include <cctype>
#include <cstdio>

#include "CommandLine.h"

namespace {

constexpr std::size_t kLongestCode = 4;

bool IsNumber(const std::string& text) {
  // Without this test the loop would accept an empty text as a number.
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsCodeText(const std::string& text) {
  if (text.empty() || text.size() > kLongestCode) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string ForeignRecorderArgument(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& switchWords) {
  std::string foreign;
  torvi::sys::ParseCommandLine(arguments, switchWords, [&](const std::string& text, bool isSwitch, bool) {
    if (!foreign.empty() || isSwitch) return;
    // "44100" is too long for a code but passes as a number, "rtv" passes as a code, and "a.raw"
    // is foreign for its dot. An empty argument is returned as two quote characters, since an
    // empty result means that every argument was accepted.
    if (!IsNumber(text) && !IsCodeText(text)) foreign = text.empty() ? std::string("\"\"") : text;
  });
  return foreign;
}

void ReportForeignRecorderArgument(const std::string& program, const std::string& argument,
                                   const std::vector<std::string>& switchWords) {
  std::string switches;
  for (const std::string& word : switchWords) switches += " [/" + word + "]";
  std::fprintf(stderr,
               "%s: \"%s\" is not an argument %s takes.\n"
               "%s is the recorder the analysis programs start, with the channels they record:\n"
               "  %s [rate] channel...%s [window]\n",
               program.c_str(), argument.c_str(), program.c_str(), program.c_str(), program.c_str(), switches.c_str());
}
