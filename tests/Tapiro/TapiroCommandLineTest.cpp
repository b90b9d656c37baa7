// The recorder's command line as analysis programs write it, and the channels it configures.
#include <gtest/gtest.h>

#include "CTapiroCommandLineInfo.h"
#include "CTapiroDoc.h"
#include "Trace.h"

namespace {

// Goes through the parser itself, not setters, so the order of the arguments counts in each test
// as it does on a real command line.
CTapiroCommandLineInfo Parse(const std::vector<std::string>& arguments) {
  CTapiroCommandLineInfo info;
  info.Parse(arguments);
  return info;
}

std::vector<FOURCC> Channels(const CTapiroCommandLineInfo& info) {
  std::vector<FOURCC> codes;
  for (int i = 0; i < info.GetChannelCount(); ++i) codes.push_back(info.GetChannel(i));
  return codes;
}

// One command line and all it must leave behind. The mode is 0 without a real-time switch, 1 after
// /rtv and 2 after /rtb, and the client is the number following that switch. A later pair replaces
// both values: "/rtv 5 /rtb 6" ends as mode 2 with client 6.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<FOURCC> channels;
  int mode;
  HWND client;
  bool minimize;
  bool firstGeneration;
  bool noChannels;
};

// Codes are brought to four characters, so "f0" becomes "f0" with two spaces and "waveform"
// becomes "wave". A number sets the first generation only when it leads: "100000 wave" does, "wave
// 22050" does not, and neither number turns into a channel.
TEST(TapiroCommandLine, ParametersAndSwitchesInOrder) {
  const ParseCase cases[] = {
      {"channels and minimize", {"wave", "f0", "int", "/minimize"}, {FourCC("wave"), FourCC("f0  "), FourCC("int ")}, 0, 0, true, false, false},
      {"blocks with a client", {"wave", "/rtb", "1234"}, {FourCC("wave")}, 2, 1234, false, false, false},
      {"the later mode wins", {"/rtv", "5", "/rtb", "6"}, {}, 2, 6, false, false, true},
      {"values after blocks", {"wave", "-RTB", "7", "/rtv", "8"}, {FourCC("wave")}, 1, 8, false, false, false},
      {"switches in any case", {"wave", "-RTB", "99"}, {FourCC("wave")}, 2, 99, false, false, false},
      {"aerodynamic ignored", {"oaf"}, {}, 0, 0, false, false, true},
      {"a leading rate", {"100000", "wave", "glo"}, {FourCC("wave"), FourCC("glo ")}, 0, 0, false, true, false},
      {"a number after a channel", {"wave", "22050"}, {FourCC("wave")}, 0, 0, false, false, false},
      {"a path is no switch", {"/home/x", "wave"}, {FourCC("wave")}, 0, 0, false, false, false},
      {"long parameters", {"waveform", "int"}, {FourCC("wave"), FourCC("int ")}, 0, 0, false, false, false},
      {"unknown switch", {"/rawaero", "wav2"}, {FourCC("wav2")}, 0, 0, false, false, false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CTapiroCommandLineInfo info = Parse(c.arguments);
    EXPECT_EQ(Channels(info), c.channels);
    EXPECT_EQ(info.GetRealtimeMode(), c.mode);
    EXPECT_EQ(info.GetClientWindow(), c.client);
    EXPECT_EQ(info.GetMinimize() != FALSE, c.minimize);
    EXPECT_EQ(info.GetFirstGeneration() != FALSE, c.firstGeneration);
    EXPECT_EQ(info.GetNoChannels() != FALSE, c.noChannels);
    // Neither a plain parameter nor a path such as /home/x may turn the start into opening a file.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
  }
}

// The list holds ten codes, at indices 0 to 9. With ten times "wave" already in it, "int" is
// traced and dropped, and asking for index 10 gives 0.
TEST(TapiroCommandLine, AnIgnoredCodeIsTracedAndEleventhCodeDropped) {
  torvi::TraceCapture trace;
  const CTapiroCommandLineInfo aero = Parse({"oaf"});
  EXPECT_TRUE(trace.Contains("Aerodynamic not supported...\n"));
  EXPECT_TRUE(aero.GetNoChannels());

  trace.Clear();
  std::vector<std::string> eleven(10, "wave");
  eleven.push_back("int");
  const CTapiroCommandLineInfo full = Parse(eleven);
  EXPECT_EQ(full.GetChannelCount(), 10);
  EXPECT_EQ(full.GetChannel(9), FourCC("wave"));
  EXPECT_EQ(full.GetChannel(10), 0u);
  EXPECT_TRUE(trace.Contains("int ignored"));
}

TEST(TapiroCommandLine, FlagSwitches) {
  const CTapiroCommandLineInfo info = Parse({"wave", "glo", "/amdf", "/f0egg", "/revegg"});
  EXPECT_TRUE(info.GetAmdf());
  EXPECT_TRUE(info.GetF0Egg());
  EXPECT_TRUE(info.GetRevEgg());
  EXPECT_FALSE(info.GetMinimize());
}

// A switch is 0 for off, 1 for requested and 2 for an F0 computed only because the calibration
// needs it, as "wave int" gives on channel 1.
struct ConfigCase {
  const char* name;
  std::vector<std::string> arguments;
  int channels;
  int f0Ch1, intCh1, f0Ch2, intCh2;
  bool egg;
  bool invert;
};

// With "wave int glo /f0egg" the requested F0 moves to channel 2, which reads 1, while channel 1
// keeps its 2 for the calibration.
TEST(TapiroChannelConfiguration, CodesGiveSwitchesChannelsAndEgg) {
  const ConfigCase cases[] = {
      {"speech and intensity: F0 for the calibration only", {"wave", "int"}, 1, 2, 1, 0, 0, false, false},
      {"two speech channels share the switches", {"wave", "wav2", "f0"}, 2, 1, 0, 1, 0, false, false},
      {"speech and EGG, F0 of the EGG", {"wave", "int", "glo", "/f0egg"}, 2, 2, 1, 1, 0, true, false},
      {"the EGG alone", {"glo"}, 1, 0, 0, 0, 0, true, false},
      {"inverted EGG", {"wave", "glo", "/revegg"}, 2, 0, 0, 0, 0, true, true},
      {"speech named after the second channel keeps both", {"wav2", "wave"}, 2, 0, 0, 0, 0, false, false},
      {"a second EGG stays at two", {"wave", "glo", "glo"}, 2, 0, 0, 0, 0, true, false},
      {"speech, F0 and intensity", {"wave", "f0", "int"}, 1, 1, 1, 0, 0, false, false},
      {"nothing", {"oaf"}, 0, 0, 0, 0, 0, false, false},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTapiroDoc doc(Parse(c.arguments));
    // Holds for the row without channels too: an ignored code gives an empty configuration, not a
    // failed document.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetChannelCount(), c.channels);
    EXPECT_EQ(doc.GetF0Switch(1), c.f0Ch1);
    EXPECT_EQ(doc.GetIntensitySwitch(1), c.intCh1);
    EXPECT_EQ(doc.GetF0Switch(2), c.f0Ch2);
    EXPECT_EQ(doc.GetIntensitySwitch(2), c.intCh2);
    EXPECT_EQ(doc.HasEgg() != FALSE, c.egg);
    EXPECT_EQ(doc.GetInvert() != FALSE, c.invert);
  }
}

}  // namespace
