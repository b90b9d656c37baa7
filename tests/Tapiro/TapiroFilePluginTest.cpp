// The real ALSA code without a sound card: tapiro-sample's speech and EGG captured through ALSA's
// file plugin in block mode, and the analysis engine's reader of the record map receiving them.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CTapiroDoc.h"
#include "IpcTestSupport.h"
#include "MciWaveIn.h"
#include "RecorderClient.h"
#include "TapiroTestSupport.h"
#include "TestHome.h"
#include "WindowEndpoint.h"

namespace {


TEST(TapiroFilePlugin, TheEnginesReaderGetsTheInputsFramesInOrder) {
  const std::string folder = torvi::test::Home() + "/sample";
  QProcess sample;
  const char* bin = std::getenv("TORVI_BIN");
  ASSERT_NE(bin, nullptr);
  sample.start(QString::fromStdString(std::string(bin) + "/tapiro-sample"), {QString::fromStdString(folder)});
  ASSERT_TRUE(sample.waitForFinished(60000));
  ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();
  const std::string printed = sample.readAllStandardOutput().toStdString();
  const std::size_t f0 = printed.find("F0 ");
  ASSERT_NE(f0, std::string::npos) << printed;
  EXPECT_NEAR(std::atof(printed.c_str() + f0 + 3), 220.0, 220.0 * 0.02) << printed;
  const std::vector<std::int16_t> input = torvi::test::ReadRaw(folder + "/tapiro-input.raw");
  ASSERT_GT(input.size(), 44100u);
  // ALSA reads its configuration once per process: this is the only test here that opens ALSA.
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  ::setenv("TORVI_AUDIO_INPUT", "tapiro_sample", 1);

  torvi::test::EnsureApplication();
  // The analysis program's side: a client that counts as running a recorder (the recorder here
  // is the document in this process; the program started only has to exist).
  RecorderClient reader;
  std::vector<std::int16_t> speech, egg;
  std::vector<std::size_t> starts;
  std::uint32_t lastStamp = 0;
  auto client = torvi::sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (reader.Classify(msg) != RecorderClient::Event::Block || reader.ReadRecordMap() != 1) return;
    if (reader.GetMapTimeStamp() == lastStamp) return;  // the same content announced twice
    lastStamp = reader.GetMapTimeStamp();
    int n1 = 0, n2 = 0;
    const short* a = reader.GetRealtimeBuffer(FourCC("wave"), &n1);
    const short* b = reader.GetRealtimeBuffer(FourCC("wav2"), &n2);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(n1, n2);
    starts.push_back(speech.size());
    speech.insert(speech.end(), a, a + n1);
    egg.insert(egg.end(), b, b + n2);
  });
  RecorderCommandLine line;
  line.recorderPath = "/bin/true";
  line.channels = {{FourCC("wave"), 1}, {FourCC("glo "), 1}};
  line.mode = RecorderCommandLine::kRealtimeBlocks;
  line.window = client->Handle();
  ASSERT_EQ(reader.Launch(line, nullptr), RecorderClient::LaunchResult::Started);

  CTapiroCommandLineInfo info;
  info.Parse({"wave", "glo", "/rtb", std::to_string(client->Handle())});
  CTapiroDoc doc(info);
  ASSERT_TRUE(doc.OnNewDocument());
  auto input_window = torvi::sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == kWaveInDataMessage) doc.OnInputData();
  });
  ASSERT_EQ(doc.StartAcquisition(input_window->Handle()), 0);
  // Within the first second, before the offset estimation centres the samples.
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return speech.size() >= 10u * 1500; }));
  doc.GetWaveIn()->Stop();

  // Every block continues the input where one before it ended (whole batches may be replaced
  // by a newer one before the reader comes to them, never reordered or altered).
  std::size_t position = 0;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t begin = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : speech.size();
    bool found = false;
    for (std::size_t skip = 0; skip <= 50 && !found; ++skip) {
      const std::size_t at = position + skip * 1500;
      if ((at + end - begin) * 2 > input.size()) break;
      bool same = true;
      for (std::size_t i = begin; i < end && same; ++i) same = speech[i] == input[2 * (at + i - begin)] && egg[i] == input[2 * (at + i - begin) + 1];
      if (same) {
        found = true;
        position = at + end - begin;
      }
    }
    ASSERT_TRUE(found) << "block " << k << " is not the input's next frames";
  }
  EXPECT_GE(position, 10u * 1500);
}

}  // namespace
