// A channel's vertical scale as the program profile keeps it, and a distribution axis; both are
// filled by the engine and edited by the settings pages.
#pragma once

#include <string>

struct ChannelScale {
  float defaultMin = 0, defaultMax = 0;  // the graph's default range (not set for a stored scale)
  float min = 0, max = 0;                // -FLT_MAX and FLT_MAX: automatic
  float physicalMin = 0, physicalMax = 0;
  char unit[16] = {};
  char name[32] = {};
};

struct DistribSettings {
  int width = 0;  // class width, percent of the mean
  int step = 0;   // 0: a plot without classes
  char unit[16] = {};
  char name[32] = {};
};

// Scale values as the profile stores them ("%f"), written and read in the C locale whatever the
// user's: a leading number is read as the C library reads it, 0 when there is none.
std::string FormatScaleValue(float value, int decimals = 6);
float ParseScaleValue(const std::string& text);

// A channel's stored scale in the program profile: "<name> MaxScale" and "<name> MinScale",
// each "Auto" for an automatic end or the value as "%f".
std::string ScaleKey(const char* name, bool maximum);
constexpr const char* kAutoScaleText = "Auto";
// A stored end: `automatic` for "Auto", else the text's value.
float ParseScaleEnd(const std::string& text, float automatic);
std::string FormatScaleEnd(float value, bool automatic);
