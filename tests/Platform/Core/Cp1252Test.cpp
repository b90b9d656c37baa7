/*
 * Checks the conversion between code page 1252 and UTF-8 in both directions, then case mapping and
 * comparison without regard to case on the single bytes themselves.
 */
#include "Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, RoundTripsThroughUtf8) {
  const std::string stored = "Ren\xE9 \x80 \x89 \xBD \x9C";  // "René € ‰ ½ œ"
  const std::string utf8 = torvi::Cp1252ToUtf8(stored);
  EXPECT_EQ(utf8, "Ren\xC3\xA9 \xE2\x82\xAC \xE2\x80\xB0 \xC2\xBD \xC5\x93");
  EXPECT_EQ(torvi::Utf8ToCp1252(utf8), stored);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The three bytes of one character give a single question mark.
  EXPECT_EQ(torvi::Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // a CJK character
  EXPECT_EQ(torvi::Utf8ToCp1252("a\xE9"), "a\xE9");     // stray Latin-1 byte kept
}

TEST(Cp1252, UpperAndLowerCase) {
  // The distance between the cases varies (0x20 for E9, 0x10 for 9C, 0x60 for FF), so one fixed
  // offset would fail here.
  struct Case { char lower, upper; } cases[] = {
      {'a', 'A'}, {'\xE9', '\xC9'}, {'\x9C', '\x8C'}, {'\xFF', '\x9F'}, {'\x9A', '\x8A'}, {'1', '1'}};
  for (const auto& c : cases) {
    EXPECT_EQ(torvi::Cp1252ToUpper(c.lower), c.upper);
    EXPECT_EQ(torvi::Cp1252ToLower(c.upper), c.lower);
  }
  EXPECT_EQ(torvi::Cp1252ToUpper('\xF7'), '\xF7');  // the division sign has no case
  EXPECT_EQ(torvi::Cp1252Upper("j\xC9t\xE9"), "J\xC9T\xC9");
  EXPECT_EQ(torvi::Cp1252CompareNoCase("Prosody.EXE", "prosody.exe"), 0);
  EXPECT_LT(torvi::Cp1252CompareNoCase("abc", "abd"), 0);
}

}  // namespace
