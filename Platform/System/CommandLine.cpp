/*
 * Splits a command-line text into arguments, quotes a single argument for such a text, and hands
 * arguments to a handler as switches or parameters. SplitCommandLine scans once, up to the
 * terminating null. ParseCommandLine expects arguments already split, with the program name taken
 * off.
 */
#include "CommandLine.h"

#include "Cp1252.h"

namespace torvi::sys {

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> arguments;
  const char* p = commandLine.c_str();
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (isBlank(*p)) ++p;
  if (*p == '\0') return arguments;

  std::string program;
  bool inQuote = false;
  for (; *p != '\0' && (inQuote || !isBlank(*p)); ++p) {
    if (*p == '"') {
      inQuote = !inQuote;
    } else {
      program += *p;
    }
  }
  arguments.push_back(program);

  for (;;) {
    while (isBlank(*p)) ++p;
    if (*p == '\0') break;
    std::string argument;
    inQuote = false;
    for (;;) {
      bool copy = true;
      std::size_t slashes = 0;
      while (*p == '\\') {
        ++p;
        ++slashes;
      }
      if (*p == '"') {
        if (slashes % 2 == 0) {
          // Steps onto the second quote of the pair, which the copy below then adds.
          if (inQuote && p[1] == '"') {
            ++p;
          } else {
            copy = false;
            inQuote = !inQuote;
          }
        }
        // Three backslashes and a quote give one backslash and a literal quote, since copy stays
        // true; two give one backslash, and the quote only toggles inQuote.
        slashes /= 2;
      }
      argument.append(slashes, '\\');
      // Tested after the backslashes are appended, so an argument that ends in them keeps them.
      if (*p == '\0' || (!inQuote && isBlank(*p))) break;
      if (copy) argument += *p;
      ++p;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string QuoteArgument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t slashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes right before a quote are doubled, and the quote itself escaped.
    if (c == '"') {
      quoted.append(slashes * 2 + 1, '\\');
    } else {
      quoted.append(slashes, '\\');
    }
    slashes = 0;
    quoted += c;
  }
  // Those before the closing quote too.
  quoted.append(slashes * 2, '\\');
  quoted += '"';
  return quoted;
}

void ParseCommandLine(const std::vector<std::string>& arguments, const std::vector<std::string>& switchWords,
                      const ParamHandler& parseParam) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool isLast = i + 1 == arguments.size();
    const std::string* word = nullptr;
    if (argument.size() > 1 && (argument[0] == '/' || argument[0] == '-')) {
      for (const auto& known : switchWords) {
        // There is no break, so the last matching word wins. A lone "-" or "/" does not get here
        // and stays a parameter.
        if (Cp1252CompareNoCase(argument.substr(1), known) == 0) word = &known;
      }
    }
    parseParam(word ? *word : argument, word != nullptr, isLast);
  }
}

}  // namespace torvi::sys
