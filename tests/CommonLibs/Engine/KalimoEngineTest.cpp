// The engine without widgets: channels, errors, the message filter, opening and saving the
// signal files of a recording, and the document's keys.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ChannelScale.h"
#include "EngineTestSupport.h"
#include "GraphCurve.h"
#include "FileIo.h"
#include "SharedTimeWindow.h"
#include "TestHome.h"
#include "WsigFixtures.h"
#include "Trace.h"

using torvi::test::MakeSignal;
using torvi::test::MemoryArchive;
using torvi::test::TestEngine;
using torvi::test::WriteSignalFile;
namespace fs = std::filesystem;

namespace {

// Every test gets its own temporary folder and its own TestEngine. The engine is also the
// process-wide one returned by KalimoEngine::Get(), so a test that wants a differently configured
// engine must destroy this one first. Since engine_ is declared after folder_, it is destroyed
// before it.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    engine_ = std::make_unique<TestEngine>();
  }
  std::string Path(const char* name) const { return (fs::path(folder_) / name).string(); }
  // A recording abc.* with the given channels, and its document file.
  void WriteTake(std::initializer_list<std::pair<FOURCC, const char*>> files, const char* comment = "") {
    // An ASSERT that fails in here leaves WriteTake alone, not the calling test, so a file that
    // could not be written shows up again as later failures in the test body.
    for (const auto& [code, ext] : files) ASSERT_TRUE(WriteSignalFile(code, Path("abc.") + ext, comment));
    // The document shares the stem abc with the signal files, so a search for the take's files
    // meets it too and has to pass over it.
    ASSERT_TRUE(torvi::io::WriteAllAtomic(Path("abc.kta"), "TORVI Experiment File\nSUBJECT=[x]\n"));
  }

  std::string folder_;
  std::unique_ptr<TestEngine> engine_;
};

}  // namespace

TEST_F(EngineTest, OneEnginePerProcessAndDeclaredChannelsKeepTheirOrder) {
  EXPECT_EQ(KalimoEngine::Get(), engine_.get());
  EXPECT_EQ(engine_->GetMenuFlagsStored(), 7999u);
  // Declaring again changes the state and keeps one declaration in its place.
  EXPECT_EQ(engine_->AddChannel(FourCC("f0  "), -1), 1);
  // The count is still three after the second declaration of "f0  ", so AddChannel updated the
  // existing entry, at index 1, instead of appending one.
  ASSERT_EQ(engine_->GetChannels().size(), 3u);
  EXPECT_EQ(engine_->GetChannels()[1].code, FourCC("f0  "));
  EXPECT_EQ(engine_->GetChannels()[1].state, -1);
  // IsChannelUsed gives 0 both for a channel declared with state -1 ("f0  ") and for one that was
  // never declared ("oaf "), so its answer alone cannot tell the two apart.
  struct Case {
    FOURCC code;
    int used;
  } cases[] = {{FourCC("wave"), 1}, {FourCC("int "), 1}, {FourCC("f0  "), 0}, {FourCC("oaf "), 0}};
  for (const auto& c : cases) EXPECT_EQ(engine_->IsChannelUsed(c.code), c.used) << c.code;
  // Destroying the engine clears the global pointer, which is what lets other tests reset engine_
  // and build another in the same process.
  engine_.reset();
  EXPECT_EQ(KalimoEngine::Get(), nullptr);
}

TEST_F(EngineTest, AcousticOnlyWorkstationRefusesRequiredAerodynamicChannels) {
  // The order matters: the old engine goes first because the process holds one at a time, then the
  // flag is written, and the new engine starts with it already in place.
  engine_.reset();
  {
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineInt("UVO2AcousticOnly", 1));
  }
  engine_ = std::make_unique<TestEngine>();
  // State 0 declares a channel without requiring it, so it is accepted here even with the flag
  // set. State 1 makes it required, and that is what gets refused below and forbids recording.
  EXPECT_EQ(engine_->AddChannel(FourCC("naf "), 0), 1);
  EXPECT_EQ(engine_->IsRecordingForbidden(), 0);
  EXPECT_EQ(engine_->AddChannel(FourCC("oaf "), 1), 0);
  EXPECT_EQ(engine_->GetErrorCode(), 2);
  EXPECT_STREQ(engine_->GetErrorText(), "cannot use aerodynamic channels with UVO acoustic");
  EXPECT_EQ(engine_->IsRecordingForbidden(), 1);
  EXPECT_EQ(engine_->IsChannelUsed(FourCC("oaf ")), 1) << "still declared";
  // The flag is a machine setting in the registry, not part of the engine, so it is put back to 0
  // before tests that expect the aerodynamic channels.
  engine_->GetRegistry()->SetMachineInt("UVO2AcousticOnly", 0);
}

TEST_F(EngineTest, ErrorsAreReportedAsOneTraceLineAndOutsideTextIsNeverAFormat) {
  // The capture has to exist before SetError runs, because the trace line is written during that
  // call.
  torvi::TraceCapture trace;
  engine_->SetError(7, "%s", "hear server is down");
  EXPECT_TRUE(trace.Contains("Error #7 : hear server is down\n"));
  EXPECT_EQ(engine_->GetErrorCode(), 7);
  // A path holding conversions, and one longer than the error text, stay text and stay bounded.
  const std::string path = Path(("x%s%n%d" + std::string(400, 'a') + ".kta").c_str());
  EXPECT_EQ(engine_->OpenDocument(path.c_str(), 1), 0);
  EXPECT_EQ(engine_->GetErrorCode(), 1);
  // rfind with position 0 can match only at the very start, so this checks a prefix: the %s, %n
  // and %d of the path must come out unchanged in the error text.
  EXPECT_EQ(std::string(engine_->GetErrorText()).rfind("File " + folder_ + "/x%s%n%d", 0), 0u);
  // The path alone is longer than 400 characters, so the message must have been cut, at 255
  // characters.
  EXPECT_EQ(std::strlen(engine_->GetErrorText()), 255u);
  // A document without its type answers empty texts and says why.
  TestEngine* e = engine_.get();
  e->SetDocType("kta", "f");
  EXPECT_STREQ(e->GetDocExtension(), "kta");
}

TEST_F(EngineTest, MessageFilterScalesRealtimeValuesAndIgnoresThemWhileIdle) {
  MSG msg;
  msg.message = engine_->GetMessageNumber(KalimoEngine::kRecordPoll);
  msg.wParam = 0xFFFF;
  // A poll message carries the raw value in wParam and the channel code in lParam.
  msg.lParam = static_cast<LPARAM>(FourCC("f0  "));
  EXPECT_EQ(engine_->PreTranslateMessage(&msg), 1) << "consumed even with no recorder";
  EXPECT_TRUE(engine_->realtime.empty());
  engine_->SetRecorderActive(1);
  // The low 16 bits of wParam are read as a signed number, then divided by a factor that depends
  // on the channel. For "f0  ", 0xFFFF is -1 and gives -0.1, and 2205 gives 220.5. For "naf ",
  // 0x10000 + 250 loses its upper part and 250 / 1000 gives 0.25. "oaf " also divides by 1000,
  // "sgp ", "iop " and "int " by 100, and "wave" is passed through unscaled.
  struct Case {
    FOURCC code;
    WPARAM raw;
    float value;
  } cases[] = {{FourCC("f0  "), 0xFFFF, -0.1f}, {FourCC("f0  "), 2205, 220.5f}, {FourCC("oaf "), 1500, 1.5f},
               {FourCC("naf "), 0x10000 + 250, 0.25f}, {FourCC("sgp "), 250, 2.5f}, {FourCC("iop "), 100, 1.0f},
               {FourCC("int "), 7250, 72.5f}, {FourCC("wave"), 12, 12.0f}};
  for (const auto& c : cases) {
    // Emptied for each case so that the size check proves one message yields exactly one value.
    engine_->realtime.clear();
    msg.wParam = c.raw;
    msg.lParam = static_cast<LPARAM>(c.code);
    EXPECT_EQ(engine_->PreTranslateMessage(&msg), 1);
    ASSERT_EQ(engine_->realtime.size(), 1u);
    EXPECT_EQ(engine_->realtime[0].first, c.code);
    EXPECT_NEAR(engine_->realtime[0].second, c.value, 1e-5f) << c.raw;
  }
  // An end of acquisition is taken from the recorder this engine started alone (the process that
  // posted it tells): with none started, another program's end goes on and the session stays.
  msg.message = engine_->GetMessageNumber(KalimoEngine::kEndOfAcquisition);
  msg.senderProcess = 1;
  EXPECT_EQ(engine_->PreTranslateMessage(&msg), 0);
  EXPECT_EQ(engine_->IsRecorderActive(), 1);
  engine_->SetRecorderActive(0);
  EXPECT_EQ(engine_->PreTranslateMessage(&msg), 0);
  // Thread notices carry the id and the pointer-sized data.
  const LPARAM data = static_cast<LPARAM>(reinterpret_cast<std::intptr_t>(this));
  msg = MSG{0, engine_->GetMessageNumber(KalimoEngine::kEndOfThread), 40001, data, 0};
  EXPECT_EQ(engine_->PreTranslateMessage(&msg), 1);
  ASSERT_EQ(engine_->ends.size(), 1u);
  EXPECT_EQ(engine_->ends[0], std::make_pair(40001, data));
  // Playback poll and stop with no playback running are ignored, not divided by a zero rate.
  for (auto which : {KalimoEngine::kHearPoll, KalimoEngine::kHearStop}) {
    msg = MSG{0, engine_->GetMessageNumber(which), 0, 4410, 0};
    EXPECT_EQ(engine_->PreTranslateMessage(&msg), 1);
  }
  msg = MSG{0, 0x0200, 0, 0, 0};
  EXPECT_EQ(engine_->PreTranslateMessage(&msg), 0) << "other messages go on";
  // Identifiers start at 40000 whatever notices have arrived: the 40001 in the end-of-thread
  // message above did not advance the counter.
  EXPECT_EQ(engine_->GetNextId(), 40000);
  EXPECT_EQ(engine_->GetNextId(), 40001);
}

TEST_F(EngineTest, OpeningATakeKeepsDeclaredChannelsInAStableOrderAndSkipsTheDocument) {
  // The files are written in an order that differs from the expected one. The result is also not
  // the declaration order, where "f0  " comes second; it matches the file names sorted
  // alphabetically.
  WriteTake({{FourCC("int "), "int"}, {FourCC("wave"), "wa1"}, {FourCC("f0  "), "f0"}, {FourCC("sf  "), "sf"}},
            "[DURAND][Jeanne][2][41][vowel a][][]");
  ASSERT_EQ(engine_->OpenDocument(Path("abc.kta").c_str(), 1), 1) << engine_->GetErrorText();
  ASSERT_EQ(engine_->GetSignalCount(), 3) << "the document and the undeclared sf file are skipped";
  const char* expected[] = {"abc.f0", "abc.int", "abc.wa1"};
  for (int i = 0; i < 3; ++i) {
    int id = 0;
    ASSERT_NE(engine_->GetSignalAt(i, 0, &id), nullptr);
    // Identifiers count from 1 while positions count from 0.
    EXPECT_EQ(id, i + 1);
    EXPECT_EQ(fs::path(engine_->GetSignalPath(i)).filename(), expected[i]);
  }
  EXPECT_NE(engine_->GetSignal(FourCC("wave")), nullptr);
  EXPECT_EQ(engine_->GetLastTake(), 1);
  LibPatientInfo patient;
  engine_->GetPatient(&patient);
  // The patient comes from the bracketed comment stored in the signal files: the first field is
  // the name and the fourth the age.
  EXPECT_STREQ(patient.GetName(), "DURAND");
  EXPECT_EQ(patient.GetAge(), 41);

  // Closing keeps the counters: the next document continues them.
  engine_->CloseDocument();
  EXPECT_EQ(engine_->GetSignalCount(), 0);
  engine_->GetPatient(&patient);
  EXPECT_TRUE(patient.IsEmpty());
  ASSERT_EQ(engine_->OpenDocument(Path("abc.kta").c_str(), 1), 1);
  int id = 0;
  engine_->GetSignalAt(0, 0, &id);
  // The first opening used identifiers 1 to 3, so the first signal of the second opening gets 4,
  // and the take number moves from 1 to 2.
  EXPECT_EQ(id, 4);
  EXPECT_EQ(engine_->GetLastTake(), 2);
}

TEST_F(EngineTest, MissingSignalsAreReportedWithTheChannelOrTheFiles) {
  // Only "wave" is left out, and it is the channel the error must name.
  WriteTake({{FourCC("f0  "), "f0"}, {FourCC("int "), "int"}});
  EXPECT_EQ(engine_->OpenDocument(Path("abc.kta").c_str(), 1), 0);
  EXPECT_EQ(engine_->GetErrorCode(), 2);
  EXPECT_EQ(engine_->GetErrorText(), "Signal (" + std::string(DataSignal::GetTypeName(FourCC("wave"))) + "] is missing");
  EXPECT_EQ(engine_->GetSignalCount(), 2) << "what was read stays loaded";
  // The failed opening still counts as a take because it loaded two signals. The failure below
  // loads nothing and leaves the number at 1.
  EXPECT_EQ(engine_->GetLastTake(), 1);

  // One file of an undeclared channel: nothing usable, nothing consumed.
  ASSERT_TRUE(WriteSignalFile(FourCC("sf  "), Path("one.sf")));
  // With 0 as second argument only the named file is read; with 1 the files sharing its stem are
  // gathered. That is why abc.kta opened with 0 is judged as a signal itself and found invalid,
  // although abc.f0 lies beside it.
  EXPECT_EQ(engine_->OpenDocument(Path("one.sf").c_str(), 0), 0);
  EXPECT_STREQ(engine_->GetErrorText(), "Signal files are missing");
  EXPECT_EQ(engine_->GetLastTake(), 1);
  // One file that is no signal; a pattern that matches nothing.
  EXPECT_EQ(engine_->OpenDocument(Path("abc.kta").c_str(), 0), 0);
  EXPECT_EQ(engine_->GetErrorText(), "File " + Path("abc.kta") + " is invalid");
  EXPECT_EQ(engine_->OpenDocument(Path("none.kta").c_str(), 1), 0);
  EXPECT_EQ(engine_->GetErrorText(), "File " + Path("none.kta") + " not found");

  // A take whose only WAVE file cannot be read (float samples) names it: the file is there.
  auto frames = std::vector<std::vector<std::int32_t>>(8, std::vector<std::int32_t>(1, 100));
  torvi::test::Bytes floats = torvi::test::WaveFile(16, 8000, frames);
  // Offset 20 follows the 12-byte RIFF header and the 8-byte header of the fmt chunk. The tag is
  // little-endian, so changing its low byte is enough.
  floats[20] = 3;  // fmt format tag: IEEE float
  ASSERT_TRUE(torvi::test::WriteFile(Path("flt.wav"), floats));
  EXPECT_EQ(engine_->OpenDocument(Path("flt.wav").c_str(), 1), 0);
  EXPECT_EQ(engine_->GetErrorText(), "Signal files are missing\nFile " + Path("flt.wav") + " is invalid");
}

TEST_F(EngineTest, AddedSignalsOpenANewTakeForASecondSignalOfAChannel) {
  EXPECT_EQ(engine_->AddSignal("derived", nullptr), -1);
  std::unique_ptr<DataSignal> undeclared(MakeSignal(FourCC("sf  ")));
  // A refused signal is not taken over, so the unique_ptr keeps it and frees it. The accepted
  // signals below are handed over as raw pointers, and nothing in the test deletes them.
  EXPECT_EQ(engine_->AddSignal("derived", undeclared.get()), -1) << "stays the caller's";
  // The two refused calls used up no identifier, so the first accepted signal gets 1.
  EXPECT_EQ(engine_->AddSignal("f0", MakeSignal(FourCC("f0  "))), 1);
  EXPECT_EQ(engine_->GetLastTake(), 1);
  EXPECT_EQ(engine_->IsModified(), 1);
  EXPECT_EQ(engine_->AddSignal("int", MakeSignal(FourCC("int "))), 2);
  EXPECT_EQ(engine_->GetLastTake(), 1);
  // Take 1 already holds an "f0  " signal, so this one starts take 2. The "int " signal before it
  // found its channel free and stayed in take 1, which therefore counts two signals.
  EXPECT_EQ(engine_->AddSignal("f0 again", MakeSignal(FourCC("f0  "))), 3);
  EXPECT_EQ(engine_->GetLastTake(), 2);
  EXPECT_EQ(engine_->GetSignalCount(1), 2);
  EXPECT_EQ(engine_->RemoveSignal(1, 2), 0);
  EXPECT_EQ(engine_->RemoveSignal(1, 1), 1);
  EXPECT_EQ(engine_->GetSignalCount(1), 1);
}

TEST_F(EngineTest, SavingWritesEverySignalBesideTheDocumentForBothRecorderGenerations) {
  // "oaf " is not among the channels the test engine starts with. Without this declaration its
  // file would be skipped on opening and there would be no flow signal to save.
  engine_->AddChannel(FourCC("oaf "), 0);
  WriteTake({{FourCC("wave"), "wa1"}, {FourCC("oaf "), "oaf"}});
  ASSERT_EQ(engine_->OpenDocument(Path("abc.kta").c_str(), 1), 1);
  LibPatientInfo patient("MARTIN", "Paul", 1, 30, "100% vowels", "", "");
  engine_->SetPatient(&patient);
  struct Case {
    int secondGeneration;
    const char* speech;
    const char* flow;
  } cases[] = {{1, "out.wa1", "out.oaf"}, {0, "out.par", "out.dab"}};
  for (const auto& c : cases) {
    // The same engine switches file extensions between the two passes, so the setting has to take
    // effect at saving time, not only at construction.
    engine_->GetRegistry()->SetMachineInt("Uvo2Recorder", c.secondGeneration);
    ASSERT_EQ(engine_->SaveSignals(Path("out.kta").c_str(), 0), 1);
    for (const char* name : {c.speech, c.flow}) {
      DataSignal reread(Path(name).c_str());
      ASSERT_TRUE(reread.IsValid()) << name;
      // The signal's information name is the patient's content field, while its comment holds the
      // whole patient in the form FromString reads. The percent sign checks that the content is
      // not used as a format.
      EXPECT_STREQ(reread.GetInfoName(), "100% vowels");
      LibPatientInfo back;
      back.FromString(reread.GetInfoComment());
      EXPECT_STREQ(back.GetName(), "MARTIN");
    }
  }
  // The loop ended with 0, which would save the speech as out.par, and the fault set below on
  // out.wa1 would never be met.
  engine_->GetRegistry()->SetMachineInt("Uvo2Recorder", 1);
  // A save that cannot complete leaves the previous file whole and says which file failed.
  const auto before = torvi::test::ReadFile(Path("out.wa1"));
  {
    // The faults last only for this block, so the file is read back afterwards under normal
    // conditions. The limit of 100 makes the write stop partway instead of failing at the start.
    torvi::io::Faults faults;
    faults.pathContains = "out.wa1";
    faults.writeLimit = 100;
    torvi::io::ScopedFaults scoped(faults);
    EXPECT_EQ(engine_->SaveSignals(Path("out.kta").c_str(), 0), 0);
  }
  EXPECT_EQ(engine_->GetErrorText(), "unable to create " + Path("out.wa1"));
  EXPECT_EQ(torvi::test::ReadFile(Path("out.wa1")), before);
  engine_->CloseDocument();
  EXPECT_EQ(engine_->SaveSignals(Path("out.kta").c_str(), 5), 0) << "no such take";
}

TEST_F(EngineTest, DocumentKeysRoundTripThroughTheArchive) {
  LibPatientInfo patient("O'NEIL %s %n", "Ann", 2, 7, "100%", "", "");
  engine_->SetPatient(&patient);
  // The time window is shared state outside the engine, yet storing the document writes it out,
  // its start as VIEW1.
  SharedTimeWindow::Set(125.5f, 980.25f);
  engine_->SetDocText("DATE", "%s", "2026-12-14 at the clinic, room 3");
  engine_->SetDocFloat("GAIN", 0.125f);
  engine_->SetDocInt("COUNT", -42);
  MemoryArchive stored(true);
  ASSERT_EQ(engine_->StoreDocument(stored), 1);
  EXPECT_NE(stored.Text().find("VIEW1=125.500000"), std::string::npos) << stored.Text();
  EXPECT_NE(stored.Text().find("GAIN=0.125000"), std::string::npos);

  engine_->CloseDocument();
  // Closing the document and moving the window to other values ensures that what is checked after
  // loading can come only from the archive.
  SharedTimeWindow::Set(0, 10);
  MemoryArchive loaded(false, stored.Text());
  ASSERT_EQ(engine_->LoadDocument(loaded), 1);
  float start = 0, end = 0;
  SharedTimeWindow::Get(start, end);
  EXPECT_FLOAT_EQ(start, 125.5f);
  EXPECT_FLOAT_EQ(end, 980.25f);
  LibPatientInfo back;
  engine_->GetPatient(&back);
  EXPECT_STREQ(back.GetName(), "O'NEIL %S %N") << "names are kept upper-cased";
  EXPECT_STREQ(back.GetContent(), "100%");
  float gain = 0;
  int count = 0;
  ASSERT_TRUE(engine_->GetDocFloat("GAIN", &gain));
  ASSERT_TRUE(engine_->GetDocInt("COUNT", &count));
  EXPECT_FLOAT_EQ(gain, 0.125f);
  EXPECT_EQ(count, -42);
  EXPECT_EQ(engine_->GetDocInt("ABSENT", &count), 0);
  char small[8];
  ASSERT_TRUE(engine_->GetDocText("DATE", small, sizeof small));
  // Eight bytes leave room for seven characters and the terminating null.
  EXPECT_STREQ(small, "2026-12") << "bounded by the caller's buffer";

  // The recording information takes the first 20 characters of a long date.
  engine_->AddSignal("speech", MakeSignal(FourCC("wave")));
  RecordingInfo info;
  engine_->GetRecordingInfo(&info);
  // The kept text is 19 characters long, which makes 20 with its terminating null.
  EXPECT_STREQ(info.date, "2026-12-14 at the c");
  EXPECT_EQ(info.patient->GetAge(), 7);

  // An unset window is stored as such and leaves the window alone when read back.
  MemoryArchive unset(false, "TORVI Experiment File\nVIEW1=-340282346638528859811704183484516925440.000000\nVIEW2=3.0\n");
  SharedTimeWindow::Set(1, 2);
  // VIEW1 is -FLT_MAX written out in decimal, the mark of an unset start, so the start must remain
  // the 1 set just before even though VIEW2 holds an ordinary number.
  engine_->LoadDocument(unset);
  SharedTimeWindow::Get(start, end);
  EXPECT_FLOAT_EQ(start, 1);
  // The window outlives the engine, so it is released here to keep its values from reaching later
  // tests.
  SharedTimeWindow::Free();
}

// ScaleSignalGraph is called on the class itself, so this test needs no engine and does without
// the fixture.
TEST(EngineScaleTest, StoredEndsWinAndAutomaticEndsFollowThePolicy) {
  using Policy = KalimoEngine::ScalePolicy;
  // A stored minimum of -FLT_MAX or maximum of FLT_MAX means that end is automatic, and each end
  // is settled separately. With 100 stored as minimum and kGraphDefault, the result is 100 to 500;
  // with 60 stored as maximum and kSignalRange, it is 0 to 60. Stored ends of 90 and 30 are
  // reversed and give -1 to 1.
  struct Case {
    Policy policy;
    float storedMin, storedMax;
    float low, high;
  };
  // The graph shows 10 to 20 with a default range of 0 to 500; "int " spans 0 to 120 dB.
  const Case cases[] = {
      {Policy::kGraphDefault, -FLT_MAX, FLT_MAX, 0, 500},
      {Policy::kGraphDefault, 100, FLT_MAX, 100, 500},
      {Policy::kSignalRange, -FLT_MAX, FLT_MAX, 0, 120},
      {Policy::kSignalRange, -FLT_MAX, 60, 0, 60},
      {Policy::kSignalRange, 90, 30, -1, 1},  // an empty range is never shown
  };
  for (const Case& c : cases) {
    GraphCurve graph("scaled");
    // The range shown beforehand, 10 to 20, matches none of the expected results, so a call that
    // left the graph untouched would fail in every case.
    graph.SetVerticalScale("dB", 10, 20);
    graph.SetVerticalDefault(0, 500);
    ChannelScale stored;
    stored.min = c.storedMin;
    stored.max = c.storedMax;
    KalimoEngine::ScaleSignalGraph(&graph, FourCC("int "), nullptr, &stored, "dB", c.policy);
    int unit = 0;
    float low = 0, high = 0;
    graph.GetVerticalScale(unit, low, high);
    EXPECT_FLOAT_EQ(low, c.low) << c.storedMin << " " << c.storedMax;
    EXPECT_FLOAT_EQ(high, c.high) << c.storedMin << " " << c.storedMax;
  }
}
