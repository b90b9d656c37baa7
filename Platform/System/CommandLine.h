// Command lines as the programs write them: one Windows-style text, split into arguments by the
// Windows quoting rules, and read in the class library's way: each argument handed over in turn
// as a switch or as a parameter, the last one marked.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torvi::sys {

// Splits by the rules of the Windows C runtime. The first argument is the program name: quotes
// group it and backslashes are plain characters. In the others, blanks and tabs separate
// outside quotes; 2n backslashes before a quote give n backslashes and the quote opens or
// closes a quoted part, 2n+1 give n backslashes and a literal quote; "" inside a quoted part is
// a literal quote; backslashes elsewhere are plain. "" alone is an empty argument.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The inverse for one argument (not the program name): the text in double quotes, with its
// quotes and the backslashes before them (and before the closing quote) escaped, so that
// SplitCommandLine gives it back whole, blanks and quotes included.
std::string QuoteArgument(const std::string& argument);

// Hands each argument (the program name excluded) to parseParam. A switch is "/" or "-"
// followed by one of the program's switch words, compared without regard to case; it is handed
// over as the word the program gave, without its lead character. Everything else is a
// parameter, so an absolute path such as "/home/x.kta" is never a switch.
using ParamHandler = std::function<void(const std::string& text, bool isSwitch, bool isLast)>;
void ParseCommandLine(const std::vector<std::string>& arguments, const std::vector<std::string>& switchWords,
                      const ParamHandler& parseParam);

}  // namespace torvi::sys
