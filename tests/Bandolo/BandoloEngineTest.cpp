// The digital tape engine in its application, offscreen and without recorder: the panel, the
// paced track writer on a virtual clock, a full disk, tracks moving from the temporary folder to
// the document on save (by rename or by copy), the erase question, Save As, closing in the
// middle of a recording, and which commands each state allows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CButton.h"
#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "CommonStrings.h"
#include "DisplayManager.h"
#include "EngineCommands.h"
#include "FileIo.h"
#include "GraphText.h"
#include "KalimoEngineBandolo.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WsigFixtures.h"

namespace fs = std::filesystem;
using Engine = KalimoEngineBandolo;
using namespace torvi::engine;

namespace {

// Virtual time in milliseconds. It moves only when a test adds to it and is not reset between
// tests, so tests may rely on differences, never on its absolute value.
std::uint32_t g_now = 1000;

// Runs the whole application for each test, with three things replaced: the clock, the message
// boxes and the folder for documents. No recorder delivers sound, so tests push sample blocks and
// idle passes into the engine by hand.
class BandoloEngineTest : public ::testing::Test {
 protected:
  // The clock and the message presenter go in before the application exists, so that nothing
  // during start-up uses the real ones. The last assertion matters because the helpers dereference
  // E() without checking it.
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    torvi::SetClockSource([] { return g_now; });
    // The low four bits of the style give the set of buttons. Yes/No/Cancel is answered No,
    // OK/Cancel gets answer_, and anything else gets OK. The text is stored first, so a test can
    // check a question whatever its answer.
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) -> int {
      messages_.push_back(message.text);
      if ((message.style & 0xF) == torvi::MB_YESNOCANCEL) return static_cast<int>(torvi::IDNO);
      if ((message.style & 0xF) == torvi::MB_OKCANCEL) return answer_;
      return torvi::IDOK;
    });
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Bandolo");
    ASSERT_TRUE(app_->InitInstance());
    app_->RunIdlePasses(3);
    ASSERT_NE(E(), nullptr);
  }
  // The application goes first, while the presenter is still installed: its lambda captures this
  // fixture, and closing may still raise a message. Faults are cleared here too, because a test
  // may leave some injected.
  void TearDown() override {
    app_.reset();
    torvi::SetUserMessagePresenter(previous_);
    torvi::SetClockSource({});
    torvi::io::ClearFaults();
    fs::remove_all(folder_);
  }
  // Looked up on each call rather than stored, so it stays right after a document is reopened. It
  // gives null when the current engine is of another type.
  Engine* E() const { return dynamic_cast<Engine*>(KalimoEngine::Get()); }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  // A ramp that restarts after 1000 samples: Block(1500, -700) runs from -700 to 299, then from
  // -700 to -201. Different first values make blocks distinguishable when they are read back. Keep
  // first + 999 within the range of a short.
  static std::vector<short> Block(std::size_t count, short first) {
    std::vector<short> b(count);
    for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<short>(first + static_cast<short>(i % 1000));
    return b;
  }
  // Stands in for the recorder's delivery. Some tests pass a temporary block that is gone before
  // the next OnIdle, so the engine cannot rely on this pointer after the call.
  void Feed(const std::vector<short>& block) { E()->OnSpeechBlock(block.data(), static_cast<int>(block.size())); }
  // Asks through a throwaway CCmdUI, the way a menu would, so no menu item has to exist for the
  // command.
  bool Enabled(UINT id) const {
    CCmdUI state(id);
    E()->OnUpdateCommandUI(&state);
    return state.IsEnabled() != FALSE;
  }
  static std::vector<short> Samples(const std::string& path, LONG* rate = nullptr) {
    LONG r = 0;
    std::vector<short> samples;
    TapeTrackFile::ReadSamples(path, &r, &samples);
    if (rate) *rate = r;
    return samples;
  }
  // A recording of those blocks on the selected track, stopped.
  void Record(const std::vector<std::vector<short>>& blocks) {
    // No idle pass runs between the blocks and the stop, so a test that finds them in the file
    // also shows that OnStop writes what is still queued. The assertion leaves this helper only,
    // not the calling test.
    E()->OnStartRecording();
    ASSERT_TRUE(E()->IsRecordingTrack());
    for (const auto& b : blocks) Feed(b);
    E()->OnStop();
  }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
  // Texts in order of appearance; back() is the latest one.
  std::vector<std::string> messages_;
  // Reply to the next OK/Cancel questions, such as the one before erasing a track. Tests set it to
  // IDCANCEL to refuse.
  int answer_ = torvi::IDOK;
};

TEST_F(BandoloEngineTest, ThePanelHoldsFiveTracksTheTransportAndTheMeter) {
  DisplayManager* dm = app_->GetView()->GetDisplayManager();
  ASSERT_EQ(dm->GetRowCount(0), 3);
  EXPECT_EQ(dm->GetColumnCount(0, 1), 5);
  EXPECT_EQ(dm->GetColumnCount(0, 2), 4);
  for (int i = 0; i < Engine::kTrackCount; ++i) {
    ASSERT_NE(E()->GetTrackButton(i), nullptr);
    EXPECT_EQ(E()->GetTrackButton(i)->GetWindowText(), "Track " + std::to_string(i + 1));
  }
  EXPECT_NE(E()->GetLevelMeter(), nullptr);
  int show = 0;
  CRect window;
  CPoint maxSize, maxPosition, minTrack, maxTrack;
  E()->GetFrameLayout(&show, &window, &maxSize, &maxPosition, &minTrack, &maxTrack);
  // The window is 532 - 32 = 500 wide and 332 - 32 = 300 high. The smallest and largest tracking
  // sizes below have the same values, so the frame cannot be resized.
  EXPECT_EQ(window, CRect(32, 32, 532, 332));
  EXPECT_EQ(minTrack, CPoint(500, 300));
  EXPECT_EQ(maxTrack, CPoint(500, 300));
  // No recorder runs here: Record is disabled once the panel is drawn.
  ASSERT_NE(E()->GetTransportButton(Engine::kRecord), nullptr);
  EXPECT_FALSE(E()->GetTransportButton(Engine::kRecord)->IsWindowEnabled());

  // A click on a track button reaches the engine through the view and selects the track.
  QWidget* button = E()->GetTrackButton(2)->Widget();
  ASSERT_NE(button, nullptr);
  static_cast<QPushButton*>(button)->click();
  QApplication::processEvents();
  EXPECT_EQ(E()->GetSelectedTrack(), 2);
  // The selected track is shown by its button being held pushed, so changing the selection must
  // also release the earlier button.
  EXPECT_EQ(E()->GetTrackButton(2)->GetState(), BST_PUSHED);
  EXPECT_STREQ(E()->GetTitle()->GetText(), "Free track");
  // The Action menu's command selects another: the previous button is released.
  E()->OnProgramCommand(4);
  EXPECT_EQ(E()->GetSelectedTrack(), 4);
  EXPECT_EQ(E()->GetTrackButton(2)->GetState(), 0u);
}

// Follows the queue over virtual time: nothing is written at 50 ms, everything at 110 ms, a burst
// at the next due pass, and the remainder at the stop.
TEST_F(BandoloEngineTest, TheWriterKeepsEachBlockWholeAndPacesItsWrites) {
  E()->SelectTrack(0);
  E()->OnStartRecording();
  ASSERT_TRUE(E()->IsRecordingTrack());
  const std::string path = E()->GetTrackPath(0);
  EXPECT_TRUE(TapeTrackFile::IsTemporaryTrack(path));
  const auto a = Block(1500, -700), b = Block(2048, 100), c = Block(700, 3000);
  Feed(a);
  Feed(b);
  g_now += 50;
  E()->OnIdle();
  // After 50 ms the pass is not due yet: the file holds just its 20-byte header, and both blocks
  // wait in the queue.
  EXPECT_EQ(torvi::io::FileSize(path), 20);
  EXPECT_EQ(E()->GetQueuedBlockCount(), 2u);
  Feed(c);
  g_now += 60;
  E()->OnIdle();
  // More than 100 ms since the start: every queued block at once, each with its own length.
  EXPECT_EQ(E()->GetQueuedBlockCount(), 0u);
  // 1500 + 2048 + 700 = 4248 samples of two bytes, plus the header, make 8516 bytes. Padding or
  // cutting blocks to a common length would change this size.
  EXPECT_EQ(torvi::io::FileSize(path), 20 + 2 * (1500 + 2048 + 700));
  // A burst after a stall: still written at the next due pass, the queue stays bounded.
  for (int i = 0; i < 6; ++i) Feed(c);
  g_now += 101;
  E()->OnIdle();
  EXPECT_EQ(E()->GetQueuedBlockCount(), 0u);
  // This block gets no idle pass, so OnStop has to write it before closing the file.
  Feed(a);
  E()->OnStop();
  EXPECT_FALSE(E()->IsRecordingTrack());
  LONG rate = 0;
  const auto samples = Samples(path, &rate);
  EXPECT_EQ(rate, static_cast<LONG>(E()->GetRealtimeSpeechRate()));
  std::vector<short> expected;
  // The expected order is a, b, the first c, the six of the burst, then the a written by the stop.
  // Comparing samples catches lost, repeated or swapped blocks that a size check could miss.
  for (const auto* block : {&a, &b, &c, &c, &c, &c, &c, &c, &c, &a}) expected.insert(expected.end(), block->begin(), block->end());
  EXPECT_EQ(samples, expected);
  EXPECT_EQ(E()->GetTransportButton(Engine::kRecord)->GetState(), 0u);
  // The level is the largest absolute sample: a spans -700 to 299, which gives 700.
  EXPECT_EQ(Engine::BlockLevel(a.data(), 1500), 700);
  // The absolute value of -32768 is 32768, one more than a short can hold, so the level is capped
  // at 32767.
  const short full[] = {12, -32768, 5};
  EXPECT_EQ(Engine::BlockLevel(full, 3), 32767);
}

TEST_F(BandoloEngineTest, AFullDiskStopsTheRecordingKeepsTheTrackAndSaysSo) {
  E()->SelectTrack(1);
  torvi::io::Faults faults;
  faults.pathContains = "~Bandotemp";
  // Room for the header and 500 samples, while the block fed below needs 4096 bytes. Creating the
  // track therefore succeeds, and the failure comes during a write.
  faults.writeLimit = 20 + 1000;
  torvi::io::ScopedFaults scoped(faults);
  E()->OnStartRecording();
  ASSERT_TRUE(E()->IsRecordingTrack());
  Feed(Block(2048, 0));
  g_now += 150;
  E()->OnIdle();
  // The failed write ends the recording within the idle pass itself, without a call to OnStop.
  EXPECT_FALSE(E()->IsRecordingTrack());
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("disk may be full"), std::string::npos);
  const std::int64_t size = torvi::io::FileSize(E()->GetTrackPath(1));
  // The header must survive, but how much of the interrupted block remains is left open, hence a
  // range instead of an exact size.
  EXPECT_GE(size, 20);
  EXPECT_LE(size, 1020);
  // A track that cannot be created is said, and nothing records.
  torvi::io::Faults create;
  create.failCreate = true;
  torvi::io::InjectFaults(create);
  E()->SelectTrack(3);
  E()->OnStartRecording();
  EXPECT_FALSE(E()->IsRecordingTrack());
  EXPECT_NE(messages_.back().find("could not be created"), std::string::npos);
  // The path is emptied again after the failed creation, so the track does not point to a file
  // that does not exist.
  EXPECT_TRUE(E()->GetTrackPath(3).empty());
}

TEST_F(BandoloEngineTest, SavingMovesTemporaryTracksBesideTheDocument) {
  const std::string doc = Path("session.kip");
  // An older first track of that name is replaced.
  torvi::test::TapeHeaderFields old;
  // Here torvi::test::TapeTrackFile builds the bytes of a track file; it is not the engine's class
  // of the same name. The planted samples differ from the recording, so the later comparison shows
  // which file won.
  ASSERT_TRUE(torvi::test::WriteFile(Path("session.dt0"), torvi::test::TapeTrackFile(old, torvi::test::Bytes(8, 1))));
  E()->SelectTrack(0);
  Record({Block(300, 1)});
  E()->SelectTrack(1);
  Record({Block(200, 2)});
  // Taken before the save, because saving changes the engine's paths to the ones beside the
  // document.
  const std::string temp0 = E()->GetTrackPath(0), temp1 = E()->GetTrackPath(1);
  {
    // The rename crosses file systems for the second track: it is copied, then removed.
    torvi::io::Faults faults;
    // The filter matches the second track's temporary file alone, so one save exercises both the
    // rename and the copy.
    faults.pathContains = "~Bandotemp.dt1";
    faults.failRename = true;
    torvi::io::ScopedFaults scoped(faults);
    ASSERT_TRUE(Document()->OnSaveDocument(doc.c_str()));
  }
  EXPECT_EQ(E()->GetTrackPath(0), Path("session.dt0"));
  EXPECT_EQ(E()->GetTrackPath(1), Path("session.dt1"));
  EXPECT_FALSE(torvi::io::Exists(temp0));
  EXPECT_FALSE(torvi::io::Exists(temp1));
  EXPECT_EQ(Samples(Path("session.dt0")), Block(300, 1));
  EXPECT_EQ(Samples(Path("session.dt1")), Block(200, 2));

  // Save As: the new document gets copies, the old one keeps its own.
  const std::string other = Path("copy.kip");
  // The tracks now belong to session.kip and are no longer temporary, so moving them would rob the
  // first document. They have to be copied.
  ASSERT_TRUE(Document()->OnSaveDocument(other.c_str()));
  EXPECT_EQ(Samples(Path("copy.dt0")), Block(300, 1));
  EXPECT_EQ(Samples(Path("session.dt0")), Block(300, 1));
  EXPECT_EQ(E()->GetTrackPath(0), Path("copy.dt0"));

  // Reopened: the tracks are found beside the document, with their dates.
  ASSERT_TRUE(app_->GetDocTemplate()->OpenDocumentFile(doc.c_str()) != nullptr);
  app_->RunIdlePasses(3);
  EXPECT_EQ(E()->GetTrackPath(0), Path("session.dt0"));
  EXPECT_EQ(E()->GetTrackPath(1), Path("session.dt1"));
  EXPECT_TRUE(E()->GetTrackPath(2).empty());
  E()->SelectTrack(0);
  // rfind with position 0 can match only at the beginning, so this tests the prefix and leaves the
  // date open.
  EXPECT_EQ(std::string(E()->GetTitle()->GetText()).rfind("Data recorded on ", 0), 0u);
}

TEST_F(BandoloEngineTest, AFailedMoveLeavesTheOlderFileAndFailsTheSave) {
  const std::string doc = Path("take.kip");
  torvi::test::TapeHeaderFields old;
  const auto olderBytes = torvi::test::TapeTrackFile(old, torvi::test::Bytes(8, 1));
  ASSERT_TRUE(torvi::test::WriteFile(Path("take.dt0"), olderBytes));
  E()->SelectTrack(0);
  Record({Block(300, 1)});
  const std::string temp = E()->GetTrackPath(0);
  torvi::io::Faults faults;
  // The filter names the destination. The rename fails, and the copy that replaces it stops after
  // 10 bytes, less than a header. The temporary recording does not match and stays readable.
  faults.pathContains = "take.dt0";
  faults.failRename = true;
  faults.writeLimit = 10;
  torvi::io::ScopedFaults scoped(faults);
  EXPECT_FALSE(Document()->OnSaveDocument(doc.c_str()));
  // Cleared before reading back, so the checks see the real files.
  torvi::io::ClearFaults();
  EXPECT_EQ(torvi::test::ReadFile(Path("take.dt0")), olderBytes);
  // The engine keeps pointing to the temporary file and the document stays modified, so the
  // recording is still reachable and can be saved again.
  EXPECT_EQ(E()->GetTrackPath(0), temp);
  EXPECT_EQ(Samples(temp), Block(300, 1));
  EXPECT_TRUE(Document()->IsModified());
}

TEST_F(BandoloEngineTest, RecordingOverAUsedTrackAsksFirst) {
  const std::string doc = Path("asked.kip");
  E()->SelectTrack(0);
  Record({Block(100, 5)});
  ASSERT_TRUE(Document()->OnSaveDocument(doc.c_str()));
  const auto before = torvi::test::ReadFile(Path("asked.dt0"));
  answer_ = torvi::IDCANCEL;
  E()->OnStartRecording();
  EXPECT_FALSE(E()->IsRecordingTrack());
  EXPECT_EQ(messages_.back(), "You are going to erase a track");
  // Unchanged bytes show that the question comes before the file is opened for writing.
  EXPECT_EQ(torvi::test::ReadFile(Path("asked.dt0")), before);
  answer_ = torvi::IDOK;
  Record({Block(50, 9)});
  // The earlier take had 100 samples. Finding exactly 50 shows that the file is replaced and no
  // old tail is left behind.
  EXPECT_EQ(Samples(Path("asked.dt0")), Block(50, 9));
  EXPECT_EQ(E()->GetTrackPath(0), Path("asked.dt0"));
}

TEST_F(BandoloEngineTest, ATrackTooShortForItsHeaderIsFreeButStillAskedFor) {
  const std::string doc = Path("short.kip");
  ASSERT_TRUE(Document()->OnSaveDocument(doc.c_str()));
  // Ten bytes cannot hold the 20-byte header. The file is planted after the save and found when
  // the document is reopened.
  ASSERT_TRUE(torvi::test::WriteFile(Path("short.dt0"), torvi::test::Bytes(10, 7)));
  ASSERT_TRUE(app_->GetDocTemplate()->OpenDocumentFile(doc.c_str()) != nullptr);
  app_->RunIdlePasses(3);
  ASSERT_EQ(E()->GetTrackPath(0), Path("short.dt0"));
  E()->SelectTrack(0);
  EXPECT_STREQ(E()->GetTitle()->GetText(), "Free track");
  E()->OnPlay();
  EXPECT_FALSE(E()->IsPlayingTrack());
  answer_ = torvi::IDCANCEL;
  E()->OnStartRecording();
  // The question depends on a file being there, not on its being playable, so even an unreadable
  // file is not overwritten silently.
  EXPECT_EQ(messages_.back(), "You are going to erase a track");
  EXPECT_FALSE(E()->IsRecordingTrack());
  EXPECT_EQ(torvi::io::FileSize(Path("short.dt0")), 10);
}

TEST_F(BandoloEngineTest, ClosingInTheMiddleOfARecordingLeavesACompleteTrack) {
  E()->SelectTrack(2);
  E()->OnStartRecording();
  const std::string path = E()->GetTrackPath(2);
  Feed(Block(1500, 7));
  Feed(Block(1500, 8));
  E()->CloseDocument();
  EXPECT_FALSE(E()->IsRecordingTrack());
  EXPECT_EQ(E()->GetSelectedTrack(), -1);
  // Both blocks were still queued, as no idle pass ran. Closing writes them: 20 + 2 * 3000 = 6020
  // bytes.
  EXPECT_EQ(torvi::io::FileSize(path), 20 + 2 * 3000);
}

TEST_F(BandoloEngineTest, EachStateAllowsItsCommands) {
  // Nothing selected.
  EXPECT_FALSE(Enabled(kCmdStartRecording));
  EXPECT_FALSE(Enabled(kCmdPlay));
  EXPECT_FALSE(Enabled(kCmdStop));
  // Called directly despite the disabled command: the handler has its own check and tells the user
  // what to do.
  E()->OnStartRecording();
  EXPECT_EQ(messages_.back(), "First, select a track");
  E()->OnPlay();
  EXPECT_EQ(messages_.back(), "First, select a track");
  // Selected and idle.
  E()->SelectTrack(1);
  EXPECT_TRUE(Enabled(kCmdStartRecording));
  // Play is allowed for any selected idle track, even a free one; OnPlay itself then declines to
  // start.
  EXPECT_TRUE(Enabled(kCmdPlay));
  EXPECT_FALSE(Enabled(kCmdStop));
  CCmdUI check(kCmdProgramFirst + 1);
  E()->OnUpdateCommandUI(&check);
  EXPECT_EQ(check.GetCheck(), 1);
  // A free track plays nothing.
  E()->OnPlay();
  EXPECT_FALSE(E()->IsPlayingTrack());
  // Recording: only Stop; selection is ignored; Record again is refused.
  E()->OnStartRecording();
  ASSERT_TRUE(E()->IsRecordingTrack());
  EXPECT_FALSE(Enabled(kCmdStartRecording));
  EXPECT_FALSE(Enabled(kCmdPlay));
  EXPECT_TRUE(Enabled(kCmdStop));
  // Takes the same route as a click on the fourth track button, which must not change the track
  // while it is being written.
  E()->OnCommand(Engine::kFirstTrackButton + 3, 0);
  EXPECT_EQ(E()->GetSelectedTrack(), 1);
  E()->OnStartRecording();
  EXPECT_TRUE(E()->IsRecordingTrack());
  E()->OnStop();
  EXPECT_TRUE(Enabled(kCmdStartRecording));
  // The end of a playback releases Play.
  CButton* play = E()->GetTransportButton(Engine::kPlay);
  // Nothing really plays here, so the button is pushed by hand to give the playback's end
  // something to release.
  play->SetState(TRUE);
  E()->OnHearStop(0);
  EXPECT_EQ(play->GetState(), 0u);
  EXPECT_FALSE(E()->IsPlayingTrack());
}

}  // namespace
