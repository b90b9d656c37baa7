// Windows command lines: the quoting rules, and switches among parameters and paths.
#include <gtest/gtest.h>

#include "CommandLine.h"

using namespace torvi::sys;

// Backslashes count only before a quote: each pair gives one, and an odd one left over makes the
// quote literal, so three and a quote give \" inside the argument. The program name is read
// differently: in "C:\odd\"name the backslash stays and the quote closes.
TEST(CommandLine, SplitsByTheWindowsQuotingRules) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {R"("C:\Program Files\Capturo.exe" wave f0   /rtv 123)",
       {R"(C:\Program Files\Capturo.exe)", "wave", "f0", "/rtv", "123"}},
      {R"(Roamix.exe "/home/u/Records/a b.kta")", {"Roamix.exe", "/home/u/Records/a b.kta"}},
      {R"(Roamix.exe /p "/home/u/x.kta")", {"Roamix.exe", "/p", "/home/u/x.kta"}},
      {"p \t a\tb  ", {"p", "a", "b"}},
      {R"(p a\\b c\)", {"p", R"(a\\b)", R"(c\)"}},
      {R"(p a\"b)", {"p", R"(a"b)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p ab"c d"ef)", {"p", "abc def"}},
      {R"(p "unclosed rest)", {"p", "unclosed rest"}},
      {R"("C:\odd\"name x)", {R"(C:\odd\name)", "x"}},
      {R"(p $(rm -rf x);|&>y)", {"p", "$(rm", "-rf", "x);|&>y"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

// A word is a switch only with "/" or "-" before it and a match in the list, whatever its case; it
// is then reported without the prefix. Anything else keeps its full text, which lets "/home/x.kta"
// through as a path.
TEST(CommandLine, OnlyKnownWordsAreSwitchesSoPathsStayParameters) {
  struct Seen {
    std::string text;
    bool isSwitch;
    bool isLast;
    bool operator==(const Seen&) const = default;
  };
  // Records the callback's calls in order, so a comparison covers the sequence and the
  // last-argument flag as well as the texts.
  const auto parse = [](const std::vector<std::string>& arguments, const std::vector<std::string>& words) {
    std::vector<Seen> seen;
    ParseCommandLine(arguments, words, [&](const std::string& text, bool isSwitch, bool isLast) {
      seen.push_back({text, isSwitch, isLast});
    });
    return seen;
  };
  const std::vector<std::string> analysis = {"p"};
  EXPECT_EQ(parse({"/p", "/home/x.kta"}, analysis),
            (std::vector<Seen>{{"p", true, false}, {"/home/x.kta", false, true}}));
  EXPECT_EQ(parse({"-P", "/p/x.kta"}, analysis), (std::vector<Seen>{{"p", true, false}, {"/p/x.kta", false, true}}));
  // A bare prefix is no switch, and "/pp" is none either, since the whole word must match and not
  // just its start.
  EXPECT_EQ(parse({"/", "-", "/pp"}, analysis),
            (std::vector<Seen>{{"/", false, false}, {"-", false, false}, {"/pp", false, true}}));
  const std::vector<std::string> recorder = {"rtv", "rtb", "minimize", "amdf", "f0egg", "revegg", "rawaero"};
  EXPECT_EQ(parse({"wave", "f0", "/RTV", "123", "-amdf"}, recorder),
            (std::vector<Seen>{{"wave", false, false},
                               {"f0", false, false},
                               {"rtv", true, false},
                               {"123", false, false},
                               {"amdf", true, true}}));
  EXPECT_TRUE(parse({}, recorder).empty());
}

TEST(CommandLine, QuotedArgumentsSplitBackWhole) {
  const std::string texts[] = {
      "/home/u/Records/a b.kta",
      R"(/tmp/say "hi".kul)",
      R"(C:\Data\)",
      R"(C:\Data\\)",
      R"(a\"b)",
      R"(back\\"slash)",
      "",
      "tab\there",
      "$(rm -rf x);|&>y",
      "\xe9lodie \xc9",
  };
  for (const std::string& text : texts) {
    // The text stands both in the middle and at the end: if its last backslash escaped the closing
    // quote, the first copy would swallow " /p ". The program name goes first because that word
    // follows other quoting rules.
    const std::string line = "Timbrix.EXE " + QuoteArgument(text) + " /p " + QuoteArgument(text);
    const std::vector<std::string> expected = {"Timbrix.EXE", text, "/p", text};
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
  }
  EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
  // The final backslash is doubled so that the closing quote still closes.
  EXPECT_EQ(QuoteArgument(R"(x\)"), R"("x\\")");
}
