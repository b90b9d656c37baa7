/*
 * Checks a converter between frequency units, both through its direct scale functions and through
 * a source and target unit chosen at construction. As the cases show, units 1 and 4 are Hz, 2 is
 * semitones above the lowest C (32.703 Hz), 3 is semitones times 25 and 5 is a logarithmic place
 * scale. Convert goes from source to target and ConvertBack reverses it, so the table tests run
 * both on one object. The third constructor argument selects letter or solfege note names.
 */
#include "DspUnitConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "Trace.h"

namespace {

TEST(cUnitConverter, ScaleFunctionsGiveTheKnownValues) {
  cUnitConverter c;
  EXPECT_NEAR(c.HzToSemitones(65.40639f), 12.0f, 1e-4f);
  EXPECT_NEAR(c.HzToSemitones(440.0f), 45.0f, 1e-3f);
  // The float nearest the lowest C lies a hair above it.
  EXPECT_NEAR(c.HzToSemitones(32.70319566256f), 0.0f, 1e-5f);
  // Frequencies below the lowest C give 0 rather than a negative semitone count, and so does a
  // negative frequency.
  EXPECT_EQ(c.HzToSemitones(20.0f), 0.0f);
  EXPECT_EQ(c.HzToSemitones(-5.0f), 0.0f);
  EXPECT_NEAR(c.SemitonesToHz(12.0f), 65.40639f, 1e-3f);
  EXPECT_NEAR(c.SemitonesToHz(0.0f), 32.703196f, 1e-4f);
  EXPECT_NEAR(c.HzToScaledSemitones(65.40639f), 300.0f, 2e-3f);
  EXPECT_NEAR(c.ScaledSemitonesToHz(300.0f), 65.40639f, 1e-3f);
  // At 165.4 Hz the logarithm's argument is 2, which gives 16.7 x 0.30103 = 5.027.
  EXPECT_NEAR(c.HzToPlace(165.4f), 16.7f * std::log10(2.0f), 1e-4f);
  EXPECT_NEAR(c.HzToPlace(165.4f), 5.027f, 1e-3f);
  EXPECT_NEAR(c.PlaceToHz(c.HzToPlace(165.4f)), 165.4f, 1e-3f);
  // A negative frequency gives the place of 1 Hz, whereas exactly 0 Hz gives place 0.
  EXPECT_EQ(c.HzToPlace(-3.0f), c.HzToPlace(1.0f));
  EXPECT_EQ(c.HzToPlace(0.0f), 0.0f);
}

struct ConvertCase {
  int source;
  int target;
  float value;
  float expected;
  float tolerance;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << "unit " << c.source << " to " << c.target << " of " << c.value;
}

class ConvertTable : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTable, ConvertsAndComesBack) {
  const ConvertCase& c = GetParam();
  cUnitConverter converter(c.source, c.target, 0);
  ASSERT_EQ(converter.IsNotValid(), 0);
  const float converted = converter.Convert(c.value);
  EXPECT_NEAR(converted, c.expected, c.tolerance);
  // The allowance grows with the value because float error is relative: for 130.8 it is about
  // 0.0014. The fixed 1e-4 keeps it from vanishing for small values.
  EXPECT_NEAR(converter.ConvertBack(converted), c.value, std::fabs(c.value) * 1e-5f + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertTable,
    ::testing::Values(ConvertCase{2, 1, 24.0f, 130.81278f, 1e-3f},
                      ConvertCase{1, 2, 130.81278f, 24.0f, 1e-4f},
                      ConvertCase{1, 3, 65.40639f, 300.0f, 2e-3f},
                      ConvertCase{3, 2, 600.0f, 24.0f, 1e-4f},
                      ConvertCase{1, 5, 165.4f, 5.0272f, 1e-3f},
                      ConvertCase{5, 2, 5.0272f, 12.0f * std::log2(165.4f / 32.703196f), 2e-3f},
                      ConvertCase{1, 1, 123.5f, 123.5f, 0.0f},
                      ConvertCase{1, 4, 123.5f, 123.5f, 0.0f},
                      ConvertCase{4, 2, 261.62556f, 36.0f, 1e-3f}));

TEST(cUnitConverter, ConvertBackOfHzGivesSemitones) {
  cUnitConverter converter(2, 1, 0);
  // With source 2 and target 1, going back takes Hz to semitones: 130.81 Hz is two octaves above
  // the lowest C, hence 24.
  EXPECT_NEAR(converter.ConvertBack(130.81f), 24.0f, 1e-3f);
}

TEST(cUnitConverter, UnitsOutsideOneToFiveAreInvalid) {
  // The capture has to exist before the constructors run, because they write the message during
  // construction.
  torvi::TraceCapture traces;
  // 65536 + 6 keeps only its low 16 bits, which are 6, so it stays invalid after the narrowing.
  for (auto [source, target] : {std::pair{6, 1}, std::pair{0, 2}, std::pair{1, 6},
                                std::pair{2, 0}, std::pair{-1, 1}, std::pair{65536 + 6, 1}}) {
    cUnitConverter converter(source, target, 0);
    EXPECT_EQ(converter.IsNotValid(), 1) << source << " " << target;
  }
  EXPECT_TRUE(traces.Contains("cUnitConverter : bad parameters"));
  // Units are 16-bit values: 65537 is unit 1.
  EXPECT_EQ(cUnitConverter(65537, 5, 0).IsNotValid(), 0);
  EXPECT_EQ(cUnitConverter().IsNotValid(), 0);
}

struct NoteCase {
  float hz;
  const char* letter;
  const char* solfege;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.hz << " Hz"; }

class NoteTable : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteTable, NamesTheNearestNote) {
  const NoteCase& c = GetParam();
  cUnitConverter letters(1, 2, 0);
  cUnitConverter solfege(1, 2, 1);
  EXPECT_EQ(std::string(letters.GetNoteName(c.hz)), c.letter) << c.hz;
  EXPECT_EQ(std::string(solfege.GetNoteName(c.hz)), c.solfege) << c.hz;
}

// The semitone count is rounded to the nearest note and its whole twelves give the octave: 63.6 Hz
// is 11.5 semitones and becomes C1, 440 Hz is 45 = 3 x 12 + 9 and becomes A3. Count 0 gives a dot,
// so 33.6 Hz (0.47) has no name. The literal after \xE9 is split because a following 0 would be
// read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteTable,
    ::testing::Values(NoteCase{32.70319566256f, ".", "."}, NoteCase{33.6f, ".", "."},
                      NoteCase{20.0f, ".", "."}, NoteCase{34.65f, "C#0", "Do#0"},
                      NoteCase{36.71f, "D0", "R\xE9" "0"}, NoteCase{38.89f, "D#0", "R\xE9#0"},
                      NoteCase{63.6f, "C1", "Do1"}, NoteCase{65.4f, "C1", "Do1"},
                      NoteCase{116.54f, "A#1", "Sib1"}, NoteCase{123.47f, "B1", "Si1"},
                      NoteCase{196.0f, "G2", "Sol2"}, NoteCase{207.65f, "G#2", "Sol#2"},
                      NoteCase{440.0f, "A3", "La3"}, NoteCase{450.0f, "A3", "La3"},
                      NoteCase{4186.0f, "C7", "Do7"}));

TEST(cUnitConverter, SolfegeNamesAreStoredInTheWindowsCodePage) {
  cUnitConverter solfege(1, 2, 1);
  const std::string name = solfege.GetNoteName(36.71f);
  ASSERT_EQ(name.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(name[0]), 0x52);
  EXPECT_EQ(static_cast<unsigned char>(name[1]), 0xE9);
  EXPECT_EQ(name[2], '0');
}

TEST(cUnitConverter, NonFiniteAndHugeFrequenciesAreADot) {
  cUnitConverter c(1, 2, 1);
  for (float hz : {std::numeric_limits<float>::quiet_NaN(),
                   std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(std::string(c.GetNoteName(hz)), ".") << hz;
  }
  // The largest float is still a note; its text fits the converter's buffer.
  const std::string largest = c.GetNoteName(std::numeric_limits<float>::max());
  // The largest float lies about 123 octaves above the lowest C, so the octave number takes three
  // digits.
  EXPECT_LT(largest.size(), 8u);
  EXPECT_NE(largest, ".");
}

}  // namespace
