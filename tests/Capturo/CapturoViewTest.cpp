// The recorder's view on the simulated board in virtual time: the recording commands and their
// states, buffers taken one per idle pass into the work files and the gauges, the analysis
// thread's hand-off and results, the airflow calibration, and the end of a session for an
// analysis program.
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CFileDialog.h"
#include "CapturoTestSupport.h"
#include "DTBoard.h"
#include "DisplayManager.h"
#include "FileIo.h"
#include "GraphBar.h"
#include "GraphVUMeter.h"
#include "IpcTestSupport.h"
#include "LibRecorderClaim.h"
#include "MessageBus.h"
#include "RecordChannel.h"
#include "RegisteredMessages.h"
#include "ShiftLatch.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "Trace.h"
#include "UserMessage.h"
#include "WindowEndpoint.h"

namespace torvi::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBufferMs = 82;  // 2048 speech samples at 25 kHz

class CapturoViewTest : public CapturoTest {
 protected:
  void SetUp() override {
    CapturoTest::SetUp();
    previous_ = SetUserMessagePresenter([this](const UserMessage& m) {
      boxes_.push_back(m.text);
      return IDOK;
    });
    listener_ = sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      if (msg.message == eoa_) ++eoa_count_;
      if (msg.message == abort_) ++abort_count_;
      if (msg.message == marker_) ++markers_;
    });
  }
  void TearDown() override {
    app_.reset();
    listener_.reset();
    SetUserMessagePresenter(previous_);
    CapturoTest::TearDown();
  }
  // Lets the board fill `count` more buffers in virtual time, each taken by an idle pass.
  bool Feed(int count) {
    for (int i = 0; i < count; ++i) {
      const long target = View()->GetBuffersTaken() + 1;
      now_ += kBufferMs;
      if (!PumpUntil([&] {
            app_->OnIdle(1);
            return View()->GetBuffersTaken() >= target;
          })) {
        return false;
      }
    }
    return true;
  }
  // The recorder runs in this program and its messages share the one queue: a marker posted now
  // arrives after everything it posted before, so that once the marker is in, the counts are
  // final.
  bool AllDelivered() {
    const int wanted = markers_ + 1;
    sys::MessageBus::PostMessage(listener_->Handle(), marker_, 0, 0);
    return PumpUntil([&] { return markers_ >= wanted; });
  }
  // Waits until the thread has finished the buffers handed to it; an idle pass then reads them.
  bool Settle() {
    const bool settled = PumpUntil([&] { return View()->GetBuffersAnalysed() >= View()->GetBuffersHandedOver(); });
    View()->Idle();
    return settled;
  }
  // A steady voice at f0Hz on the four speech inputs with its F0 input, silence on both intensity
  // inputs, analysed in the register given until the thread has read it; then one buffer more,
  // whose arrival draws the gauges with what the thread measured (on a loaded machine the thread
  // may finish after the last buffer's gauges were drawn).
  bool AnalyseVoice(double f0Hz, int reg) {
    const std::string f0 = std::to_string(f0Hz);
    std::string ini = "[Inputs]\r\nChannel5=f0sine " + f0 + " 6000 0 0 2.5\r\nChannel1=constant 0\r\nChannel9=constant 0\r\n";
    for (int speech : {0, 4, 8, 12}) ini += "Channel" + std::to_string(speech) + "=tone " + f0 + " 12000 0 0 2.5\r\n";
    WriteDaqIni(ini);
    if (!Start({"wave", "f0", "int"})) return false;
    View()->OnF0Register(reg);
    return Feed(4) && Settle() && Feed(1);
  }
  bool Enabled(UINT id) {
    CCmdUI state(id);
    EXPECT_TRUE(Frame()->OnUpdateCmdUI(&state)) << id;
    return state.IsEnabled();
  }
  static GraphBar* Bar(int row) { return dynamic_cast<GraphBar*>(RecordChannel::At(row).gauge); }
  static std::uintmax_t WorkFileBytes(int row) {
    std::error_code error;
    const auto size = fs::file_size(RecordChannel::At(row).workPath, error);
    return error ? 0 : size;
  }

  const UINT eoa_ = sys::RegisterWindowMessage("UVOEOA");
  const UINT abort_ = sys::RegisterWindowMessage("UVOABORTACQ");
  const UINT marker_ = sys::RegisterWindowMessage("TORVITESTMARKER");
  int markers_ = 0;
  int eoa_count_ = 0;
  int abort_count_ = 0;
  std::vector<std::string> boxes_;
  UserMessagePresenter previous_;
  std::unique_ptr<sys::WindowEndpoint> listener_;
};

TEST_F(CapturoViewTest, CommandsFollowTheRecordingStateAndRefusedOnesBeep) {
  // A stand-alone session: the user chose the channels.
  ASSERT_TRUE(Start({}));
  Doc()->SetChannel(FourCC("wave"), 1);
  Doc()->SetChannel(FourCC("int "), 1);
  Doc()->UpdateAllViews(nullptr);
  ASSERT_TRUE(View()->IsAcquiring());
  using namespace capturo;
  struct State {
    const char* name;
    bool start, stop, newRecording, save, settings;
  };
  const State idle{"idle", true, false, false, false, true};
  const State recording{"recording", false, true, false, false, false};
  const State recorded{"recorded, not saved", false, false, true, true, true};
  auto check = [&](const State& s) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Enabled(kCmdStart), s.start);
    EXPECT_EQ(Enabled(kCmdStop), s.stop);
    EXPECT_EQ(Enabled(kCmdNew), s.newRecording);
    EXPECT_EQ(Enabled(kCmdSave), s.save);
    EXPECT_EQ(Enabled(kCmdSettings), s.settings);
  };
  // Each refused command beeps and leaves the state as it was.
  auto refused = [&](UINT id, const State& s) {
    TraceCapture trace;
    EXPECT_TRUE(View()->OnCommand(id, 0));
    EXPECT_TRUE(trace.Contains("MessageBeep")) << s.name << " " << id;
    check(s);
  };
  check(idle);
  for (UINT id : {kCmdStop, kCmdNew, kCmdSave}) refused(id, idle);

  ASSERT_TRUE(View()->OnCommand(kCmdStart, 0));
  check(recording);
  ASSERT_TRUE(Feed(3));
  for (UINT id : {kCmdStart, kCmdNew, kCmdSave}) refused(id, recording);

  ASSERT_TRUE(View()->OnCommand(kCmdStop, 0));
  check(recorded);
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 3u * 2048u * 2u);
  EXPECT_EQ(View()->GetBytesWritten(), 3u * (2048u + 1024u) * 2u);
  // Buffers go on to the gauges, not to the closed work files.
  ASSERT_TRUE(Feed(1));
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 3u * 2048u * 2u);
  for (UINT id : {kCmdStart, kCmdStop}) refused(id, recorded);

  // New drops the recording: the work files start empty.
  ASSERT_TRUE(View()->OnCommand(kCmdNew, 0));
  check(idle);
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 0u);
  EXPECT_EQ(eoa_count_ + abort_count_, 0);
}

TEST_F(CapturoViewTest, TheAnalysisThreadMeasuresTheVoiceAndTheBarsFollowIt) {
  struct Case {
    double f0;
    int reg;
    double barRange;
  } cases[] = {{200.0, 1, 250.0}, {612.0, 2, 700.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f0);
    ASSERT_TRUE(AnalyseVoice(c.f0, c.reg));
    EXPECT_NEAR(View()->GetF0(), c.f0, c.f0 * 0.02);
    ASSERT_NE(Bar(RecordChannel::kF0), nullptr);
    EXPECT_DOUBLE_EQ(Bar(RecordChannel::kF0)->GetMaximum(), c.barRange);
    EXPECT_NEAR(Bar(RecordChannel::kF0)->GetLevel(), View()->GetF0() / c.barRange * 32767.0, 1.0);
    // Silence reads the frames' floor: a finite level near the bar's foot, never below it.
    EXPECT_TRUE(std::isfinite(View()->GetIntensity()));
    EXPECT_GE(View()->GetIntensity(), 0.0);
    EXPECT_LT(View()->GetIntensity(), 1.0);
    EXPECT_NEAR(Bar(RecordChannel::kIntensity)->GetLevel(), View()->GetIntensity() / 110.0 * 32767.0, 1.0);
    auto* meter = dynamic_cast<GraphVUMeter*>(RecordChannel::At(RecordChannel::kWave).gauge);
    ASSERT_NE(meter, nullptr);
    app_.reset();
  }
}

// The board's voice through the analysis thread under each register: a voice just above the
// limit gives no F0 rather than one of its subharmonics below the limit (185 Hz under 175 Hz read
// 92.6 Hz), one below it keeps its F0, right up to the top of the register.
TEST_F(CapturoViewTest, AVoiceAboveTheRegistersLimitReadsNoF0BelowItOneBelowKeepsIt) {
  struct Case {
    double f0;
    int reg;
  } cases[] = {{185.0, 0}, {420.0, 1}, {700.0, 2}, {1800.0, 3}, {150.0, 0}, {300.0, 1}, {300.0, 2}, {800.0, 3},
               {170.0, 0}, {390.0, 1}, {630.0, 2}, {1600.0, 3}, {1800.0, 4}, {1940.0, 4}, {2100.0, 4}};
  for (const Case& c : cases) {
    const double limit = CCapturoDoc::F0Maximum(c.reg);
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz under " << limit << " Hz");
    ASSERT_TRUE(AnalyseVoice(c.f0, c.reg));
    if (c.f0 > limit) {
      EXPECT_TRUE(View()->GetF0() == 0 || View()->GetF0() >= limit) << View()->GetF0();
    } else {
      EXPECT_NEAR(View()->GetF0(), c.f0, c.f0 * 0.02);
    }
    app_.reset();
  }
}

TEST_F(CapturoViewTest, ShiftTogglesTheValuesOfTheBarsOnly) {
  ASSERT_TRUE(Start({"wave", "int", "f0", "oaf", "sgp"}));
  ASSERT_TRUE(Feed(1));
  const int bars[] = {RecordChannel::kIntensity, RecordChannel::kF0, RecordChannel::kOralFlow,
                      RecordChannel::kHighPressure};
  for (int row : bars) ASSERT_FALSE(Bar(row)->IsValueShown()) << row;
  ui::NoteShiftPressed();
  View()->Idle();
  for (int row : bars) EXPECT_TRUE(Bar(row)->IsValueShown()) << row;
  // One press, one toggle.
  View()->Idle();
  for (int row : bars) EXPECT_TRUE(Bar(row)->IsValueShown()) << row;
  ui::NoteShiftPressed();
  View()->Idle();
  for (int row : bars) EXPECT_FALSE(Bar(row)->IsValueShown()) << row;
  EXPECT_NE(dynamic_cast<GraphVUMeter*>(RecordChannel::At(RecordChannel::kWave).gauge), nullptr);
}

// The simulated board's set-up is written by hand: the recorder says once which inputs it
// could not use, and why; a set-up it uses whole says nothing.
TEST_F(CapturoViewTest, InputsTheSimulatedBoardCannotUseAreToldOnce) {
  const auto daqBoxes = [this] {
    return std::count_if(boxes_.begin(), boxes_.end(), [](const std::string& box) { return box.find("daq.ini") != std::string::npos; });
  };
  WriteDaqIni("[Inputs]\r\nChannel0=file missing.raw\r\nChannel3=sin 100 10\r\nChannel5=noise 100 0 -1\r\n"
              "Channel7=constant 5\r\n");
  ASSERT_TRUE(Start({"wave", "oaf"}));
  ASSERT_EQ(daqBoxes(), 1);
  EXPECT_EQ(*std::find_if(boxes_.begin(), boxes_.end(), [](const std::string& box) { return box.find("daq.ini") != std::string::npos; }),
            "The simulated board's daq.ini has inputs it cannot use:\n"
            "Channel0=file missing.raw: the file " + sys::ConfigFolder() + "/missing.raw cannot be read; the input stays silent\n"
            "Channel3=sin 100 10: it names no source; the input keeps its built-in signal\n"
            "Channel5=noise 100 0 -1: the noise seed must be a whole number from 0 to 9007199254740992; the input keeps "
            "its built-in signal.");
  app_.reset();
  boxes_.clear();
  WriteDaqIni("[Inputs]\r\nChannel7=constant 5\r\n");
  ASSERT_TRUE(Start({"wave", "oaf"}));
  EXPECT_EQ(daqBoxes(), 0);
}

TEST_F(CapturoViewTest, AHardwareSettingWhileRecordingKeepsTheWorkFiles) {
  ASSERT_TRUE(Start({"wave", "oaf"}));
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(2));
  ClearDigitalLog();
  View()->OnHardwareSetting(FourCC("oaf "), 0);
  // The display and the front end follow; the recording goes on in the same files.
  EXPECT_FALSE(ElementValues(ReadDigitalLog()).empty());
  ASSERT_NE(Bar(RecordChannel::kOralFlow), nullptr);
  EXPECT_DOUBLE_EQ(Bar(RecordChannel::kOralFlow)->GetMaximum(), RecordChannel::At(RecordChannel::kOralFlow).OptionValue(0));
  ASSERT_TRUE(Feed(1));
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 3u * 2048u * 2u);
  EXPECT_EQ(WorkFileBytes(RecordChannel::kOralFlow), 3u * 512u * 2u);
}

TEST_F(CapturoViewTest, AStandAloneSaveWritesTheChosenFilesAndAcquiresAgain) {
  const std::string folder = Home() + "/capturo-save";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_TRUE(Start({}));
  Doc()->SetChannel(FourCC("wave"), 1);
  Doc()->UpdateAllViews(nullptr);
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(2));
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStop, 0));
  // Cancel keeps the recording.
  auto previous = CFileDialog::SetModalHook([](CFileDialog& dialog) { dialog.PressCancel(); });
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdSave, 0));
  EXPECT_TRUE(View()->IsRecordedNotSaved());
  CFileDialog::SetModalHook([&](CFileDialog& dialog) {
    dialog.ShowFolder(folder.c_str());
    dialog.SetFileNameText("anna");
    dialog.PressOk();
  });
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdSave, 0));
  CFileDialog::SetModalHook(previous);
  EXPECT_FALSE(View()->IsRecordedNotSaved());
  std::vector<std::string> saved;
  for (const auto& entry : fs::directory_iterator(folder)) saved.push_back(entry.path().filename().string());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].substr(0, 5), "anna.");
  EXPECT_GT(fs::file_size(folder + "/" + saved[0]), 2u * 2048u * 2u);
  // Acquisition runs again, into new work files.
  EXPECT_TRUE(View()->IsAcquiring());
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 0u);
  ASSERT_TRUE(Feed(1));
  EXPECT_FALSE(View()->HasToldEnd());
}

TEST_F(CapturoViewTest, TheGaugePagePrintsIntoAPdf) {
  ASSERT_TRUE(Start({"wave", "int", "f0", "oaf", "naf"}));
  ASSERT_TRUE(Feed(3));
  const std::string pdf = Home() + "/capturo-gauges.pdf";
  fs::remove(pdf);
  EXPECT_EQ(View()->PrintToPdf(pdf), 1);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 1000u);
}

TEST_F(CapturoViewTest, AnInputHeldByAnotherProgramIsShownAndClosingIsSafe) {
  QProcess holder;
  const std::string helper = HelperPath();
  holder.start(QString::fromStdString(helper.substr(0, helper.rfind('/')) + "/torvi_daq_holder"), {"0", "0"});
  ASSERT_TRUE(holder.waitForStarted(kPatienceMs) && holder.waitForReadyRead(kPatienceMs));
  ASSERT_EQ(holder.readLine().trimmed().toStdString(), "status 0");
  ASSERT_TRUE(Start({"wave", "/rtv", std::to_string(listener_->Handle())}));
  EXPECT_FALSE(View()->IsAcquiring());
  EXPECT_EQ(Frame()->GetPaneText(2), "Analog input unavailable: nothing is acquired");
  now_ += 10 * kBufferMs;
  View()->Idle();
  EXPECT_EQ(View()->GetBuffersTaken(), 0);
  // Nothing can be recorded; closing tells the analysis program so.
  app_.reset();
  ASSERT_TRUE(PumpUntil([&] { return abort_count_ == 1; }));
  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(kPatienceMs));
}

TEST_F(CapturoViewTest, ABusyThreadSkipsBuffersThatAreStillShownAndStored) {
  ASSERT_TRUE(Start({"wave", "f0"}));
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(1));
  ASSERT_TRUE(Settle());
  const long handed = View()->GetBuffersHandedOver();
  {
    std::lock_guard<std::mutex> lock(View()->GetAnalysisContext()->lock);
    View()->GetAnalysisContext()->hold = true;
  }
  // The first buffer waits for the thread; the next two find it busy.
  ASSERT_TRUE(Feed(3));
  EXPECT_EQ(View()->GetBuffersHandedOver(), handed + 1);
  EXPECT_EQ(View()->GetBuffersTaken(), 4);
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 4u * 2048u * 2u);
  {
    std::lock_guard<std::mutex> lock(View()->GetAnalysisContext()->lock);
    View()->GetAnalysisContext()->hold = false;
  }
  View()->GetAnalysisContext()->wake.notify_all();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(View()->GetBuffersAnalysed(), handed + 1);
}

// A board faster than the event loop's idle retries: the buffers waiting when idle time comes
// are all taken before it ends, each in a pass of its own, so the pool never overflows.
TEST_F(CapturoViewTest, BuffersWaitingWhenIdleTimeComesAreAllTakenBeforeItEnds) {
  ASSERT_TRUE(Start({"wave", "f0"}));
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(1));
  DTBoard* board = Doc()->GetBoard();
  now_ += 5 * kBufferMs;
  ASSERT_TRUE(PumpUntil([&] { return board->GetPendingCount() >= 5; }));
  const long taken = View()->GetBuffersTaken();
  // The framework's own idle work is done by the first pass (count 0); the view's follows.
  app_->OnIdle(1);
  EXPECT_EQ(View()->GetBuffersTaken(), taken + 5);
  EXPECT_EQ(board->GetPendingCount(), 0);
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 6u * 2048u * 2u);
  EXPECT_EQ(board->GetLostBufferCount(), 0);
}

TEST_F(CapturoViewTest, TheFirstBufferAfterTwoAndAHalfSecondsGivesTheOffsets) {
  WriteDaqIni("[Inputs]\r\nChannel3=constant 700\r\nChannel7=constant -300\r\n"
              "Channel11=constant 250\r\nChannel15=constant -120\r\n");
  ASSERT_TRUE(Start({"oaf", "naf", "iop", "sgp"}));
  Doc()->SetOffsets(0, 0, 0, 0);
  View()->OnAirflowCalibration();
  ASSERT_NE(View()->GetCalibrationRequest(), 0u);
  ASSERT_TRUE(Feed(2));
  EXPECT_EQ(Doc()->GetOffset(FourCC("oaf ")), 0);
  now_ += 2500;
  ASSERT_TRUE(Feed(1));
  EXPECT_EQ(View()->GetCalibrationRequest(), 0u);
  EXPECT_NEAR(Doc()->GetOffset(FourCC("oaf ")), 700, 2);
  EXPECT_NEAR(Doc()->GetOffset(FourCC("naf ")), -300, 2);
  EXPECT_NEAR(Doc()->GetOffset(FourCC("iop ")), 250, 2);
  EXPECT_NEAR(Doc()->GetOffset(FourCC("sgp ")), -120, 2);
  // With the offsets taken the pressure bars read zero.
  ASSERT_TRUE(Feed(1));
  EXPECT_NEAR(Bar(RecordChannel::kLowPressure)->GetLevel(), 0, 2);
}

TEST_F(CapturoViewTest, AClientRecordingIsSavedAnnouncedOnceAndEndsTheProgram) {
  ASSERT_TRUE(Start({"wave", "f0", "int", "/rtv", std::to_string(listener_->Handle())}));
  ASSERT_EQ(Doc()->GetStandAlone(), 0);
  const std::string folder = Doc()->GetResultFolder();
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(3));
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStop, 0));
  EXPECT_TRUE(View()->HasToldEnd());
  EXPECT_TRUE(fs::exists(folder + "record.wa1"));
  EXPECT_TRUE(fs::exists(folder + "record.f0"));
  EXPECT_TRUE(fs::exists(folder + "record.int"));
  {
    TraceCapture trace;
    View()->OnCommand(capturo::kCmdStop, 0);
    EXPECT_TRUE(trace.Contains("MessageBeep"));
  }
  app_.reset();
  ASSERT_TRUE(PumpUntil([&] { return eoa_count_ >= 1; }));
  ASSERT_TRUE(AllDelivered());
  EXPECT_EQ(eoa_count_, 1);
  EXPECT_EQ(abort_count_, 0);
}

TEST_F(CapturoViewTest, ASessionEndingWithoutARecordingTellsTheProgram) {
  struct Case {
    const char* name;
    bool record;
  } cases[] = {{"closed without recording", false}, {"closed during a recording", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eoa_count_ = abort_count_ = 0;
    ASSERT_TRUE(Start({"wave", "/rtv", std::to_string(listener_->Handle())}));
    if (c.record) {
      ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
      ASSERT_TRUE(Feed(2));
    }
    app_.reset();
    ASSERT_TRUE(PumpUntil([&] { return abort_count_ >= 1; }));
    ASSERT_TRUE(AllDelivered());
    EXPECT_EQ(abort_count_, 1);
    EXPECT_EQ(eoa_count_, 0);
  }
}

TEST_F(CapturoViewTest, AFullDiskOnAWorkFileStopsTheRecordingWhichIsThenSaved) {
  ASSERT_TRUE(Start({"wave", "int", "/rtv", std::to_string(listener_->Handle())}));
  const std::string folder = Doc()->GetResultFolder();
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(2));
  {
    io::Faults faults;
    faults.pathContains = "~uvorec0";
    faults.writeLimit = 0;
    io::ScopedFaults scoped(faults);
    ASSERT_TRUE(Feed(1));
  }
  EXPECT_FALSE(View()->IsRecording());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("~uvorec0.raw"), std::string::npos) << boxes_[0];
  // Every whole buffer before the fault is in the saved file.
  EXPECT_TRUE(View()->HasToldEnd());
  EXPECT_EQ(fs::file_size(RecordChannel::At(RecordChannel::kWave).workPath), 2u * 2048u * 2u);
  EXPECT_TRUE(fs::exists(folder + "record.wa1"));
  ASSERT_TRUE(PumpUntil([&] { return eoa_count_ == 1; }));
}

TEST_F(CapturoViewTest, ASaveThatLostAFileKeepsTheRecordingForAnotherTry) {
  ASSERT_TRUE(Start({"wave", "int", "/rtv", std::to_string(listener_->Handle())}));
  const std::string folder = Doc()->GetResultFolder();
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(Feed(2));
  {
    io::Faults faults;
    faults.pathContains = "record.int";
    faults.writeLimit = 0;
    io::ScopedFaults scoped(faults);
    ASSERT_TRUE(View()->OnCommand(capturo::kCmdStop, 0));
  }
  // No announcement of a partial set; the message names the lost file.
  EXPECT_FALSE(View()->HasToldEnd());
  EXPECT_TRUE(View()->IsRecordedNotSaved());
  ASSERT_GE(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Cannot create file " + folder + "record.int");
  EXPECT_EQ(fs::file_size(RecordChannel::At(RecordChannel::kWave).workPath), 2u * 2048u * 2u);
  EXPECT_TRUE(View()->IsAcquiring());
  // Room freed: Save delivers the whole set.
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdSave, 0));
  EXPECT_TRUE(View()->HasToldEnd());
  EXPECT_TRUE(fs::exists(folder + "record.int"));
  ASSERT_TRUE(PumpUntil([&] { return eoa_count_ == 1; }));
  EXPECT_EQ(abort_count_, 0);
}

// The work files' names are fixed: while another recorder writes them, the board recorder touches
// none of them, and its Start says who records; once that recording is over it records.
TEST_F(CapturoViewTest, WhileAnotherRecorderHoldsTheWorkFilesItsTakeIsLeftAlone) {
  const std::string work = sys::TemporaryFolder() + "/~uvorec0.raw";
  ASSERT_TRUE(io::WriteAllAtomic(work, "another take"));
  auto other = LibRecorderClaim::Take(sys::TemporaryFolder() + "/", LibRecorderClaim::kExchangeFiles,
                                      {"Tapiro", "Timbrix", LibRecorderClaim::Use::Recording});
  ASSERT_TRUE(other);
  ASSERT_TRUE(Start({"wave", "int"}));
  EXPECT_TRUE(boxes_.empty()) << "nothing to say before a recording is asked for";
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  EXPECT_FALSE(View()->IsRecording());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].rfind("Capturo cannot record now: Timbrix is recording with Tapiro", 0), 0u) << boxes_[0];
  std::string kept;
  ASSERT_TRUE(io::ReadAll(work, kept));
  EXPECT_EQ(kept, "another take");
  EXPECT_FALSE(View()->HasToldEnd()) << "the program still waits for this recorder's take";
  other.reset();
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  EXPECT_TRUE(View()->IsRecording());
  ASSERT_TRUE(Feed(2));
  EXPECT_EQ(WorkFileBytes(RecordChannel::kWave), 2u * 2048u * 2u);
}

// A Stop read before the first buffer: no file is written and none passes for the take; the
// program hears that no recording comes.
TEST_F(CapturoViewTest, AStopBeforeAnyBufferSaysNothingWasRecordedAndAborts) {
  ASSERT_TRUE(Start({"wave", "int"}));
  const std::string folder = Doc()->GetResultFolder();
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStop, 0));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].rfind("Nothing was recorded", 0), 0u) << boxes_[0];
  EXPECT_TRUE(View()->HasToldEnd());
  EXPECT_FALSE(fs::exists(folder + "record.wa1"));
  ASSERT_TRUE(PumpUntil([&] { return abort_count_ == 1; }));
  ASSERT_TRUE(AllDelivered());
  EXPECT_EQ(eoa_count_, 0);
  EXPECT_EQ(abort_count_, 1);
}

// A temporary folder that refuses the work files: the recording is refused with one message
// naming them, and the analysis program hears that no recording comes.
TEST_F(CapturoViewTest, WorkFilesThatCannotBeMadeRefuseTheRecordingWithOneMessage) {
  io::Faults faults;
  faults.pathContains = "~uvorec";
  faults.failCreate = true;
  io::ScopedFaults scoped(faults);
  ASSERT_TRUE(Start({"wave", "int"}));
  EXPECT_TRUE(boxes_.empty()) << "nothing to say before a recording is asked for";
  ASSERT_TRUE(View()->OnCommand(capturo::kCmdStart, 0));
  EXPECT_FALSE(View()->IsRecording());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].rfind("Cannot create file ", 0), 0u) << boxes_[0];
  for (const char* file : {"~uvorec0.raw", "~uvorec3.raw"}) EXPECT_NE(boxes_[0].find(file), std::string::npos) << file;
  EXPECT_TRUE(View()->HasToldEnd());
  ASSERT_TRUE(PumpUntil([&] { return abort_count_ == 1; }));
  ASSERT_TRUE(AllDelivered());
  EXPECT_EQ(abort_count_, 1);
  EXPECT_EQ(eoa_count_, 0);
}

}  // namespace
}  // namespace torvi::test
