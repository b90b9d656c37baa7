/*
 * Checks the recorder's command line in both directions, as text only and without starting a
 * process. Build writes the quoted program path, an optional rate, the channel codes or the
 * program's own arguments, and at the end the real-time switch with the window number.
 * RequestedChannels takes such a line apart again and returns the channel codes. CodeText and
 * CodeFromText convert a single code between its padded four-character form and the text on the
 * line.
 */
#include <gtest/gtest.h>

#include "RecorderCommandLine.h"

namespace {

// Channels marked 1 and 0 are both written to the line; the one marked -1 is left out.
const std::vector<RecorderChannel> kProsody = {{FourCC("wave"), 1}, {FourCC("f0  "), 0}, {FourCC("paus"), -1}};
const std::vector<RecorderChannel> kVoiceProfile = {
    {FourCC("wave"), 1}, {FourCC("int "), 0}, {FourCC("f0  "), 0}, {FourCC("wf0 "), 0}, {FourCC("oaf "), 0}};

TEST(RecorderCommandLine, TheLinesThePrograms) {
  struct Case {
    const char* what;
    RecorderCommandLine line;
    const char* expected;
  };
  auto make = [](std::vector<RecorderChannel> channels) {
    RecorderCommandLine line;
    line.recorderPath = "/opt/torvi/Tapiro";
    line.channels = std::move(channels);
    return line;
  };
  RecorderCommandLine declared = make(kProsody);
  RecorderCommandLine profile = make(kVoiceProfile);
  RecorderCommandLine acoustic = make(kVoiceProfile);
  acoustic.acousticOnly = true;
  RecorderCommandLine firstGeneration = make(kProsody);
  firstGeneration.firstGeneration = true;
  RecorderCommandLine values = make(kProsody);
  values.mode = RecorderCommandLine::kRealtimeValues;
  values.window = 123456;
  RecorderCommandLine blocks = make({{FourCC("wave"), 1}, {FourCC("naf "), 1}});
  blocks.mode = 7;  // anything but 0 and 1 means blocks
  blocks.window = 42;
  // The program's own arguments replace the channel list, so kProsody leaves no trace in the
  // result, but the real-time switch is still added after them.
  RecorderCommandLine own = make(kProsody);
  own.hasArguments = true;
  own.arguments = "wave int f0 /minimize";
  own.mode = RecorderCommandLine::kRealtimeValues;
  own.window = 9;
  // Each channel code is followed by a space and the switch brings its own in front, hence the two
  // spaces before /rtv and /rtb; the program's own arguments end without one.
  const Case cases[] = {
      {"declared channels, derived one left out", declared, "\"/opt/torvi/Tapiro\" wave f0 "},
      {"voice profile", profile, "\"/opt/torvi/Tapiro\" wave int f0 wf0 oaf "},
      {"acoustic-only workstation", acoustic, "\"/opt/torvi/Tapiro\" wave int f0 wf0 "},
      {"first-generation rate", firstGeneration, "\"/opt/torvi/Tapiro\" 100000 wave f0 "},
      {"real-time values", values, "\"/opt/torvi/Tapiro\" wave f0  /rtv 123456"},
      {"real-time blocks", blocks, "\"/opt/torvi/Tapiro\" wave naf  /rtb 42"},
      {"program's own arguments", own, "\"/opt/torvi/Tapiro\" wave int f0 /minimize /rtv 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.line.Build(), c.expected);
  }
}

TEST(RecorderCommandLine, AQuoteInThePathIsRefused) {
  RecorderCommandLine line;
  line.channels = kProsody;
  EXPECT_EQ(line.Build(), "");
  // The quote would close the quoted path early, and the rest would be read as arguments, here a
  // real-time switch.
  line.recorderPath = "/opt/x\" /rtb 1 \"y";
  EXPECT_EQ(line.Build(), "");
}

TEST(RecorderCommandLine, TheRequestedChannelsReadBack) {
  const auto codes = [](const std::string& text) { return RecorderCommandLine::RequestedChannels(text); };
  // Numbers and switches are passed over wherever they stand, and reading goes on behind them: in
  // the next line oaf is still found after /rtb 5.
  EXPECT_EQ(codes("\"/a b/Tapiro\" 100000 wave f0  /rtv 123"), (std::vector<FOURCC>{FourCC("wave"), FourCC("f0  ")}));
  EXPECT_EQ(codes("\"/a/Capturo\" wave int f0 /minimize /rtb 5 oaf"),
            (std::vector<FOURCC>{FourCC("wave"), FourCC("int "), FourCC("f0  "), FourCC("oaf ")}));
  // The EGG-derived F0 comes back as a channel of its own, once.
  EXPECT_EQ(codes("\"/a/Capturo\" wave glo /f0egg"),
            (std::vector<FOURCC>{FourCC("wave"), FourCC("glo "), FourCC("f0  ")}));
  EXPECT_EQ(codes("\"/a/Capturo\" wave f0 /f0egg"), (std::vector<FOURCC>{FourCC("wave"), FourCC("f0  ")}));
  EXPECT_EQ(RecorderCommandLine::CodeText(FourCC("f0  ")), "f0");
  EXPECT_EQ(RecorderCommandLine::CodeText(FourCC("int ")), "int");
  EXPECT_EQ(RecorderCommandLine::CodeText(FourCC("wav2")), "wav2");
  EXPECT_EQ(RecorderCommandLine::CodeFromText("f0"), FourCC("f0  "));
  // A code has at most four characters; a longer text gives 0 and is not cut.
  EXPECT_EQ(RecorderCommandLine::CodeFromText("toolong"), 0u);
}

}  // namespace
