// The editor as the user meets it: the form's radio buttons and edits, the availability of the
// commands in the menu and the toolbar, the messages of Convert, a batch started from the form
// with its progress in the status pane and the batch bar, closing during a batch, Save, Help,
// and the toolbar's tip and fly-by text. Offscreen, real widgets, scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QKeyEvent>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CChunkelApp.h"
#include "CChunkelDoc.h"
#include "CChunkelView.h"
#include "CDialog.h"
#include "CMainFrame.h"
#include "ChunkelCommands.h"
#include "ChunkelTestFiles.h"
#include "Clock.h"
#include "DesktopOpener.h"
#include "DialogControlExtras.h"
#include "FakeAudioBackend.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "MMaudio.h"
#include "MessageBoxPresenter.h"
#include "RiffConvert.h"
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WsigFixtures.h"

using chunkel::CChunkelApp;
using chunkel::CChunkelDoc;
using chunkel::CChunkelView;
using chunkel::CMainFrame;
using chunkel::RiffConvert;
using chunkel::test::Folder;
using chunkel::test::MonoWave;
using chunkel::test::OldFile;
using chunkel::test::Written;
namespace t = torvi::test;
namespace fs = std::filesystem;

namespace {

// Boxes answered by a script (from any thread), prompts answered in turn, the folder picker's
// choice.
using Scripted = torvi::test::ScriptedPrompts;

// Starts a whole editor for each test and drives it as the user would: clicks go to the form,
// commands go through the frame, and results are read back from the view, the document and the
// status panes. A batch runs on the document's worker thread, so tests that start one pump this
// thread's events until it ends.
class ChunkelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    t::EnsureApplication();
    app_ = std::make_unique<CChunkelApp>();
    app_->SetArguments({});
    ASSERT_TRUE(app_->InitInstance());
    frame_ = app_->GetMainFrame();
    // Each pointer is got through the one before it, so a null ends the set-up here and the test
    // body does not run.
    ASSERT_NE(frame_, nullptr);
    view_ = app_->GetView();
    ASSERT_NE(view_, nullptr);
    doc_ = view_->GetDocument();
    ASSERT_NE(doc_, nullptr);
    // Events queued during start-up are delivered now, so that they cannot disturb the first
    // checks of a test.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed half-way, and then doc_ may still be null. The worker
    // is stopped before the application goes, since it works on the document.
    if (doc_ != nullptr) doc_->StopWorker();
    app_.reset();
  }
  CDialog& Form() { return view_->Form(); }
  void Click(int id) { Form().ClickDlgButton(id); }
  // As the user types into an edit: every keystroke notifies.
  void TypeInto(int id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(Form().GetDlgItem(id));
    ASSERT_NE(edit, nullptr);
    // With the old text selected, the first key replaces it and the rest append. An empty text
    // sends no key and leaves the edit as it was.
    edit->selectAll();
    for (char c : text) {
      const QString key(QChar::fromLatin1(c));
      // The key code is 0; the edit takes the character from the event's text.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
      QApplication::sendEvent(edit, &press);
    }
  }
  // Asks for the command's state directly, so no toolbar refresh is needed first. The state starts
  // as enabled, and what is returned is whatever OnUpdateCmdUI left in it; the check mark is
  // handed out only when asked for.
  BOOL Enabled(UINT id, int* check = nullptr) {
    CCmdUI state(id);
    state.Enable(TRUE);
    frame_->OnUpdateCmdUI(&state);
    if (check != nullptr) *check = state.GetCheck();
    return state.IsEnabled();
  }
  // Toolbar actions are found by the command id kept in their "torviCommand" property. This gives
  // the state the button really shows, which changes with UpdateToolBarStates, whereas Enabled
  // asks the handlers.
  QAction* Button(UINT id) {
    for (QAction* action : frame_->Widget()->findChild<QToolBar*>()->actions()) {
      if (action->property("torviCommand").toUInt() == id) return action;
    }
    return nullptr;
  }
  // The source folder of a batch, as Select folder sets it.
  void SelectFolder(Scripted& script, const std::string& folder) {
    // The choice is set just for this command. Convert asks the picker again for the target
    // folder, so a batch test scripts a second choice before it converts.
    script.PickFolder(folder);
    frame_->OnCmdMsg(chunkel::ID_SELECT_FOLDER);
    script.PickFolder("");
  }

  // The test owns the application alone; the raw pointers below are borrowed from it and must not
  // be used after app_.reset().
  std::unique_ptr<CChunkelApp> app_;
  CMainFrame* frame_ = nullptr;
  CChunkelView* view_ = nullptr;
  CChunkelDoc* doc_ = nullptr;
};

TEST_F(ChunkelWindow, SourceRadiosSetTheirRowAndTypingCopiesTheExtensionToTheSuffix) {
  struct Row {
    int control;
    int format;
    const char* extension;
    const char* suffix;
  };
  const Row rows[] = {{1000, 1, "wav", ""}, {1001, 2, "wa1", "wa1"}, {1008, 3, "p*", "*"}, {1007, 4, "dt*", "*"},
                      {1002, 5, "raw", ""}, {1003, 6, "raw", ""},    {1004, 7, "rux", ""}, {1005, 8, "txt", ""},
                      {1006, 9, "txt", ""}};
  // The rows run in one form without a reset, so each click must also clear what the row before it
  // left: after 1007 the suffix is "*", and 1002 has to empty it.
  for (const Row& row : rows) {
    Click(row.control);
    EXPECT_EQ(view_->GetSourceFormat(), row.format) << row.control;
    // The view's own write of the extension never reaches the change handler, which would copy
    // the extension over the row's suffix.
    EXPECT_EQ(Form().GetDlgItemText(chunkel::IDC_SOURCE_EXT), row.extension) << row.control;
    EXPECT_EQ(Form().GetDlgItemText(chunkel::IDC_SUFFIX), row.suffix) << row.control;
  }
  Click(1008);
  EXPECT_EQ(view_->GetOpenFilter(), "Vortem (*.p*) | *.p*||");

  // Two keystrokes, "p" and then "0". Unlike the click above, typing does reach the change
  // handler, so the suffix goes from "*" to "p0".
  TypeInto(chunkel::IDC_SOURCE_EXT, "p0");
  EXPECT_EQ(view_->GetSourceExtension(), "p0");
  EXPECT_EQ(Form().GetDlgItemText(chunkel::IDC_SUFFIX), "p0");
  // A new click discards the typed texts and puts back the row's own.
  Click(1000);
  EXPECT_EQ(Form().GetDlgItemText(chunkel::IDC_SOURCE_EXT), "wav");
  EXPECT_EQ(Form().GetDlgItemText(chunkel::IDC_SUFFIX), "");

  // The target format must reach both the view and the document.
  Click(1014);
  EXPECT_EQ(view_->GetTargetFormat(), 9);
  EXPECT_EQ(Form().GetDlgItemText(chunkel::IDC_TARGET_EXT), "txt");
  EXPECT_EQ(doc_->GetTargetFormat(), 9);
  EXPECT_FALSE(Form().IsDlgItemEnabled(1011));
  EXPECT_FALSE(Form().IsDlgItemEnabled(1017));
}

TEST_F(ChunkelWindow, CommandsAreAvailableAsTheSourceAllows) {
  Scripted script;
  const std::string folder = Folder("avail");
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 2205));
  // The extension p01 matches the pattern p* of control 1008, which the batch further down uses.
  for (int i = 0; i < 3; ++i) Written(folder, "old" + std::to_string(i) + ".p01", OldFile(40000));
  // The vectors below list the states in this order. The fifth, 32779, stays 0 until a worker
  // runs.
  const UINT ids[] = {32772, 32773, 32774, 32778, 32779, 57601};
  auto states = [&] {
    std::vector<int> seen;
    for (UINT id : ids) seen.push_back(Enabled(id) ? 1 : 0);
    return seen;
  };
  // Refreshes the buttons. The vectors from states() do not depend on it, but the Button checks
  // do.
  frame_->UpdateToolBarStates();
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0, 0, 0})) << "no source";
  EXPECT_FALSE(Button(chunkel::ID_FILE_OPEN)->isEnabled());
  EXPECT_FALSE(Button(chunkel::ID_SELECT_FOLDER)->isEnabled());

  Click(1000);
  frame_->UpdateToolBarStates();
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 0, 0, 1})) << "a source format";
  EXPECT_TRUE(Button(chunkel::ID_FILE_OPEN)->isEnabled());

  // A folder is enough to enable the first command, Convert, though no signal is open yet.
  SelectFolder(script, folder);
  EXPECT_EQ(states(), (std::vector<int>{1, 1, 0, 0, 0, 1})) << "a path";

  ASSERT_NE(app_->OpenDocumentFile(wave.c_str()), nullptr);
  frame_->UpdateToolBarStates();
  EXPECT_EQ(states(), (std::vector<int>{1, 1, 1, 1, 0, 1})) << "an open signal";
  EXPECT_TRUE(Button(chunkel::ID_PLAY)->isEnabled());
  // Opening a file leaves the list of recent files empty.
  EXPECT_TRUE(app_->GetRecentFiles().empty());

  // A batch whose converter waits on its first box: the worker runs until the box is answered.
  std::atomic<bool> release{false};
  // The answer may be asked for on the worker's thread, hence the atomic flag. Questions with
  // "extra" in them are answered at once; any other box holds the worker until release is set.
  Scripted blocking([&](const torvi::UserMessage& m) {
    if (m.text.find("extra") != std::string::npos) return torvi::IDNO;
    while (!release.load()) QThread::msleep(1);
    return torvi::IDOK;
  });
  Click(1008);
  Click(1010);
  SelectFolder(blocking, folder);
  blocking.PickFolder(Folder("avail-out"));
  // A single byte is no signal file, so converting it raises a box that holds the worker. Without
  // such a box the batch could be over before the checks below are made.
  Written(folder, "bad.p00", {'x'});
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  ASSERT_TRUE(doc_->IsWorkerRunning());
  int check = 0;
  EXPECT_FALSE(Enabled(32772, &check)) << "no second Convert while the worker runs";
  // Convert carries a check mark while the worker runs and loses it afterwards.
  EXPECT_EQ(check, 1);
  EXPECT_TRUE(Enabled(32779));
  // This has to come before the wait below, or the worker would stay in its box and the wait could
  // not succeed.
  release = true;
  // The wait handles this thread's events while the worker finishes.
  EXPECT_TRUE(t::PumpUntil([&] { return !doc_->IsWorkerRunning(); }));
  EXPECT_FALSE(Enabled(32779));
  EXPECT_TRUE(Enabled(32772, &check));
  EXPECT_EQ(check, 0);
}

// Convert looks for the source format first, then the target format, then the path, and reports
// the first one missing. Each step here supplies one more, so that the next message comes up.
TEST_F(ChunkelWindow, ConvertSaysWhatIsMissing) {
  Scripted script;
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"Please, define a source format"}));
  // The refused command still leaves its "Processing..." in the status.
  EXPECT_EQ(view_->GetStatus(), "Processing...");

  script.Clear();
  Click(1000);
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"Please, define a target format"}));

  script.Clear();
  Click(1010);
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  // Both formats are set now, so what is missing is a file or folder.
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"Selection non valid"}));

  script.Clear();
  const std::string folder = Folder("notfolder");
  // The file exists and has the right extension, so it is turned down for not being a folder.
  script.PickFolder(Written(folder, "plain.wav", MonoWave(8000, 10)));
  // The folder picker gives folders only: a file picked is no choice at all.
  frame_->OnCmdMsg(chunkel::ID_SELECT_FOLDER);
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_TRUE(doc_->GetPathName().empty());
}

TEST_F(ChunkelWindow, ASuffixOverSevenCharactersIsRefusedWithTheTooLongMessage) {
  Scripted script;
  const std::string folder = Folder("suffix");
  Written(folder, "a.wav", MonoWave(8000, 100));
  Click(1000);
  Click(1010);
  SelectFolder(script, folder);
  // Eight characters, one over the limit of seven.
  Form().SetDlgItemText(chunkel::IDC_SUFFIX, "_longer8");
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"Please enter no more than 7 characters."}));
  // The refusal comes before a worker is started.
  EXPECT_FALSE(doc_->IsWorkerRunning());
  EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "a.wav");
}

TEST_F(ChunkelWindow, OneFileConvertedFromTheFormShowsItsResult) {
  Scripted script;
  const std::string folder = Folder("onefile");
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 2205));
  Click(1000);
  Click(1009);
  ASSERT_NE(app_->OpenDocumentFile(wave.c_str()), nullptr);
  // The answer "=" puts the result next to the source: take.wav becomes take.txt in the same
  // folder, with the extension of target 1009.
  script.Type({"="});
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  const std::string ok = wave + " => " + folder + "/take.txt OK";
  EXPECT_EQ(view_->GetStatus(), ok);
  // The view's status and the first pane must agree.
  EXPECT_EQ(frame_->GetPaneText(0), ok);
  EXPECT_TRUE(fs::exists(folder + "/take.txt"));

  // After a change of source the file is opened again in the current format before converting.
  Click(1000);
  // Clicking a source radio, even the one already chosen, drops the signal but keeps the path,
  // which is what lets Convert open the file again.
  EXPECT_FALSE(doc_->HasSignal());
  EXPECT_EQ(doc_->GetPathName(), wave);
  // Escape stands for Cancel in the target prompt.
  script.Type({"\x1b"});
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  EXPECT_EQ(view_->GetStatus(), wave) << "Cancel in the prompt leaves the path";
}

TEST_F(ChunkelWindow, ABatchFromTheFormReportsEachFileAndCancelStopsIt) {
  Scripted script;
  const std::string source = Folder("twelve");
  const std::string target = Folder("twelve-out");
  for (int i = 0; i < 12; ++i) Written(source, "s" + std::to_string(i) + ".p01", OldFile(40000));
  Click(1008);
  Click(1012);
  SelectFolder(script, source);
  // The files are counted when the folder is selected, and the same count sets the range of the
  // batch bar, 0 to 12, before anything is converted.
  EXPECT_EQ(view_->GetStatus(), "12 Files to process");
  int lower = -1, upper = -1;
  Form().GetProgressRange(chunkel::IDC_BATCH_BAR, lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 12);

  script.PickFolder(target);
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  // Read before this thread's events are pumped, so the pane still shows the count to do.
  EXPECT_EQ(frame_->GetPaneText(0), "12 Files to process");
  ASSERT_TRUE(t::PumpUntil([&] { return frame_->GetPaneText(0) == "12 files processed"; }));
  EXPECT_EQ(Form().GetProgressPos(chunkel::IDC_BATCH_BAR), 12);
  // The last progress text can arrive while the worker is still ending, so its end is awaited
  // separately. The next Convert needs it gone.
  EXPECT_TRUE(t::PumpUntil([&] { return !doc_->IsWorkerRunning(); }));

  // Cancel seen after the first file of the next batch.
  Scripted cancelling([&](const torvi::UserMessage& m) {
    // A question with "extra" in it gets No; other boxes get the default answer of their style, so
    // none of them holds up the batch.
    return m.text.find("extra") != std::string::npos ? torvi::IDNO : torvi::DefaultUserMessageAnswer(m.style);
  });
  // The source folder is still selected, so this choice is the target.
  cancelling.PickFolder(target);
  view_->OnCancel();  // a Cancel given while nothing ran does not stop the next batch
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  // Cancel is sent right behind Convert while the worker is already going. How many files get done
  // is therefore open, and the checks ask only for fewer than 12.
  frame_->OnCmdMsg(chunkel::ID_CANCEL_BATCH);
  ASSERT_TRUE(t::PumpUntil([&] { return !doc_->IsWorkerRunning(); }));
  // The closing text may be handled after the worker has ended, so it has a wait of its own.
  ASSERT_TRUE(t::PumpUntil([&] { return frame_->GetPaneText(0).find("Process canceled") != std::string::npos; }));
  const std::string text = frame_->GetPaneText(0);
  // std::stoi stops at the first character that is no digit, so "3 files processed" gives 3.
  const int done = std::stoi(text);
  EXPECT_LT(done, 12);
  EXPECT_EQ(text, std::to_string(done) + " files processed | Process canceled");
}

// If closing simply blocked until the worker ended, the worker would wait for its box and the box
// for this thread, and neither would go on. OnClose has to keep handling events while it waits.
TEST_F(ChunkelWindow, ClosingDuringABatchAnswersTheWorkersBoxAndWaits) {
  // The boxes are those of the interface thread: a worker's box waits for this thread's loop.
  std::atomic<int> boxes{0};
  const auto previous = torvi::SetUserMessagePresenter(torvi::ui::MakeInterfaceThreadPresenter(
      [&](const torvi::UserMessage& m) {
        ++boxes;
        return m.text.find("extra") != std::string::npos ? torvi::IDNO : torvi::IDOK;
      }));
  const std::string source = Folder("closing");
  const std::string target = Folder("closing-out");
  // Three bytes are no signal file, so converting any of the six raises a box.
  for (int i = 0; i < 6; ++i) Written(source, "b" + std::to_string(i) + ".p01", {'b', 'a', 'd'});
  Click(1008);
  Click(1012);
  // Returning true means that a folder was chosen. The hook found here is kept and put back at the
  // end; the second call below replaces the test's own hook, so its result is not needed.
  const auto previousPicker = torvi::ui::SetFolderPickerHook([&](const std::string&, std::string& folder) {
    folder = source;
    return true;
  });
  frame_->OnCmdMsg(chunkel::ID_SELECT_FOLDER);
  ASSERT_EQ(doc_->GetPathName(), source);
  torvi::ui::SetFolderPickerHook([&](const std::string&, std::string& folder) {
    folder = target;
    return true;
  });
  frame_->OnCmdMsg(chunkel::ID_CONVERT);
  ASSERT_TRUE(doc_->IsWorkerRunning());
  // Each unreadable file raises a box from the worker; closing must keep answering them.
  EXPECT_TRUE(frame_->OnClose());
  EXPECT_FALSE(doc_->IsWorkerRunning());
  // Closing may stop the batch early, so the number of boxes is open between one and more.
  EXPECT_GE(boxes.load(), 1);
  // The presenter and the hook refer to locals of this test and must be replaced before these go
  // out of scope.
  torvi::SetUserMessagePresenter(previous);
  torvi::ui::SetFolderPickerHook(previousPicker);
}

TEST_F(ChunkelWindow, SaveLeavesTheOpenedFileAsItWas) {
  Scripted script;
  const std::string folder = Folder("ctrl-s");
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 500));
  std::string before;
  // The bytes are taken before the editor opens the file, for the comparison at the end.
  ASSERT_TRUE(torvi::io::ReadAll(wave, before));
  Click(1000);
  ASSERT_NE(app_->OpenDocumentFile(wave.c_str()), nullptr);
  KeyPress key;
  key.key = 'S';
  // Ctrl+S, with the main window active and enabled. The key is reported as handled although the
  // Save command is disabled, and nothing is written and no box appears.
  key.modifiers = FCONTROL;
  key.mainWindowActive = TRUE;
  key.mainWindowEnabled = TRUE;
  EXPECT_TRUE(frame_->PreTranslateKey(key));
  EXPECT_FALSE(Enabled(chunkel::ID_FILE_SAVE));
  std::string after;
  ASSERT_TRUE(torvi::io::ReadAll(wave, after));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(app_->GetRecentFiles().empty());
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(ChunkelWindow, HelpHandsThePdfToTheDesktopAndSaysWhenItCannot) {
  Scripted script;
  std::vector<std::string> opened;
  int answer = 42;
  // The opener reads answer by reference, so changing the variable changes the next result: 42
  // counts as opened, 31 as failed and brings up the message.
  const auto previous = torvi::ui::SetDesktopOpener([&](const std::string& path) {
    opened.push_back(path);
    return answer;
  });
  frame_->OnCmdMsg(chunkel::ID_HELP);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], CChunkelApp::HelpFilePath());
  EXPECT_NE(opened[0].find("/Chunkel Help.pdf"), std::string::npos);
  EXPECT_TRUE(script.Shown().empty());
  answer = 31;
  frame_->OnCmdMsg(chunkel::ID_HELP);
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"Cannot open '" + opened[0] + "'"}));
  // The opener refers to locals of this test, so the previous one is put back before they end.
  torvi::ui::SetDesktopOpener(previous);
}

TEST_F(ChunkelWindow, ToolbarShowsImagesWithTipsAndFlyByTexts) {
  EXPECT_EQ(frame_->GetToolBarImageCount(), 9);
  EXPECT_EQ(frame_->GetPaneCount(), 4);
  QAction* play = Button(chunkel::ID_PLAY);
  ASSERT_NE(play, nullptr);
  // The tip is the short name by the button; the status tip is the longer text for the message
  // pane.
  EXPECT_EQ(play->toolTip().toStdString(), "Playback");
  EXPECT_EQ(play->statusTip().toStdString(), "Play audio file");
  // Hovering shows the prompt in the message pane.
  auto* window = qobject_cast<QMainWindow*>(frame_->Widget());
  ASSERT_NE(window, nullptr);
  window->show();
  QToolBar* bar = window->findChild<QToolBar*>();
  QWidget* button = bar->widgetForAction(play);
  ASSERT_NE(button, nullptr);
  // Qt sends this event when the mouse enters a button. It is passed up through the parents to the
  // main window, which shows its text in the status bar.
  QStatusTipEvent tip(play->statusTip());
  QApplication::sendEvent(button, &tip);
  EXPECT_EQ(frame_->GetPaneText(0), "Play audio file");
}

TEST_F(ChunkelWindow, TheFormHasItsTemplatesSizeAndTheProgressMessagesReachIt) {
  const CSize size = view_->GetFormSize();
  EXPECT_GT(size.cx, size.cy);
  EXPECT_GE(view_->Widget()->width(), size.cx);
  // A progress message built by hand: wParam is the number of files done, and a nonzero lParam
  // marks the batch as canceled.
  MSG msg;
  msg.message = chunkel::WM_BATCH_PROGRESS;
  msg.wParam = 3;
  msg.lParam = 1;
  // The range comes first, so that position 3 lies inside it.
  view_->SetBatchRange(5);
  app_->PreTranslateMessage(&msg);
  EXPECT_EQ(frame_->GetPaneText(0), "3 files processed | Process canceled");
  EXPECT_EQ(Form().GetProgressPos(chunkel::IDC_BATCH_BAR), 3);
}

TEST_F(ChunkelWindow, ThePlaybackTimerCarriesThePositionToThePlayBar) {
  torvi::audio::FakeAudioBackend fake;
  // The clock outlives the test's body: the editor, ended in TearDown, still reads it.
  static std::atomic<std::uint32_t> now;
  // Set apart from the declaration, because a static is initialized once and a repeated run in the
  // same process must start from 1000 again.
  now = 1000;
  torvi::SetClockSource([] { return now.load(); });
  // The backend is a local of this test, so it has to be taken out again before the body ends.
  torvi::audio::SetBackend(&fake);
  Scripted script;
  // 40 s of signal: the bar counts milliseconds past 16 bits.
  const std::string wave = Written(Folder("playbar"), "long.wav", MonoWave(1000, 40000));
  Click(1000);
  ASSERT_NE(app_->OpenDocumentFile(wave.c_str()), nullptr);
  EXPECT_FALSE(frame_->IsFollowingPlayback()) << "no timer wakes an idle editor";
  frame_->OnCmdMsg(chunkel::ID_PLAY);
  EXPECT_TRUE(frame_->IsFollowingPlayback());
  // The tick is called by hand, so the range can be checked without waiting for the real timer.
  frame_->OnTimer(chunkel::kPlaybackTimer);
  int lower = -1, upper = -1;
  Form().GetProgressRange(chunkel::IDC_PLAY_BAR, lower, upper);
  EXPECT_EQ(upper, 40000);
  // The clock jumps 60 s, beyond the 40 s of signal, so playback is due to end and the bar must
  // stop at 40000 instead of running past it.
  now += 60000;
  EXPECT_TRUE(t::PumpUntil([&] {
    frame_->OnTimer(chunkel::kPlaybackTimer);
    return Form().GetProgressPos(chunkel::IDC_PLAY_BAR) == 40000;
  }));
  // The tick after the end stops the timer.
  frame_->OnTimer(chunkel::kPlaybackTimer);
  EXPECT_FALSE(frame_->IsFollowingPlayback());
  // A second Play after the end plays again; Play once more stops it.
  frame_->OnCmdMsg(chunkel::ID_PLAY);
  EXPECT_TRUE(doc_->GetPlayer()->IsPlaying());
  frame_->OnCmdMsg(chunkel::ID_PLAY);
  EXPECT_FALSE(doc_->GetPlayer()->IsPlaying());
  // Stopping ends the sound at once, but the timer goes on until its next tick finds the player
  // stopped.
  EXPECT_TRUE(frame_->IsFollowingPlayback());
  frame_->OnTimer(chunkel::kPlaybackTimer);
  EXPECT_FALSE(frame_->IsFollowingPlayback()) << "a stopped playback stops the timer";
  // The document lets go of its player while the fake backend is still in place; the backend and
  // the clock are removed after that.
  doc_->Reset();
  torvi::audio::SetBackend(nullptr);
  torvi::SetClockSource(nullptr);
}

TEST_F(ChunkelWindow, AFolderThatCannotBeListedSaysWhyInsteadOfNoFiles) {
  Scripted script;
  const std::string folder = Folder("locked");
  Written(folder, "a.p01", OldFile(300));
  torvi::io::Faults faults;
  // The fault is limited to paths containing "locked", the name of the test's folder, and to
  // listing. It is set after the file was written and ends with the scoped object.
  faults.pathContains = "locked";
  faults.failList = true;
  torvi::io::ScopedFaults scoped(faults);
  Click(1008);
  SelectFolder(script, folder);
  // The status gets the short text, while the box also names the folder and the reason.
  EXPECT_EQ(view_->GetStatus(), "Cannot search files");
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // rfind with position 0 tests that the message starts with this text. The reason after the colon
  // is left open, as it comes from outside this test.
  EXPECT_EQ(shown[0].rfind("Cannot search files\n" + folder + ": ", 0), 0u) << shown[0];
}

}  // namespace
