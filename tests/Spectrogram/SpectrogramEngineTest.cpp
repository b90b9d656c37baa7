// The spectrogram engine in its application, driven offscreen on the virtual clock: the sonagram
// restarting a quarter of a second after the last change of the visible window (its thread run
// synchronously, or real where a run must be caught midway), the zone's pages computed only while
// shown, the document's keys, the zone and harmonic pages on generated voices, the clipboard
// texts, printing, and the Options.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <thread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CKalimoMFCApp.h"
#include "CMenu.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "CommandOutput.h"
#include "CommonStrings.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "DspSona.h"
#include "GraphArray.h"
#include "GraphCurveMeasure.h"
#include "GraphSignal.h"
#include "GraphSonaMeasure.h"
#include "GraphZone.h"
#include "KalimoEngineSpectrogram.h"
#include "MathSonaThread.h"
#include "MessageBus.h"
#include "MessageBusPump.h"
#include "ProgramEngineTest.h"
#include "SharedTimeWindow.h"
#include "SyntheticSpeech.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using torvi::test::VoiceSettings;

namespace {

// Drives the spectrogram application offscreen on generated recordings and checks what the engine
// computes and when. Time is a counter owned by the fixture: a test advances it, idle passes let
// the engine notice that a delay has run out, and the message bus then delivers the notices its
// threads post. The sonagram thread normally runs inline, and tests that need a run in progress or
// the print wait switch to the real one. Calls such as ComputeHnrPage go round the delays when
// only the numbers matter.
constexpr int kRate = 22050;

// A steady 200 Hz /a/ of one second between two silences of 100 ms, 1200 ms in all. The constant
// F0 and the fixed seed keep the expected figures the same from run to run.
VoiceSettings Vowel200() {
  VoiceSettings s = torvi::test::MaleVoice(torvi::test::Vowel::A);
  s.sampleRate = kRate;
  s.f0Hz = s.f0EndHz = 200;
  s.contour = torvi::test::F0Contour::Constant;
  s.silenceBeforeMs = 100;
  s.silenceAfterMs = 100;
  s.voicedMs = 1000;
  s.hnrDb = 30;
  s.seed = 7;
  return s;
}

// Fixture that replaces message boxes, the clock and the threading mode for one test. The last two
// are global settings, so each must be put back before the next test.
class SpectrogramEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  SpectrogramEngineTest() : ProgramEngineTest("Spectrogram") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    // Answers each message with OK, as a modal box would otherwise wait for a user who is not
    // there.
    AnswerMessages([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return torvi::IDOK;
    });
    // The clock source captures this fixture, so it must not outlive it; TearDown removes it.
    torvi::SetClockSource([this] { return now_; });
    // Inline, the sonagram is computed within the idle pass that starts it, so one call to Later
    // is enough to have the result.
    MathSonaThread::SetRunInline(true);
  }
  // The base class is torn down first, while the virtual clock and the inline mode still hold. The
  // global settings return to normal only afterwards.
  void TearDown() override {
    ProgramEngineTest::TearDown();
    MathSonaThread::SetRunInline(false);
    torvi::SetClockSource(nullptr);
  }
  // A failed ASSERT leaves this helper only and not the calling test, though the test is still
  // marked as failed.
  void WriteVoice(const std::string& name, const VoiceSettings& settings) {
    const auto voice = torvi::test::MakeSyntheticVoice(settings);
    ASSERT_EQ(torvi::test::SpeechSignal(voice)->WriteWSIGFile(Path(name).c_str()), 0);
  }
  // Started, then the sonagram's own idle passes unless the test runs them itself.
  bool Start(std::vector<std::string> arguments, bool idle = true) {
    // The common dialogs are installed before the application is created. The result is that of
    // InitInstance: false after a print, which ends the program, and this is no failure.
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Spectrogram");
    app_->SetArguments(std::move(arguments));
    const BOOL started = app_->InitInstance();
    if (idle) Idle();
    return started != FALSE;
  }
  // Idle passes, then the notices the threads posted.
  void Idle() {
    // The passes come first because an inline run posts its end notice during them; dispatching
    // afterwards delivers that notice in the same call.
    app_->RunIdlePasses(5);
    torvi::sys::MessageBus::DispatchPending();
  }
  // Moves the virtual clock and then lets the engine look at it. A jump is seen as one step, so
  // two delays that end within it are handled in the same idle call.
  void Later(std::uint32_t ms) {
    now_ += ms;
    Idle();
  }
  // Opens a recording and lets its first sonagram come.
  void OpenAndSettle(const std::string& name) {
    ASSERT_TRUE(Start({Path(name)}));
    // The restart needs more than 250 ms, so 251 is the shortest wait that produces the sonagram.
    Later(251);
    ASSERT_NE(Engine()->GetResult(), nullptr);
  }
  // Looks the current engine up anew at each call. After app_.reset() and another Start it is a
  // different object, so a pointer taken earlier must be fetched again.
  KalimoEngineSpectrogram* Engine() const { return dynamic_cast<KalimoEngineSpectrogram*>(KalimoEngine::Get()); }
  // Returns an empty string when there is no table, so a missing page fails a comparison instead
  // of crashing the test.
  std::string Cell(int row, int column) const {
    GraphArray* table = Engine()->GetHnrTable();
    return table != nullptr ? table->GetCell(row, column) : "";
  }

  std::vector<std::string> messages_;
  // Virtual time in milliseconds, moved only by Later. It starts well above the delays, so a time
  // of 0 in the engine cannot pass for a recent change.
  std::uint32_t now_ = 100000;
};

}  // namespace

// Opening lays out the pages, places a zone cursor and schedules the sonagram without starting it.
// The thread starts only once more than 250 ms have passed: not at 250, but at 251.
TEST_F(SpectrogramEngineTest, OpeningLaysOutThreePagesAndComputesTheSonagramAQuarterSecondLater) {
  WriteVoice("vowel.wa1", Vowel200());
  ASSERT_TRUE(Start({Path("vowel.wa1")}));
  KalimoEngineSpectrogram* engine = Engine();
  ASSERT_NE(engine->GetWave(), nullptr);
  DisplayManager* dm = app_->GetView()->GetDisplayManager();
  ASSERT_EQ(dm->GetPageCount(), 3);
  EXPECT_STREQ(dm->GetRowLabel(0, 0), "Wave");
  EXPECT_STREQ(dm->GetRowLabel(0, 1), "Spectrogram");
  EXPECT_STREQ(dm->GetRowLabel(1, 1), "FFT");
  EXPECT_STREQ(dm->GetRowLabel(2, 1), "harmonic/noise ratio (HNR)");
  EXPECT_EQ(dm->GetRowGraph(0, 1), engine->GetSonaGraph());
  EXPECT_EQ(dm->GetRowGraph(2, 1), engine->GetHnrTable());
  EXPECT_EQ(Cell(0, 4), "HNR");
  EXPECT_EQ(Cell(1, 0), "[,] ms");
  ASSERT_NE(engine->GetZone(), nullptr) << "a zone cursor in the middle of the window";
  EXPECT_STREQ(engine->GetZone()->GetText(), "FFT");
  EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), 8);
  EXPECT_FLOAT_EQ(engine->GetSettings().samplingRate, kRate);

  EXPECT_EQ(engine->GetThreadStarts(), 0);
  Later(250);
  EXPECT_EQ(engine->GetThreadStarts(), 0) << "not before more than 250 ms";
  Later(1);
  ASSERT_EQ(engine->GetThreadStarts(), 1);
  const cSonaCompute* sona = engine->GetResult();
  ASSERT_NE(sona, nullptr);
  EXPECT_EQ(sona->GetCurrentFrame(), sona->GetFrameCount()) << "complete";
  EXPECT_EQ(engine->GetThread(), nullptr) << "taken at its end notice";
  EXPECT_TRUE(engine->GetSonaGraph()->HasSonaData());
  // The default step: a quarter of the 8 ms window.
  EXPECT_EQ(sona->GetStep(), static_cast<int>(kRate * 2.0f / 1000));
  int unit = 0;
  float y0 = 0, y1 = 0;
  engine->GetSonaGraph()->GetVerticalScale(unit, y0, y1);
  // With a zoom of 1 the frequency scale ends at half the rate, 11025 Hz.
  EXPECT_FLOAT_EQ(y1, kRate / 2.0f);
}

// A change of window drops the old sonagram at once, since it no longer matches the wave above it,
// and restarts the delay. Four changes 200 ms apart take 800 ms in all, yet no thread starts
// before the last one has been left alone for more than 250 ms.
TEST_F(SpectrogramEngineTest, WindowChangesClearAtOnceAndRestartOnceAfterTheLast) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  const int starts = engine->GetThreadStarts();
  for (int change = 0; change < 4; ++change) {
    // Scrolled or zoomed: the idle pass sees the new window.
    SharedTimeWindow::Set(100.0f + 50 * change, 600.0f + 50 * change);
    Idle();
    EXPECT_FALSE(engine->GetSonaGraph()->HasSonaData()) << change;
    EXPECT_EQ(engine->GetResult(), nullptr);
    Later(200);
    EXPECT_EQ(engine->GetThreadStarts(), starts) << "no thread while the window keeps changing";
  }
  // 200 ms have passed since the last change, so 51 more make 251.
  Later(51);
  ASSERT_EQ(engine->GetThreadStarts(), starts + 1) << "one thread, 250 ms after the last change";
  ASSERT_NE(engine->GetResult(), nullptr);
  // The new sonagram covers the window then in force.
  const float spanMs = engine->GetResult()->GetSpanLength() * 1000.0f / kRate;
  // The last window runs from 250 to 750 ms. The tolerance of 1 ms leaves room for rounding to
  // whole samples.
  EXPECT_NEAR(spanMs, 500, 1);
  Later(1000);
  EXPECT_EQ(engine->GetThreadStarts(), starts + 1) << "and nothing more without a change";
}

// Needs the real thread, because an inline run would be finished before the window could change
// under it. Thread ids, not pointers, tell the runs apart, since the first thread object is
// deleted along the way.
TEST_F(SpectrogramEngineTest, AChangeDuringARunStopsItAndAStaleEndIsIgnored) {
  VoiceSettings long_ = Vowel200();
  long_.voicedMs = 20000;
  WriteVoice("long.wa1", long_);
  ASSERT_TRUE(Start({Path("long.wa1")}));
  KalimoEngineSpectrogram* engine = Engine();
  // Set after opening but before the delay ends, so the first sonagram already runs on a real
  // thread.
  MathSonaThread::SetRunInline(false);
  // A fine analysis of twenty seconds: a run that lasts.
  engine->GetSettings().overlapPercent = 99;
  // 99 percent overlap of a 40 ms window leaves a step of 0.4 ms, about 9 samples, which makes the
  // run long enough to be interrupted. The pending start takes these settings because they are
  // changed before it.
  engine->GetSettings().windowMs = 40;
  Later(251);
  MathSonaThread* first = engine->GetThread();
  ASSERT_NE(first, nullptr);
  // The id is copied now because the next change of window deletes the thread; after that the
  // pointer must not be followed.
  const int firstId = first->GetId();

  SharedTimeWindow::Set(1000, 3000);
  Idle();
  EXPECT_EQ(engine->GetThread(), nullptr) << "the change stopped and deleted the running thread";
  EXPECT_EQ(engine->GetResult(), nullptr);
  // Back to a light analysis, so that the second run ends well within the wait below.
  engine->GetSettings().windowMs = 8;
  engine->GetSettings().overlapPercent = 75;
  Later(251);
  MathSonaThread* second = engine->GetThread();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetId(), firstId);
  // The deleted thread's end notice arrives late: the running one is left alone.
  engine->OnEndOfThread(firstId, 0);
  EXPECT_EQ(engine->GetThread(), second);
  // The virtual clock does not drive a real thread, so this waits in real time, pumping the bus
  // until the end notice has handed over the result.
  torvi::test::PumpBusUntil([&] { return engine->GetResult() != nullptr; }, std::chrono::seconds(60));
  ASSERT_NE(engine->GetResult(), nullptr);
  EXPECT_EQ(engine->GetThread(), nullptr);
}

// The two zone pages have delays of their own after a move, 100 ms for the spectrum and 500 ms for
// the harmonics, and a page is computed only while shown. A hidden page stays pending, so showing
// it after its delay computes it on the next idle pass.
TEST_F(SpectrogramEngineTest, ZonePagesAreComputedOnlyWhileShownAfterTheirDelays) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  zone->SetX(500);
  // SetX alone moves the zone; this call is what tells the engine, marks the document as modified
  // and starts the delays.
  engine->OnCursorMoved(zone);
  EXPECT_EQ(engine->IsModified(), 1);
  Later(50);
  EXPECT_EQ(engine->GetSpectrumComputations(), 0);
  engine->ShowPage2();
  Later(40);
  EXPECT_EQ(engine->GetSpectrumComputations(), 0) << "90 ms after the move";
  // 50 + 40 + 11 make 101 ms since the move, just past the delay of the spectrum.
  Later(11);
  EXPECT_EQ(engine->GetSpectrumComputations(), 1);
  EXPECT_EQ(engine->GetHnrComputations(), 0) << "the harmonic page is not shown";
  ASSERT_NE(engine->GetSpectrumGraph(), nullptr);
  EXPECT_EQ(engine->GetSpectrumGraph()->GetCurveCount(), 2) << "the spectrum and its LPC envelope";
  Later(600);
  EXPECT_EQ(engine->GetHnrComputations(), 0);
  engine->ShowPage3();
  Idle();
  EXPECT_EQ(engine->GetHnrComputations(), 1) << "pending since the move, more than 500 ms ago";
  EXPECT_EQ(engine->GetSpectrumComputations(), 1);

  zone->SetX(520);
  engine->OnCursorMoved(zone);
  Later(499);
  EXPECT_EQ(engine->GetHnrComputations(), 1);
  // 499 + 2 make 501 ms, just past the harmonic page's delay. The spectrum's delay ran out long
  // before, but its page is hidden and its count stays at 1.
  Later(2);
  EXPECT_EQ(engine->GetHnrComputations(), 2);
  EXPECT_EQ(engine->GetSpectrumComputations(), 1) << "the spectrum waits for its page";
}

// Command 2 toggles the zone cursor. A zone made by it counts as moved, so both pages become due
// even though nobody dragged it.
TEST_F(SpectrogramEngineTest, ANewZoneCursorFillsBothZonePagesWhenTheyAreShown) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  engine->ShowPage3();
  Later(501);
  EXPECT_EQ(engine->GetHnrComputations(), 1) << "the zone made at opening";
  engine->OnProgramCommand(2);  // Z: off
  ASSERT_EQ(engine->GetZone(), nullptr);
  SharedTimeWindow::Set(300, 800);
  engine->OnProgramCommand(2);  // Z: on, in the middle of the window
  ASSERT_NE(engine->GetZone(), nullptr);
  // The window's middle is 550 ms, and the 8 ms zone is centred on it, so it starts 4 ms earlier.
  EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), 550 - 4);
  Later(501);
  EXPECT_EQ(engine->GetHnrComputations(), 2);
  // rfind with position 0 tests for a prefix, which leaves the end of the span out of the check.
  EXPECT_EQ(Cell(1, 0).rfind("[546.0,", 0), 0u) << Cell(1, 0);
  engine->ShowPage2();
  Idle();
  // The count is 1 and not 2: the spectrum of the first zone was never shown and so never
  // computed.
  EXPECT_EQ(engine->GetSpectrumComputations(), 1);
}

// The harmonic page analyses 4096 samples from the zone's start, whatever the zone's width, while
// the spectrum needs only the analysis window. Near the end of the recording one can therefore
// succeed where the other cannot.
TEST_F(SpectrogramEngineTest, HarmonicPageOfA200HzVowelAndZonesNearTheEnds) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  const float duration = engine->GetWave()->GetDuration();
  GraphZone* zone = engine->GetZone();
  zone->SetX(400);
  engine->ComputeHnrPage();
  // The last of the 4096 samples lies 4095 steps after the first: 4095 * 1000 / 22050 = 185.7 ms,
  // so the span reads [400.0,585.7].
  const float t1 = 400 + 4095 * 1000.0f / kRate;
  char span[64];
  std::snprintf(span, sizeof span, "[%.1f,%.1f]", 400.0, static_cast<double>(t1));
  EXPECT_EQ(Cell(1, 0), span);
  // A bin of 4096 points at 22050 Hz is 5.4 Hz wide, and the tolerance of 6 Hz allows for about
  // one bin.
  EXPECT_NEAR(std::stof(Cell(1, 1)), 200, 6) << "F0 in the bin nearest 200 Hz";
  EXPECT_GT(std::stof(Cell(1, 2)), 90) << "sr: most of the energy is harmonic";
  EXPECT_GT(std::stof(Cell(1, 4)), 10) << "HNR";
  for (int column = 5; column <= 7; ++column) EXPECT_NE(Cell(1, column), "-") << column;

  // 100 ms before the end: the spectrum of the 8 ms window fits, the harmonic span does not.
  zone->SetX(duration - 100);
  engine->ComputeSpectrumPage();
  EXPECT_EQ(engine->GetSpectrumComputations(), 1);
  engine->ComputeHnrPage();
  EXPECT_EQ(Cell(1, 0), "[too small]");
  for (int column = 1; column <= 7; ++column) EXPECT_EQ(Cell(1, column), "-") << column;
  // Past the end the spectrum is left as it was.
  zone->SetX(duration - 5);
  engine->ComputeSpectrumPage();
  EXPECT_EQ(engine->GetSpectrumComputations(), 1);

  // A zone before the first sample is brought to 0, by a drag as by the command.
  zone->SetX(-20);
  engine->OnCursorMoved(zone);
  EXPECT_FLOAT_EQ(zone->GetX(), 0);
  engine->ComputeSpectrumPage();
  engine->ComputeHnrPage();
  EXPECT_EQ(engine->GetSpectrumComputations(), 2);
  EXPECT_EQ(Cell(1, 0).rfind("[0.0,", 0), 0u) << Cell(1, 0);
  engine->OnProgramCommand(2);  // Z: off
  EXPECT_EQ(engine->GetZone(), nullptr);
  // The middle of 0 to 4 ms is 2, less half the 8 ms window gives -2, which is brought to 0.
  SharedTimeWindow::Set(0, 4);
  engine->OnProgramCommand(2);  // Z: on, at the middle of the window less half the window
  ASSERT_NE(engine->GetZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), 0);
}

// Prints one synthetic voice per case and reads F0 back from the harmonic table. An estimate that
// settled on a multiple, such as 240 Hz for a voice of 120, would miss the tolerance by far.
TEST_F(SpectrogramEngineTest, PrintedHarmonicPageReadsTheVoicesF0) {
  // Men's vowels whose formants favour a multiple of F0 in a sum of harmonics, beside vowels and
  // voices it never misled; every one printed through /p from a document with its zone.
  using torvi::test::Vowel;
  struct Case { Vowel vowel; double f0; double formantScale; int rate; bool male; };
  const Case cases[] = {
      {Vowel::A, 120, 1.0, 22050, true},   {Vowel::O, 120, 1.0, 22050, true},  {Vowel::E, 120, 1.0, 22050, true},
      {Vowel::I, 120, 1.0, 22050, true},   {Vowel::U, 120, 1.0, 22050, true},  {Vowel::A, 98, 1.0, 22050, true},
      {Vowel::E, 105, 0.92, 22050, true},  {Vowel::O, 135, 1.08, 22050, true}, {Vowel::Neutral, 112, 1.0, 22050, true},
      {Vowel::A, 127, 1.0, 44100, true},   {Vowel::E, 101, 1.0, 44100, true},  {Vowel::O, 143, 0.95, 44100, true},
      {Vowel::A, 220, 1.15, 22050, false}, {Vowel::E, 220, 1.15, 22050, false}, {Vowel::I, 220, 1.15, 22050, false},
      {Vowel::O, 220, 1.15, 22050, false}, {Vowel::U, 220, 1.15, 22050, false}, {Vowel::A, 245, 1.2, 44100, false},
      // Where a harmonic sits on a first formant: /a/ at 180 and 185 Hz, /e/ and a neutral vowel at
      // 240 Hz, a neutral vowel at 90 Hz, a /u/ at 160 Hz and an /o/ at 238 Hz.
      {Vowel::A, 180, 1.15, 44100, false}, {Vowel::A, 185, 1.15, 22050, false}, {Vowel::E, 240, 1.15, 44100, false},
      {Vowel::Neutral, 240, 1.15, 22050, false}, {Vowel::Neutral, 90, 1.0, 44100, true}, {Vowel::U, 160, 1.0, 44100, true},
      {Vowel::O, 238, 1.15, 22050, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "take" + std::to_string(index++);
    VoiceSettings s = c.male ? torvi::test::MaleVoice(c.vowel) : torvi::test::FemaleVoice(c.vowel);
    s.vowel = c.vowel;
    s.sampleRate = c.rate;
    s.f0Hz = s.f0EndHz = c.f0;
    s.formantScale = c.formantScale;
    s.contour = torvi::test::F0Contour::Constant;
    s.silenceBeforeMs = 100;
    s.voicedMs = 800;
    s.silenceAfterMs = 100;
    s.jitterPercent = 0.4;
    s.shimmerPercent = 2;
    s.hnrDb = 28;
    // The index was already advanced for the name, so the seeds start at 41. Each voice has its
    // own noise, the same in each run.
    s.seed = 40 + static_cast<std::uint32_t>(index);
    WriteVoice(name + ".wa1", s);
    DataExperiment keys;
    // The document is saved beside the recording under the same base name and carries only the
    // zone's position, so other settings come from the defaults.
    keys.SetFloat("CURSORPOS", 350);
    ASSERT_TRUE(keys.Save(Path(name + ".kry").c_str()));
    MathSonaThread::SetRunInline(false);
    const std::string pdf = Path(name + ".pdf");
    // Printing ends the program, so false is the expected answer and no idle pass may follow.
    EXPECT_FALSE(Start({"/p", Path(name + ".kry"), pdf}, false));
    ASSERT_TRUE(fs::exists(pdf)) << name;
    const std::string label = name + ": " + std::to_string(c.f0) + " Hz at " + std::to_string(c.rate);
    ASSERT_EQ(Cell(1, 0).rfind("[350.0,", 0), 0u) << label << " " << Cell(1, 0);
    // One percent of 120 Hz is 1.2 Hz, narrower than a bin of 5.4 Hz, so picking the nearest bin
    // alone would not be enough.
    EXPECT_NEAR(std::stod(Cell(1, 1)), c.f0, 0.01 * c.f0) << label;
    EXPECT_GT(std::stod(Cell(1, 2)), 90) << label << ": sr, the energy is in the harmonics";
    EXPECT_GT(std::stod(Cell(1, 4)), 10) << label << ": HNR";
    EXPECT_LE(std::stod(Cell(1, 5)), 100) << label << ": sr above 1 kHz, a share of that band's energy";
    // The table belongs to the running application, so it is read before this line, and the next
    // case starts a new one.
    app_.reset();
  }
}

// A window too short for the envelope's order shows the zone's spectrum alone: the envelope of
// the zone before it goes.
TEST_F(SpectrogramEngineTest, AZoneWithoutAnEnvelopeShowsNoneOfThePreviousZone) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  engine->GetZone()->SetX(400);
  engine->ComputeSpectrumPage();
  GraphCurveMeasure* spectrum = engine->GetSpectrumGraph();
  ASSERT_NE(spectrum, nullptr);
  ASSERT_EQ(spectrum->GetCurveCount(), 2);
  EXPECT_GT(spectrum->GetCurve(1)->GetCount(), 0u) << "the envelope";

  // 22 samples of 1 ms under a model of order 30.
  engine->GetSettings().lpcOrder = 30;
  engine->GetSettings().windowMs = 1;
  engine->GetZone()->SetX(600);
  // Called directly, so neither the delay nor the shown page matters. The graph is the same object
  // as before and must have its old envelope removed.
  engine->ComputeSpectrumPage();
  EXPECT_EQ(engine->GetSpectrumComputations(), 2);
  EXPECT_GT(spectrum->GetCurve(0)->GetCount(), 0u) << "the spectrum";
  // The envelope's curve stays in the graph and only its points go. The number of curves alone
  // would not tell a stale envelope from none.
  ASSERT_EQ(spectrum->GetCurveCount(), 2);
  EXPECT_EQ(spectrum->GetCurve(1)->GetCount(), 0u) << "no envelope of the zone before";
}

// At 300 ms there is room for the 186 ms the harmonic page needs, so the reason shown has to be
// the missing energy, [no result], and not [too small].
TEST_F(SpectrogramEngineTest, SilenceGivesNoResult) {
  VoiceSettings silent = Vowel200();
  silent.peakLevel = 0;
  silent.hnrDb = 200;
  WriteVoice("silence.wa1", silent);
  OpenAndSettle("silence.wa1");
  Engine()->GetZone()->SetX(300);
  Engine()->ComputeHnrPage();
  EXPECT_EQ(Cell(1, 0), "[no result]");
  EXPECT_EQ(Cell(1, 1), "-");
}

// Covers three documents: one with changed settings, one saved without a zone, and one holding
// values out of range. Each is loaded by a newly started application, so nothing can survive in
// memory from the one that saved it.
TEST_F(SpectrogramEngineTest, DocumentKeysRoundTripAndOutOfRangeValuesAreClamped) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  // These settings differ from the built-in values, so a key that was not saved or not read would
  // show up as a default.
  engine->GetSettings().windowMs = 16;
  engine->GetSettings().overlapPercent = 50;
  engine->GetSettings().emphasis = 0;
  engine->GetSettings().zoomRatio = 2;
  engine->GetSettings().colorType = 1;
  engine->GetSettings().colorCount = 20;
  engine->GetZone()->SetX(300);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("vowel.kry").c_str()));
  DataExperiment saved;
  ASSERT_EQ(saved.Load(Path("vowel.kry").c_str()), 1);
  char text[64] = {};
  for (const auto& [key, value] : std::vector<std::pair<const char*, float>>{
           {"WINDOWSIZE", 16}, {"WINDOWOVERLAP", 50}, {"EMPHASIS", 0}, {"ZOOM", 2}, {"COLOR", 1},
           {"COLORCOUNT", 20}, {"CURSORPOS", 300}}) {
    // The keys are stored as text and compared as numbers, so the count of decimals in the file
    // does not matter.
    ASSERT_TRUE(saved.GetString(key, text, sizeof text)) << key;
    EXPECT_FLOAT_EQ(std::stof(text), value) << key;
  }
  app_.reset();

  ASSERT_TRUE(Start({Path("vowel.kry")}));
  // The earlier engine went with its application; using the old pointer here would read freed
  // memory.
  engine = Engine();
  EXPECT_FLOAT_EQ(engine->GetSettings().windowMs, 16);
  EXPECT_FLOAT_EQ(engine->GetSettings().zoomRatio, 2);
  EXPECT_EQ(engine->GetSettings().colorCount, 20);
  ASSERT_NE(engine->GetZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), 300);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), 16) << "the window then in force";
  // Removed and saved, the zone cursor stays away.
  engine->OnProgramCommand(2);
  ASSERT_EQ(engine->GetZone(), nullptr);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("gone.kry").c_str()));
  DataExperiment gone;
  ASSERT_EQ(gone.Load(Path("gone.kry").c_str()), 1);
  // The key must be absent and not 0, as 0 is a valid position and would bring the zone back at
  // the start.
  EXPECT_FALSE(gone.GetString("CURSORPOS", text, sizeof text));
  EXPECT_TRUE(gone.GetString("WINDOWSIZE", text, sizeof text));
  app_.reset();

  // Values a file may hold that no page offers.
  DataExperiment bad;
  // Starts from the good document and spoils five keys, so the other keys remain valid and the
  // file still loads.
  ASSERT_EQ(bad.Load(Path("vowel.kry").c_str()), 1);
  bad.SetFloat("WINDOWOVERLAP", -50);
  bad.SetFloat("ZOOM", 0);
  bad.SetInt("COLORCOUNT", 64);
  bad.SetFloat("WINDOWSIZE", 1e9f);
  bad.SetFloat("CURSORPOS", -20);
  ASSERT_TRUE(bad.Save(Path("vowel.kry").c_str()));
  ASSERT_TRUE(Start({Path("vowel.kry")}));
  engine = Engine();
  EXPECT_FLOAT_EQ(engine->GetSettings().overlapPercent, 0);
  EXPECT_FLOAT_EQ(engine->GetSettings().zoomRatio, 1);
  EXPECT_EQ(engine->GetSettings().colorCount, 63);
  // The window is limited by the largest frame: 65536 samples at 22050 Hz are 2972.15 ms.
  EXPECT_FLOAT_EQ(engine->GetSettings().windowMs, 65536 * 1000.0f / kRate);
  ASSERT_NE(engine->GetZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), 0);
}

// Values are copied with one decimal, a decimal comma, tabs between them and a line end. The texts
// are first checked alone, then through the menu commands against the point held by each graph.
TEST_F(SpectrogramEngineTest, ClipboardTextsUseDecimalCommas) {
  EXPECT_EQ(KalimoEngineSpectrogram::SonaMeasureText(1234.56f, 500, -12.34f), "1234,6\t500,0\t-12,3\n");
  // -3.25 lies exactly between two results and comes out as -3,2, since a tie goes to the even
  // digit.
  EXPECT_EQ(KalimoEngineSpectrogram::SpectrumMeasureText(1076.66f, -3.25f), "1076,7\t-3,2\n");

  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A marker on the clipboard tells a command that copied nothing from one that copied an empty
  // text.
  clipboard->setText("kept");
  engine->OnProgramCommand(3);
  EXPECT_EQ(clipboard->text().toStdString(), "kept") << "no point, nothing copied";
  GraphSonaMeasure* sona = engine->GetSonaGraph();
  sona->SetMeasure(400, 600);
  float ms = 0, hz = 0, db = 0;
  // The point is read back because the graph supplies the level itself, and the copied text is
  // compared with what the graph really holds.
  ASSERT_TRUE(sona->GetMeasure(&ms, &hz, &db));
  engine->OnProgramCommand(3);
  EXPECT_EQ(clipboard->text().toStdString(), KalimoEngineSpectrogram::SonaMeasureText(ms, hz, db));
  EXPECT_EQ(clipboard->text().toStdString().find('.'), std::string::npos);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  engine->AddContextMenuItems(&menu, 0, 1, 0, 0, 0, nullptr);
  ASSERT_GT(menu.GetMenuItemCount(), 0);
  EXPECT_EQ(menu.GetMenuItemID(0), KalimoEngineSpectrogram::kCmdCopySona) << "offered while a point is held";

  // A click on the spectrum page picks a point: frequency and level, two values.
  engine->ShowPage2();
  // The spectrum graph has nothing to click on until its page is shown and its 100 ms have passed.
  Later(101);
  GraphCurveMeasure* spectrum = engine->GetSpectrumGraph();
  ASSERT_NE(spectrum, nullptr);
  const CRect plot = *spectrum->GetPlotRect();
  ASSERT_GT(plot.Width(), 0);
  spectrum->OnLButtonDown(0, CPoint(plot.left + plot.Width() / 3, plot.top + plot.Height() / 2));
  float x = 0, y = 0;
  ASSERT_TRUE(spectrum->GetMeasure(&x, &y));
  engine->OnProgramCommand(4);
  const std::string copied = clipboard->text().toStdString();
  EXPECT_EQ(copied, KalimoEngineSpectrogram::SpectrumMeasureText(x, y));
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), 1);
  // One comma belongs to each of the two numbers; more would mean a comma was also used as a
  // separator.
  EXPECT_EQ(std::count(copied.begin(), copied.end(), ','), 2);
}

// The options set one of two flags, and OnOptionsApply acts on it: a display change redraws the
// existing sonagram, while an analysis change discards it and schedules another after the usual
// delay.
TEST_F(SpectrogramEngineTest, OptionsRestartTheAnalysisOrOnlyRedrawTheDisplay) {
  WriteVoice("vowel.wa1", Vowel200());
  OpenAndSettle("vowel.wa1");
  KalimoEngineSpectrogram* engine = Engine();
  const cSonaCompute* before = engine->GetResult();
  const int starts = engine->GetThreadStarts();

  SonaSettings& s = engine->GetSettings();
  s.zoomRatio = 4;
  s.colorType = 1;
  s.colorCount = 30;
  s.displayChanged = 1;
  engine->OnOptionsApply();
  // The same pointer means the same result. It is compared again nowhere below, because the
  // analysis change deletes that object.
  EXPECT_EQ(engine->GetResult(), before) << "the display alone: no recomputation";
  EXPECT_FALSE(engine->IsSonaRestartPending());
  int unit = 0;
  float y0 = 0, y1 = 0;
  engine->GetSonaGraph()->GetVerticalScale(unit, y0, y1);
  // Half the rate divided by the zoom of 4, 22050 / 8 = 2756.25 Hz.
  EXPECT_FLOAT_EQ(y1, kRate / 8.0f);
  EXPECT_FLOAT_EQ(engine->GetSonaGraph()->GetZoom(), 4);
  EXPECT_EQ(engine->GetSonaGraph()->IsGrey(), 0);
  EXPECT_EQ(engine->GetSonaGraph()->GetShadeCount(), 30);
  // Applying consumes the flag; left set, it would make the next Apply redraw again without a
  // change.
  EXPECT_EQ(s.displayChanged, 0);

  s.windowMs = 32;
  s.analysisChanged = 1;
  engine->OnOptionsApply();
  EXPECT_EQ(engine->GetResult(), nullptr);
  EXPECT_FALSE(engine->GetSonaGraph()->HasSonaData());
  EXPECT_TRUE(engine->IsSonaRestartPending());
  EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), 32) << "the zone takes the new window";
  Later(251);
  EXPECT_EQ(engine->GetThreadStarts(), starts + 1);
  ASSERT_NE(engine->GetResult(), nullptr);
  // The frame is the window itself, 705.6 samples cut to 705, and not the 1024 points the pages
  // show for it.
  EXPECT_EQ(engine->GetResult()->GetFrameSize(), static_cast<int>(kRate * 32.0f / 1000));

  // Closing the graph's property sheet with Cancel leaves the flags clear: nothing changes.
  const cSonaCompute* kept = engine->GetResult();
  engine->AddPropertyPages(nullptr, 0, 1, 0);
  engine->OnPropertiesClosed(2, 0, 1, 0);
  EXPECT_EQ(engine->GetResult(), kept);
  EXPECT_FALSE(engine->IsSonaRestartPending());
}

// Printing cannot wait for delays, since the clock does not advance here. The program must compute
// the sonagram and both zone pages by itself, each page once, and join the real thread before it
// draws.
TEST_F(SpectrogramEngineTest, PrintModeWaitsForTheCompleteSonagram) {
  WriteVoice("vowel.wa1", Vowel200());
  MathSonaThread::SetRunInline(false);  // the real thread, waited for
  const std::string pdf = Path("vowel.pdf");
  // A print ends the program: no idle pass follows it.
  EXPECT_FALSE(Start({"/p", Path("vowel.wa1"), pdf}, false));
  EXPECT_EQ(app_->GetPrintedPdf(), pdf);
  EXPECT_TRUE(fs::exists(pdf));
  KalimoEngineSpectrogram* engine = Engine();
  ASSERT_NE(engine, nullptr);
  const cSonaCompute* sona = engine->GetResult();
  ASSERT_NE(sona, nullptr) << "computed before the pages were printed";
  EXPECT_EQ(sona->GetCurrentFrame(), sona->GetFrameCount());
  EXPECT_EQ(engine->GetThread(), nullptr);
  EXPECT_EQ(engine->GetSpectrumComputations(), 1);
  EXPECT_EQ(engine->GetHnrComputations(), 1);
}

// The path contains "/p" in front of "rojects", and only an argument that is exactly the switch
// may start a print. An interactive start leaves the sonagram pending, whereas a print would have
// computed it at once.
TEST_F(SpectrogramEngineTest, AFolderStartingWithPIsNoPrintSwitch) {
  fs::create_directories(Path("projects"));
  WriteVoice("projects/vowel.wa1", Vowel200());
  ASSERT_TRUE(Start({Path("projects/vowel.wa1")}));
  EXPECT_TRUE(app_->GetPrintedPdf().empty());
  EXPECT_EQ(Engine()->GetResult(), nullptr) << "not computed at once";
  EXPECT_TRUE(Engine()->IsSonaRestartPending());
  EXPECT_FALSE(fs::exists(Path("projects/vowel.pdf")));
}

// Runs the built program as a process of its own, so neither the virtual clock nor the inline
// thread applies. It is skipped when the program or one of the PDF tools is missing.
TEST(SpectrogramProcess, PrintsThePagesOfADocumentToPdf) {
  const char* bin = std::getenv("TORVI_BIN");
  // A std::string must not be built from a null pointer, so an unset variable becomes an empty
  // text here and is tested again below.
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Spectrogram";
  if (bin == nullptr || !fs::exists(program) || !torvi::test::CommandAvailable("pdftotext") ||
      !torvi::test::CommandAvailable("pdfinfo"))
    GTEST_SKIP() << "the program or the PDF tools are not here";
  const std::string folder = torvi::test::MakeTempFolder();
  const auto voice = torvi::test::MakeSyntheticVoice(Vowel200());
  ASSERT_EQ(torvi::test::SpeechSignal(voice)->WriteWSIGFile((folder + "/vowel.wa1").c_str()), 0);
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", 400);
  ASSERT_TRUE(keys.Save((folder + "/vowel.kry").c_str()));
  const auto output = torvi::test::CommandOutput;
  const std::string pdf = folder + "/vowel.pdf";
  // No PDF name is given, so the program derives it from the document's name and prints the path,
  // which the next check looks for.
  const std::string printed = output("'" + program + "' /p '" + folder + "/vowel.kry' 2>/dev/null");
  EXPECT_NE(printed.find(pdf), std::string::npos) << printed;
  // The search text includes pdfinfo's column padding, so its spaces have to stay as they are.
  EXPECT_NE(output("pdfinfo '" + pdf + "' 2>/dev/null").find("Pages:           3"), std::string::npos);
  const std::string text = output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  // The zone at 400 ms gives 400 + 185.7 = 585.7. Finding this span in the PDF proves that the
  // document's own zone was used.
  EXPECT_NE(text.find("[400.0,585.7]"), std::string::npos) << "the harmonic page of the document's zone";
  EXPECT_NE(text.find("Spectrogram"), std::string::npos);
  fs::remove_all(folder);
}
