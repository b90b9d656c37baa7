#include "RegistrySettings.h"

#include <gtest/gtest.h>

namespace sys = torvi::sys;

namespace {

// Floats are stored as "%f" texts and read back as atof reads them, in the C locale whatever
// the program's: a settings value must mean the same number on every machine.
TEST(RegistrySettings, FloatsAreCLocaleTexts) {
  struct {
    float value;
    const char* text;
  } written[] = {{500.25f, "500.250000"}, {-0.5f, "-0.500000"}, {0.0f, "0.000000"}, {1e-7f, "0.000000"}};
  for (const auto& c : written) EXPECT_EQ(sys::RegistrySettings::FormatFloat(c.value), c.text) << c.text;
  struct {
    const char* text;
    double value;
  } read[] = {{"500.250000", 500.25}, {"  12.5 Hz", 12.5}, {"+3", 3.0}, {"-1e2", -100.0},
              {"", 0.0},              {"abc", 0.0},        {"12,5", 12.0}};
  for (const auto& c : read) EXPECT_DOUBLE_EQ(sys::RegistrySettings::ParseFloat(c.text), c.value) << c.text;
}

}  // namespace
