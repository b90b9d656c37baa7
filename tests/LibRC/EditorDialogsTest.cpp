// The editor's dialogs: descriptions of signal files as lines, the open dialog's panel and its
// remembered folder and filter, the about box, the splash window, the prompt and the folder picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationProfile.h"
#include "CFileDialog.h"
#include "CWnd.h"
#include "DataWsig.h"
#include "DialogLayoutCheck.h"
#include "DialogControlExtras.h"
#include "DlgAboutBox.h"
#include "DlgDirBrowse.h"
#include "DlgInfo.h"
#include "DlgOpenFile.h"
#include "DlgPrompt.h"
#include "DlgSplash.h"
#include "../LibTools/EditorBoxes.h"
#include "LibRCResources.h"
#include "LibToolsRegistry.h"
#include "MouseCapture.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "WindowMessage.h"
#include "WsigFixtures.h"

using chunkel::DataWsig;
using chunkel::DlgOpenFile;
using chunkel::InfoLines;
using chunkel::test::RecordedBoxes;
namespace t = torvi::test;

namespace {

using Lines = std::vector<std::string>;

// A failed write is only a non-fatal expectation, so the path comes back either way and the caller
// goes on to open whatever is there. An existing folder is accepted, which lets one test write
// several files into the same one.
std::string Written(const std::string& folder, const std::string& name, const t::Bytes& bytes) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  EXPECT_TRUE(t::WriteFile(path, bytes));
  return path;
}

// One channel per frame, holding a ramp that starts again after 200 samples: sample 0 is -10000,
// sample 199 is 9900, sample 200 is -10000 again. Every value fits in 16 bits.
t::Bytes MonoWave(std::uint32_t rate, int count) {
  std::vector<std::vector<std::int32_t>> frames(count);
  for (int i = 0; i < count; ++i) frames[i] = {(i % 200) * 100 - 10000};
  return t::WaveFile(16, rate, frames);
}

// A WSIG file with no INFO text and no speaker comment (as the editor writes one: its INFO list
// holds one empty name).
t::Bytes PlainWsig() {
  t::Bytes sdsc;
  // The leading 128 is the length of the whole record, this field included: 4 + 4 + 80 + 16 for
  // the size and texts, 4 + 4 for the two 10000s, 8 for the four 16-bit codes and 4 + 4 for the
  // last pair. A field added or widened below has to change it too.
  t::PutU32(sdsc, 128);
  t::PutText(sdsc, "voix", 4);
  t::PutText(sdsc, "Speech", 80);
  t::PutText(sdsc, "Pa", 16);
  t::PutU32(sdsc, 10000);
  t::PutU32(sdsc, 10000);
  // The cast keeps the low 16 bits of a negative code: -200 turns into 0xFFFFFF38, and 0xFF38 is
  // -200 again when read as a signed 16-bit number.
  for (int v : {300, -200, 32767, 0}) t::PutU16(sdsc, static_cast<std::uint32_t>(v));
  t::PutU32(sdsc, 1);
  t::PutU32(sdsc, 0);
  t::Bytes data;
  // 10000 samples of two bytes are 20000 bytes, or one second at 10000 Hz. The description test
  // counts on both, as "1.000 s" and, through 20000 / 1024 = 19.5, "19 Ko".
  for (int i = 0; i < 10000; ++i) t::PutU16(data, static_cast<std::uint32_t>(i % 100));
  return t::Container("RIFF", "WSIG", {t::Chunk("sdsc", sdsc), t::Container("LIST", "INFO", {t::StringChunk("INAM", "")}),
                                       t::Chunk("data", data)});
}

// Keeps the event loop turning until the condition holds or 30 seconds have passed. The condition
// is asked once more at the end, so the result tells whether it holds now, not whether time ran
// out.
bool PumpUntil(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

// Runs the dialog's modal loop with `drive` in place of a user.
template <class Hook, class Run>
void WithModalHook(Hook hook, Run run) {
  // The hook has to be in place before `run` opens the dialog, and the earlier one goes back
  // afterwards so that later tests don't meet this one. A fatal assertion inside the hook leaves
  // only the hook's own lambda, so the restoring line is still reached.
  auto previous = CDialog::SetModalHook(hook);
  run();
  CDialog::SetModalHook(previous);
}

// The program name the version block is read for: the helper that carries the editor's block.
class ProgramNamed {
 public:
  // The old name is read in the initializer list, before the body replaces it; the destructor puts
  // it back, also when a fatal assertion ends the test early. Declare the object ahead of the
  // dialog whose version lines depend on the name.
  explicit ProgramNamed(const std::string& name) : previous_(torvi::sys::ApplicationProfile::ApplicationName()) {
    torvi::sys::ApplicationProfile::SetApplicationName(name);
  }
  ~ProgramNamed() { torvi::sys::ApplicationProfile::SetApplicationName(previous_); }

 private:
  // A copy of its own, so that setting the new name can't change what will be restored.
  std::string previous_;
};

// "Name" has 4 characters and gets 11 underscores, a label of exactly 15 gets none, and a longer
// one is kept whole. The value with percent signs must come out as written, which shows that this
// overload doesn't treat it as a format.
TEST(EditorInfoLines, PadsLabelsToFifteenAndSkipsEmptyValues) {
  struct Case {
    const char* label;
    const char* value;
    Lines lines;
  } cases[] = {
      {"Name", "Take 1", {"Name___________: Take 1"}},
      {"Fifteen chars__", "x", {"Fifteen chars__: x"}},
      {"A label longer than fifteen", "y", {"A label longer than fifteen: y"}},
      {"Name", "", {}},
      {"Name", "100% %s %d", {"Name___________: 100% %s %d"}},
  };
  for (const auto& c : cases) {
    // A fresh object for each case, since lines add up in it; the case with the empty value
    // expects no line at all.
    InfoLines info;
    info.AddLine(c.label, c.value);
    EXPECT_EQ(info.Lines(), c.lines) << c.label;
  }
  // Values are cut, never written past the formatting buffer.
  InfoLines info;
  // 2000 characters are meant to exceed the limit. This overload takes a string number for the
  // label and a format for the value, and only the value is held to kMaxValue: the padded label
  // comes on top of it.
  const std::string big(2000, 'v');
  info.AddLine(3550, "%s", big.c_str());
  ASSERT_EQ(info.Lines().size(), 1u);
  EXPECT_EQ(info.Lines()[0], "Name___________: " + std::string(InfoLines::kMaxValue, 'v'));
}

TEST(EditorInfoLines, DescribeAWaveWsigAndUnknownFile) {
  const std::string folder = t::Home() + "/describe";
  // 44100 samples at 22050 Hz last 2.000 s, and their 88200 bytes divided by 1024 give 86.1, shown
  // as "86 Ko" without the fraction.
  DataWsig wave(Written(folder, "mono.wav", MonoWave(22050, 44100)).c_str(), 1);
  InfoLines waveLines;
  chunkel::DescribeSignal(wave, chunkel::InfoMode::kDialog, waveLines);
  EXPECT_EQ(waveLines.Lines(), (Lines{"File Format____: Ms Windows PCM", "Signal format__: 22050 Hz | 16 bits mono",
                                      "Data Size______: 2.000 s | 44100 samples | 86 Ko"}));
  EXPECT_EQ(waveLines.Label(), "") << "a WAVE file has no speaker";

  DataWsig wsig(Written(folder, "plain.sig", PlainWsig()).c_str(), 1);
  ASSERT_EQ(wsig.GetFileFormat(), chunkel::DataSignalBase::kWsig);
  InfoLines wsigLines;
  chunkel::DescribeSignal(wsig, chunkel::InfoMode::kDialog, wsigLines);
  ASSERT_EQ(wsigLines.Lines().size(), 3u);
  EXPECT_EQ(wsigLines.Lines()[0], "File Format____: Signal RIFF Wsig " + wsig.GetDescription());
  EXPECT_EQ(wsigLines.Lines()[1], "Signal format__: 10000 Hz | 16 bits mono");
  EXPECT_EQ(wsigLines.Lines()[2], "Data Size______: 1.000 s | 10000 samples | 19 Ko");
  // A WSIG signal gets its speaker line even when no speaker field is filled in, unlike the WAVE
  // above, whose label stays empty.
  EXPECT_EQ(wsigLines.Label(), "  (X)  age=");

  // Set up before the unknown file is opened, so that a box raised while opening it is counted as
  // well as one raised while describing it. Text(0) in the message below is evaluated only if the
  // count is wrong, that is, when there is a box to quote.
  RecordedBoxes boxes;
  DataWsig unknown(Written(folder, "noise.bin", t::Bytes{1, 2, 3, 4, 5, 6, 7}).c_str(), 0);
  InfoLines unknownLines;
  chunkel::DescribeSignal(unknown, chunkel::InfoMode::kPanel, unknownLines);
  EXPECT_EQ(unknownLines.Lines(), (Lines{"File Format____: Unkown format"}));
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(EditorInfoDialog, ShowsTheSignalsLinesAndSpeakerLine) {
  DataWsig wsig(Written(t::Home() + "/dialog", "plain.sig", PlainWsig()).c_str(), 1);
  // The dialog works from a pointer to the signal, so `wsig` is declared first and outlives it.
  chunkel::DlgSignalInfo dialog(&wsig);
  int shown = 0;
  std::string label;
  std::string caption;
  WithModalHook(
      [&](CDialog& d) {
        // 1005 is the list with the lines and 1000 the speaker text. Their contents are copied
        // into locals while the dialog is open and checked after DoModal has returned.
        shown = d.GetCount(1005);
        t::CheckDialogLayout(d, "information");
        t::SavePageShot(d.Widget()->window(), "editor-information");
        label = d.GetDlgItemText(1000);
        caption = d.GetWindowText();
        d.ClickDlgButton(IDOK);
      },
      [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(label, "  (X)  age=");
  EXPECT_EQ(caption, "Information");
  // The collected lines stay with the dialog object after its window has closed.
  EXPECT_EQ(dialog.Info().Lines().size(), 3u);
}

// Members are built in the order they are declared: the temporary home is in place before the
// registry is set up and goes away after it. Each test gets a fixture of its own, so what one test
// makes the dialog remember is kept apart from the next.
class EditorOpenDialog : public ::testing::Test {
 protected:
  t::ScopedTorviHome home_;
  chunkel::LibToolsRegistry registry_{"Chunkel", "Zuvdev"};
  // Pairs of label and pattern, ended by a double bar. Filter numbers start at 1, so 2 stands for
  // "All files".
  const char* filter_ = "Wave (*.wav)|*.wav|All files (*.*)|*.*||";
};

TEST_F(EditorOpenDialog, RemembersTheLastFolderAndFilter) {
  const std::string folder = home_.Path() + "/takes";
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 44100));
  std::string firstFolder;
  Lines described;
  auto previous = CFileDialog::SetModalHook([&](CFileDialog& f) {
    // The cast to a reference throws if the hook is handed some other file dialog, so a wrong type
    // can't pass unnoticed.
    auto& dialog = dynamic_cast<DlgOpenFile&>(f);
    // Taken before the folder is changed, since this is where the dialog opens by itself; with
    // nothing remembered yet it has to be the drive root.
    firstFolder = dialog.InitialFolder();
    f.ShowFolder(folder.c_str());
    f.SelectFile(wave.c_str());
    described = dialog.Info().Lines();
    if (f.GetPanel() != nullptr) t::SavePageShot(f.GetPanel()->Widget()->window(), "editor-open");
    f.PressOk();
  });
  {
    DlgOpenFile dialog(TRUE, "wav", nullptr, 0, filter_);
    // Picks the filter that isn't first, so that finding 2 again in the second dialog can't be a
    // default.
    dialog.SetFilterIndex(2);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), wave);
  }
  EXPECT_EQ(firstFolder, torvi::sys::DriveRoot());
  ASSERT_FALSE(described.empty());
  EXPECT_EQ(described[0], "File Format____: Ms Windows PCM");

  std::string secondFolder;
  int secondFilter = 0;
  // The returned hook is dropped on purpose: it is the first one of this test, while `previous`
  // still holds the one to restore at the end.
  CFileDialog::SetModalHook([&](CFileDialog& f) {
    secondFolder = dynamic_cast<DlgOpenFile&>(f).InitialFolder();
    secondFilter = f.GetFilterIndex();
    f.PressCancel();
  });
  {
    DlgOpenFile dialog(TRUE, "wav", nullptr, 0, filter_);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  // Compared as paths, so doubled separators don't matter, but a trailing one does: the folder is
  // remembered with its closing slash. The second dialog never sets a filter itself, so the 2
  // comes from the first one's OK.
  EXPECT_EQ(std::filesystem::path(secondFolder), std::filesystem::path(folder + "/"));
  EXPECT_EQ(secondFilter, 2);

  // A remembered folder that went away opens at the drive root again.
  std::filesystem::remove_all(folder);
  // The folder has to be removed before this dialog is constructed. InitialFolder is asked without
  // running DoModal, so no hook is involved here.
  DlgOpenFile gone(TRUE, "wav", nullptr, 0, filter_);
  EXPECT_EQ(gone.InitialFolder(), torvi::sys::DriveRoot());
  CFileDialog::SetModalHook(previous);
}

TEST_F(EditorOpenDialog, ShowInformationsEmptiesAndRefillsThePanel) {
  const std::string folder = home_.Path() + "/show";
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 44100));
  // The starting values all differ from the expected ones, 99 against 0 for the unticked list and
  // 0 against 3 for the others. If the hook never runs or stops at its assertion, the checks after
  // DoModal fail.
  std::size_t before = 0, unticked = 99, ticked = 0, panelRows = 0;
  bool checked = false;
  auto previous = CFileDialog::SetModalHook([&](CFileDialog& f) {
    auto& dialog = dynamic_cast<DlgOpenFile&>(f);
    CDialog* panel = f.GetPanel();
    ASSERT_NE(panel, nullptr);
    checked = panel->IsDlgButtonChecked(1006) == BST_CHECKED;
    f.ShowFolder(folder.c_str());
    f.SelectFile(wave.c_str());
    before = dialog.Info().Lines().size();
    // The first click unticks the box and must empty the list; the second ticks it again and must
    // bring back the lines of the file still selected, without a new selection.
    panel->ClickDlgButton(1006);
    unticked = static_cast<std::size_t>(panel->GetCount(1005));
    panel->ClickDlgButton(1006);
    ticked = dialog.Info().Lines().size();
    panelRows = static_cast<std::size_t>(panel->GetCount(1005));
    f.PressCancel();
  });
  DlgOpenFile dialog(TRUE, "wav", nullptr, 0, filter_);
  dialog.DoModal();
  CFileDialog::SetModalHook(previous);
  EXPECT_TRUE(checked);
  EXPECT_EQ(before, 3u);
  EXPECT_EQ(unticked, 0u);
  EXPECT_EQ(ticked, 3u);
  EXPECT_EQ(panelRows, 3u);
}

TEST_F(EditorOpenDialog, BrowsingOddFilesNeverPopsABox) {
  const std::string folder = home_.Path() + "/odd";
  t::Bytes raw;
  // Only the low byte is kept: i = 36 gives 252 and i = 37 gives 259, stored as 3. The bytes carry
  // no header of a known format.
  for (int i = 0; i < 5000; ++i) raw.push_back(static_cast<std::uint8_t>(i * 7));
  t::Bytes track;
  for (int i = 0; i < 600; ++i) t::PutU16(track, static_cast<std::uint32_t>(i));
  // The order matters, as described[i] belongs to files[i]. The third file is a bare 12-byte RIFF
  // start that claims 0x7fffffff bytes to follow, and the fourth has no bytes at all; for these
  // two the test asks only that no box appears.
  const std::vector<std::string> files = {
      Written(folder, "raw.pcm", raw),
      Written(folder, "track.trk", t::TapeTrackFile({}, track)),
      Written(folder, "bytes.wav", t::Bytes{'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0x7f, 'W', 'A', 'V', 'E'}),
      Written(folder, "empty.sig", {}),
  };
  RecordedBoxes boxes;
  std::vector<Lines> described;
  auto previous = CFileDialog::SetModalHook([&](CFileDialog& f) {
    f.ShowFolder(folder.c_str());
    for (const auto& file : files) {
      f.SelectFile(file.c_str());
      described.push_back(dynamic_cast<DlgOpenFile&>(f).Info().Lines());
    }
    f.PressCancel();
  });
  DlgOpenFile dialog(TRUE, nullptr, nullptr, 0, "All files (*.*)|*.*||");
  dialog.DoModal();
  CFileDialog::SetModalHook(previous);
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
  // Fatal, because the indexing below needs one entry per file.
  ASSERT_EQ(described.size(), files.size());
  EXPECT_EQ(described[0], (Lines{"File Format____: Unkown format"}));
  ASSERT_FALSE(described[1].empty());
  EXPECT_EQ(described[1][0], "File Format____: Audio file from Kalimo Bandolo");
}

TEST(EditorAboutBox, ShowsTitleVersionAndMakerWithAnEmptyCaption) {
  ProgramNamed name("torvi-version-chunkel");
  // The depth is the number of version parts shown, held between 1 and 4: 7 becomes 4 and gives
  // "2. 0. 4. 1", while the 0 further down becomes 1 and gives just "2". Both lines can be read
  // before the dialog is run.
  chunkel::DlgAboutBox about(7, "");
  EXPECT_EQ(about.Depth(), 4);
  EXPECT_EQ(about.VersionLine(), "Chunkel 2. 0. 4. 1");
  EXPECT_EQ(about.MakerLine(), "Torvi");
  std::string version, maker, caption;
  WithModalHook(
      [&](CDialog& d) {
        version = d.GetDlgItemText(1020);
        maker = d.GetDlgItemText(1023);
        caption = d.GetWindowText();
        t::SavePageShot(d.Widget()->window(), "editor-about");
        d.ClickDlgButton(IDOK);
      },
      [&] { EXPECT_EQ(about.DoModal(), IDOK); });
  EXPECT_EQ(version, "Chunkel 2. 0. 4. 1");
  EXPECT_EQ(maker, "Torvi");
  EXPECT_EQ(caption, "");

  chunkel::DlgAboutBox shallow(0, "Mine");
  EXPECT_EQ(shallow.Depth(), 1);
  EXPECT_EQ(shallow.VersionLine(), "Chunkel 2");
}

TEST(EditorAboutBox, AnUnreadableVersionBlockLeavesTheLinesEmpty) {
  ProgramNamed name("no-such-program");
  // With no version block to be found under that name, the constructor still completes and both
  // lines are empty texts.
  chunkel::DlgAboutBox about(4, "");
  EXPECT_EQ(about.VersionLine(), "");
  EXPECT_EQ(about.MakerLine(), "");
}

TEST(EditorSplash, ClosesOnItsTimerAndShowsItsBitmap) {
  ProgramNamed name("torvi-version-chunkel");
  chunkel::DlgSplash splash("Starting");
  // Created without a modal loop, so control returns here and the test plays the timer itself
  // instead of waiting for it.
  ASSERT_TRUE(splash.Create(chunkel::IDD_SPLASH));
  splash.ShowWindow(SW_SHOW);
  EXPECT_EQ(splash.GetDlgItemText(1020), "Chunkel 2. 0. 4. 1");
  EXPECT_EQ(splash.GetDlgItemText(1021), "Starting");
  t::SavePageShot(splash.Widget()->window(), "editor-splash");
  EXPECT_EQ(torvi::ui::GetCapture(), splash.Widget());
  // The second argument of WM_TIMER is the timer's number, and only the splash's own number may
  // close it. Closing must also give up the mouse capture, or later tests would find it still
  // held.
  splash.WindowProc(WM_TIMER, 12, 0);
  EXPECT_TRUE(splash.HasWindow()) << "another timer leaves it up";
  splash.WindowProc(WM_TIMER, chunkel::DlgSplash::kTimerId, 0);
  EXPECT_FALSE(splash.HasWindow());
  EXPECT_EQ(torvi::ui::GetCapture(), nullptr);
}

TEST(EditorSplash, ClosesOnAClickAnywhere) {
  chunkel::DlgSplash splash("");
  ASSERT_TRUE(splash.Create(chunkel::IDD_SPLASH));
  splash.ShowWindow(SW_SHOW);
  QWidget elsewhere;
  elsewhere.resize(50, 50);
  elsewhere.show();
  // The press goes to a separate top-level widget, which shows that the splash reacts to clicks
  // outside its own window. Window positions vary, so the global position is worked out from the
  // widget.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), elsewhere.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&elsewhere, &press);
  // The window need not be gone by the time sendEvent returns, so events are pumped until it is.
  EXPECT_TRUE(PumpUntil([&] { return !splash.HasWindow(); }));
  EXPECT_EQ(torvi::ui::GetCapture(), nullptr);
}

TEST(EditorPrompt, ValueReachesTheBufferOnOkOnlyAndNeverPastIt) {
  // The guard lies right behind the buffer, as char arrays need no padding between them. A write
  // past the 32 bytes would land in it and change its 'G's.
  struct Guarded {
    char buffer[32];
    char guard[16];
  };
  struct Case {
    const char* name;
    std::function<void(CDialog&)> drive;
    std::string expected;
  } cases[] = {
      {"digits on OK", [](CDialog& d) { d.SetDlgItemText(1000, "44100"); d.ClickDlgButton(IDOK); }, "44100"},
      {"cancel keeps", [](CDialog& d) { d.SetDlgItemText(1000, "8000"); d.ClickDlgButton(IDCANCEL); }, "22050"},
      {"a long paste is held to the buffer",
       [](CDialog& d) {
         auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(1000));
         ASSERT_NE(edit, nullptr);
         // Emptied first, or the starting "22050" would take up five of the places and the result
         // would not be all sevens. 300 characters go in and 31 may stay, which leaves the 32nd
         // byte for the closing zero.
         edit->clear();
         edit->insert(QString(300, QLatin1Char('7')));
         d.ClickDlgButton(IDOK);
       },
       std::string(31, '7')},
  };
  for (const auto& c : cases) {
    Guarded g;
    // The fill comes before the starting text, since it covers buffer and guard alike and would
    // wipe out "22050" the other way round.
    std::memset(&g, 'G', sizeof g);
    std::strcpy(g.buffer, "22050");
    std::string caption, start;
    chunkel::DlgPrompt prompt("Sampling Rate:", g.buffer, sizeof g.buffer);
    WithModalHook(
        [&](CDialog& d) {
          caption = d.GetWindowText();
          start = d.GetDlgItemText(1000);
          t::CheckDialogLayout(d, "prompt");
          c.drive(d);
        },
        [&] { prompt.DoModal(); });
    EXPECT_EQ(caption, "Sampling Rate:") << c.name;
    EXPECT_EQ(start, "22050") << c.name;
    EXPECT_EQ(std::string(g.buffer), c.expected) << c.name;
    // Built with an explicit length, because the guard holds 16 'G's and no closing zero.
    EXPECT_EQ(std::string(g.guard, sizeof g.guard), std::string(sizeof g.guard, 'G')) << c.name;
  }
}

TEST(EditorDirBrowse, CancelOrAMissingFolderGivesAnEmptyText) {
  struct Case {
    bool chosen;
    std::string folder;
    std::string expected;
  } cases[] = {
      {false, "", ""},
      {true, t::Home() + "/no/such/folder", ""},
      {true, t::Home(), t::Home()},
  };
  for (const auto& c : cases) {
    std::string title;
    // Stands in for the system's folder picker: the return value says whether the user chose
    // something, and the folder goes out through the reference. The second case reports a choice,
    // yet the folder doesn't exist, so Browse must still return an empty text.
    auto previous = torvi::ui::SetFolderPickerHook([&](const std::string& asked, std::string& folder) {
      title = asked;
      folder = c.folder;
      return c.chosen;
    });
    chunkel::DlgDirBrowse browse;
    EXPECT_EQ(std::string(browse.Browse("Source folder")), c.expected) << c.folder;
    EXPECT_EQ(title, "Source folder");
    // Put back within each pass, because the hook refers to `title` and `c`, which end with it.
    torvi::ui::SetFolderPickerHook(previous);
  }
}

}  // namespace
