// The board recorder's command line: switches in any case with either lead character, the client
// window after a real-time switch, the first-generation number, the channel codes of both lists
// with their limits, and parameters that are no switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCapturoCommandLineInfo.h"

namespace {

// The defaults are what parsing an empty command line must give, so a case lists only the fields
// up to the last one that differs. The cases fill it by position: changing the order of the fields
// changes the meaning of every row.
struct Expected {
  int mode = 0;
  HWND client = 0;
  int standAlone = 1;
  int firstGeneration = 0;
  std::vector<std::string> acoustic;
  std::vector<std::string> aerodynamic;
  int minimize = 0, amdf = 0, f0Egg = 0, revEgg = 0, rawAero = 0;
};

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  Expected expected;
};

// Unpacks the codes of one list, lowest byte first, which is the order of the letters. Shorter
// names come back padded with blanks to four characters, as "f0  ".
std::vector<std::string> Codes(const CCapturoCommandLineInfo& info, bool acoustic) {
  std::vector<std::string> codes;
  const int count = acoustic ? info.GetAcousticCount() : info.GetAerodynamicCount();
  for (int i = 0; i < count; ++i) {
    const FOURCC code = acoustic ? info.GetAcousticCode(i) : info.GetAerodynamicCode(i);
    codes.push_back(std::string{static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                                static_cast<char>((code >> 16) & 0xFF), static_cast<char>(code >> 24)});
  }
  return codes;
}

TEST(CapturoCommandLine, ReadsSwitchesWindowNumbersAndCodes) {
  // One more than each list takes: the tenth acoustic code, myo2, and the sixth aerodynamic one
  // are dropped. The second oaf shows that a repeated code is kept and uses up a place.
  const std::vector<std::string> tenAcoustic = {"wave", "int", "f0", "glo", "wav2", "wav3", "aux", "myo", "myo1", "myo2"};
  const std::vector<std::string> sixAero = {"oaf", "naf", "sgp", "iop", "oaf", "naf"};
  // Stand-alone falls to 0 with the first accepted code, not with a real-time switch: /rtv /rtb 99
  // alone keeps it at 1, while its modes add up as 1 | 2 = 3. The number 100000 counts only ahead
  // of the codes. Four characters decide, so waveform is wave, but oafx is not "oaf ".
  const Case cases[] = {
      {"real-time values", {"/rtv", "1234", "wave", "f0", "int"}, {1, 1234, 0, 0, {"wave", "f0  ", "int "}, {}}},
      {"first generation", {"100000", "wave", "oaf"}, {0, 0, 0, 1, {"wave"}, {"oaf "}}},
      {"number after a code", {"wave", "100000"}, {0, 0, 0, 0, {"wave"}, {}}},
      {"capitals and hyphen", {"-RTB", "7", "glo"}, {2, 7, 0, 0, {"glo "}, {}}},
      {"both modes are bits", {"/rtv", "/rtb", "99"}, {3, 99, 1, 0, {}, {}}},
      {"no code", {}, {}},
      {"minimised stand-alone", {"/minimize"}, {0, 0, 1, 0, {}, {}, 1}},
      {"f0egg adds the F0 code", {"/f0egg"}, {0, 0, 0, 0, {"f0  "}, {}, 0, 0, 1}},
      {"options", {"/AMDF", "-revegg", "/rawaero", "sgp"}, {0, 0, 0, 0, {}, {"sgp "}, 0, 1, 0, 1, 1}},
      {"nine acoustic codes at most", tenAcoustic,
       {0, 0, 0, 0, {"wave", "int ", "f0  ", "glo ", "wav2", "wav3", "aux ", "myo ", "myo1"}, {}}},
      {"five aerodynamic codes at most", sixAero, {0, 0, 0, 0, {}, {"oaf ", "naf ", "sgp ", "iop ", "oaf "}}},
      {"a parameter is read by four characters", {"waveform-of-a-very-long-parameter", "myo1-and-more", "oafx"},
       {0, 0, 0, 0, {"wave", "myo1"}, {}}},
      {"a path is no switch", {"/home/x", "/rtv", "/home/x"}, {1, 0, 1, 0, {}, {}}},
      {"a window beyond 32 bits names none", {"/rtb", "99999999999999999999999", "wave"}, {2, 0, 0, 0, {"wave"}, {}}},
      {"unknown codes are ignored", {"paus", "ext1", "x"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so codes and switches of one row cannot carry over to the next.
    CCapturoCommandLineInfo info;
    info.Parse(c.arguments);
    const Expected& e = c.expected;
    EXPECT_EQ(info.GetRealtimeMode(), e.mode);
    EXPECT_EQ(info.GetClientWindow(), e.client);
    EXPECT_EQ(info.GetStandAlone(), e.standAlone);
    EXPECT_EQ(info.GetFirstGeneration(), e.firstGeneration);
    EXPECT_EQ(Codes(info, true), e.acoustic);
    EXPECT_EQ(Codes(info, false), e.aerodynamic);
    EXPECT_EQ(info.GetMinimize(), e.minimize);
    EXPECT_EQ(info.GetAmdf(), e.amdf);
    EXPECT_EQ(info.GetF0Egg(), e.f0Egg);
    EXPECT_EQ(info.GetRevEgg(), e.revEgg);
    EXPECT_EQ(info.GetRawAero(), e.rawAero);
    // Holds for every row, so a parameter such as /home/x is not taken for a document to open.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
  }
}

}  // namespace
