// The engine's menus without widgets: the bar from the flags, the base items, the right-button
// menu rules, the command table, the key tables, the joystick buttons and their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CWnd.h"
#include "DisplayManager.h"
#include "EngineCommands.h"
#include "EngineTestSupport.h"
#include "GraphCurve.h"
#include "GraphSignal.h"
#include "Joystick.h"
#include "TestHome.h"

using namespace torvi::engine;
using torvi::test::MakeSignal;

namespace {

// Replaces the operations behind the menus with recorders: each call appends its command id to
// `commands`, so a test sees which operation was reached and in what order. The menu flags and the
// menu switch come from the constructor, which lets a test choose the bar it gets.
class FlagEngine : public torvi::test::TestEngine {
 public:
  explicit FlagEngine(DWORD flags, int menus = 1) : flags_(flags), menus_(menus) {}
  void GetMenuFlags(DWORD* out) override { *out = flags_; }
  int HasMenus() override { return menus_; }
  void OnRecord() override { commands.push_back(kCmdRecord); }
  void OnPlayback() override { commands.push_back(kCmdPlayback); }
  void ZoomIn() override { commands.push_back(kCmdZoomIn); }
  // The engine passes a program command as an index, so the first id is added back to log it like
  // the others.
  void OnProgramCommand(int index) override { commands.push_back(kCmdProgramFirst + static_cast<UINT>(index)); }
  // Logs the raw arguments, then passes them on to the base. The base's own mapping from button to
  // operation therefore still runs and ends in the OnRecord and OnPlayback above.
  int OnJoystickButton(int button, int pressed) override {
    buttons.emplace_back(button, pressed);
    return TestEngine::OnJoystickButton(button, pressed);
  }
  std::vector<UINT> commands;
  // Button number and `pressed` as received. The second value is not reduced to 0 or 1: a pressed
  // button 2 arrives as 2.
  std::vector<std::pair<int, int>> buttons;

 private:
  DWORD flags_;
  int menus_;
};

// A menu as "text|id" lines ("-" for a separator, ">title" for a popup).
std::vector<std::string> Lines(const CMenu& menu) {
  // Separators are tested first and popups next, so an id is written just for plain items. Order
  // and separators are kept, which makes one comparison check the whole layout.
  std::vector<std::string> lines;
  for (const CMenu::Item& item : menu.Items()) {
    if (item.flags & MF_SEPARATOR) {
      lines.push_back("-");
    } else if (item.popup) {
      lines.push_back(">" + item.text);
    } else {
      lines.push_back(item.text + "|" + std::to_string(item.id));
    }
  }
  return lines;
}

class MenusTest : public ::testing::Test {
 protected:
  void Make(DWORD flags, int menus = 1) {
    // Assigning from make_unique alone would build the new engine while the old one still existed.
    // The reset ends the old one first, before the manager it was initialized with is replaced.
    engine_.reset();
    engine_ = std::make_unique<FlagEngine>(flags, menus);
    view_.Create(nullptr, 600, 400);
    manager_ = std::make_unique<DisplayManager>(&view_, 1);
    engine_->Initialize(manager_.get());
    engine_->AttachFrame(nullptr, nullptr, nullptr, &view_);
  }
  void TearDown() override {
    // The runner is static, and the tests' lambdas capture locals by reference that are gone by
    // now.
    CMenu::SetPopupRunner(nullptr);
    // The engine goes before the manager because Initialize gave it a bare pointer to that
    // manager.
    engine_.reset();
    manager_.reset();
  }
  CWnd view_;
  std::unique_ptr<DisplayManager> manager_;
  std::unique_ptr<FlagEngine> engine_;
};

}  // namespace

TEST_F(MenusTest, FullFlagsGiveTheWholeBarAndTheFileMenuHoldsTheRecorderItemsBetweenSeparators) {
  // 7999 is 0x1F3F: bits 0x01 to 0x20 and 0x100 to 0x1000 are set, 0x40 and 0x80 are clear.
  Make(7999);
  CMenu* bar = engine_->BuildMenus();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Lines(*bar), (std::vector<std::string>{">&File", ">&Edit", ">&View", ">&Action", ">&Tools", ">&?..."}));
  EXPECT_EQ(Lines(*bar->GetSubMenu(0)),
            (std::vector<std::string>{"&New\tCtrl+N|57600", "&Open...\tCtrl+O|57601", "&Save\tCrtl+S|57603",
                                      "Save &As...|57604", "-", "Start &Recorder\tR|5001", "&Playback\tP|5002",
                                      "&Information\tCrtl+I|5045", "-", "&Print...\tCtrl+P|57607",
                                      "Print Pre&view|57609", "P&rint Setup...|57606", "-", "Recent File|57616", "-",
                                      "E&xit|57665"}));
  // Looked up by id, not by position, so the check holds if items are added above it. The entry is
  // a greyed placeholder as long as there is no recent file.
  EXPECT_TRUE(bar->GetSubMenu(0)->GetMenuState(kCmdRecentFile, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(Lines(*bar->GetSubMenu(2)),
            (std::vector<std::string>{"Zoom Out\t[-]|5021", "Zoom In\t[+]|5020", "Full page\t[*]|5022",
                                      "Move Left\t[<-]|5023", "Move Right\t[->]|5024", "-",
                                      "Scale Out\tCtrl+[-]|5031", "Scale In\tCtrl+[+]|5030",
                                      "Full scale\tCtrl+[*]|5032", "Move Up\t[arrow up]|5025",
                                      "Move Down\t[arrow down]|5026", "-", "&Toolbar|59392", "&Status Bar|59393"}));
  EXPECT_EQ(Lines(*bar->GetSubMenu(3)), (std::vector<std::string>{"&Measures\tM|5050"}));
  EXPECT_EQ(Lines(*bar->GetSubMenu(4)), (std::vector<std::string>{"&Options...\tO|5106"}));
  EXPECT_EQ(Lines(*bar->GetSubMenu(5)), (std::vector<std::string>{"&About...|57664"}));
}

// The flags add up to 0x625. Against the full 0x1F3F, six bits are missing, and the bar and the
// menus below show what goes with them.
TEST_F(MenusTest, MissingFlagsDropMenusAndItems) {
  // File, View and About only; no recorder, no scale items, no measures.
  Make(0x1 | 0x4 | 0x20 | 0x200 | 0x400);
  CMenu* bar = engine_->BuildMenus();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Lines(*bar), (std::vector<std::string>{">&File", ">&View", ">&?..."}));
  const auto file = Lines(*bar->GetSubMenu(0));
  // Skips the four document items and takes the next four lines, so the menu must have at least
  // eight. Without the recorder item the group keeps both of its separators.
  EXPECT_EQ(std::vector<std::string>(file.begin() + 4, file.begin() + 8),
            (std::vector<std::string>{"-", "&Playback\tP|5002", "&Information\tCrtl+I|5045", "-"}));
  // View is at position 1 here, not 2, because Edit is absent. The scale items leave together with
  // Move Up, Move Down and the separator that closed their group.
  EXPECT_EQ(Lines(*bar->GetSubMenu(1)),
            (std::vector<std::string>{"Zoom Out\t[-]|5021", "Zoom In\t[+]|5020", "Full page\t[*]|5022",
                                      "Move Left\t[<-]|5023", "Move Right\t[->]|5024", "-", "&Toolbar|59392",
                                      "&Status Bar|59393"}));
}

TEST_F(MenusTest, WithoutMenusThereIsNoBarNoItemAndNoContextMenu) {
  Make(7999, 0);
  EXPECT_EQ(engine_->BuildMenus(), nullptr);
  EXPECT_EQ(engine_->GetMenuBar(), nullptr);
  // A real, empty popup is passed in, so a count of 0 shows that the four calls added nothing to
  // it.
  CMenu popup;
  popup.CreatePopupMenu();
  engine_->AddFileMenuItems(&popup);
  engine_->AddViewMenuItems(&popup);
  engine_->AddActionMenuItems(&popup);
  engine_->AddToolsMenuItems(&popup);
  EXPECT_EQ(popup.GetMenuItemCount(), 0);
  int shown = 0;
  // The comma expression counts the call and returns 0, which stands for no item chosen.
  CMenu::SetPopupRunner([&](CMenu*, UINT, int, int, CWnd*) -> UINT { return ++shown, 0u; });
  // A curve does get a context menu when menus are on, as ContextMenuRules shows, so the 0 below
  // comes from the missing menus and not from the graph.
  manager_->SetGraph(0, 0, 0, new GraphCurve("x"), TRUE);
  EXPECT_EQ(engine_->OnContextMenu(0, 0, 0, 10, 10, manager_.get()), 0);
  EXPECT_EQ(shown, 0);
}

TEST_F(MenusTest, ContextMenuRules) {
  Make(7999);
  // The test owns both signals through these pointers; the graphs receive bare pointers to them.
  std::unique_ptr<DataSignal> f0(MakeSignal(FourCC("f0  ")));
  std::unique_ptr<DataSignal> wave(MakeSignal(FourCC("wave")));
  ASSERT_EQ(manager_->AddRow(0, 1, TRUE, TRUE), 0);
  const int page = 0;
  // Row 0: an F0 oscillogram; row 1: a speech oscillogram; row 2: an oscillogram without a
  // signal; row 3: a curve; row 4: an empty cell.
  for (int row = 1; row < 5; ++row) manager_->AddRow(page, 1, TRUE, TRUE);
  manager_->SetGraph(page, 0, 0, new GraphSignal(f0.get(), FALSE), TRUE);
  manager_->SetGraph(page, 1, 0, new GraphSignal(wave.get(), FALSE), TRUE);
  manager_->SetGraph(page, 2, 0, new GraphSignal(FourCC("wave")), TRUE);
  manager_->SetGraph(page, 3, 0, new GraphCurve("x"), TRUE);

  std::vector<std::string> shownItems;
  int shows = 0;
  CMenu::SetPopupRunner([&](CMenu* popup, UINT, int, int, CWnd* owner) -> UINT {
    ++shows;
    EXPECT_EQ(owner, &view_);
    // The items are copied out as text during the call, so the test does not depend on the popup
    // living on after it.
    shownItems = Lines(*popup);
    return 0u;
  });
  struct Case {
    const char* what;
    int row, column;
    int result;
    std::vector<std::string> items;  // empty: nothing shown
  };
  // The items for a graph that cannot be played. The speech oscillogram gets the same list with
  // Playback in front.
  const std::vector<std::string> plain = {"&Copy\tCtrl+C|57634", "-", "Properties...|5300"};
  // The result and the display are separate: the empty cell returns 1 though no menu appears,
  // while the row label, the missing row and the oscillogram without a signal return 0. Each case
  // therefore states both, with column -1 for the label and row -1 for no row.
  const Case cases[] = {
      {"row label", 0, -1, 0, {}},
      {"no row", -1, 0, 0, {}},
      {"F0 oscillogram", 0, 0, 1, plain},
      {"speech oscillogram", 1, 0, 1, {"&Playback\tP|5002", "&Copy\tCtrl+C|57634", "-", "Properties...|5300"}},
      {"oscillogram without signal", 2, 0, 0, {}},
      {"curve", 3, 0, 1, plain},
      {"empty cell", 4, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, since the runner and its captures serve the whole loop and a case that
    // shows nothing would otherwise keep the previous items.
    shows = 0;
    shownItems.clear();
    EXPECT_EQ(engine_->OnContextMenu(page, c.row, c.column, 5, 6, manager_.get()), c.result);
    EXPECT_EQ(shows, c.items.empty() ? 0 : 1);
    EXPECT_EQ(shownItems, c.items);
  }
  // A chosen item reaches the engine's operation.
  CMenu::SetPopupRunner([](CMenu*, UINT, int, int, CWnd*) -> UINT { return kCmdPlayback; });
  engine_->OnContextMenu(page, 1, 0, 5, 6, manager_.get());
  // `commands` was not cleared after the loop, so a single entry also proves that the cases above,
  // where the runner chose nothing, ran no operation.
  EXPECT_EQ(engine_->commands, (std::vector<UINT>{kCmdPlayback}));
}

TEST_F(MenusTest, JoystickButtonsOneAndTwoRecordAndPlayOthersDoNothing) {
  Make(7999);
  // Each button is pressed and then released, and both calls reach the operation: hence two
  // records and two playbacks. Buttons 3 and 4 still return 1 although no operation follows.
  for (int button = 1; button <= 4; ++button) {
    EXPECT_EQ(engine_->OnJoystickButton(button, 1), 1);
    EXPECT_EQ(engine_->OnJoystickButton(button, 0), 1);
  }
  EXPECT_EQ(engine_->commands, (std::vector<UINT>{kCmdRecord, kCmdRecord, kCmdPlayback, kCmdPlayback}));
}

TEST_F(MenusTest, TheFilterHandsEveryChangedButtonWithItsStateBit) {
  // No device: nothing is captured, and a recording has nothing to lend.
  ::setenv("TORVI_JOYSTICK", (torvi::test::Home() + "/no-joystick").c_str(), 1);
  // The variable has to be set before Make, which creates and initializes the engine, and is
  // removed straight after so that later engines are not affected.
  Make(7999);
  ::unsetenv("TORVI_JOYSTICK");
  EXPECT_EQ(engine_->IsJoystickCaptured(), 0);
  EXPECT_FALSE(torvi::audio::IsJoystickCaptured());
  // The high byte of wParam says which buttons changed and the low byte which are down, with
  // button n at bit n-1. For 0x0302 the change bits 0x03 name buttons 1 and 2. The state 0x02 then
  // gives 0 for button 1 and 2 for button 2, so the pairs are {1, 0} and {2, 2}. Changed buttons
  // are handed on in rising order.
  struct Case {
    WPARAM wParam;
    std::vector<std::pair<int, int>> buttons;
    std::vector<UINT> commands;
  };
  const Case cases[] = {
      {0x0101, {{1, 1}}, {kCmdRecord}},
      {0x0300, {{1, 0}, {2, 0}}, {kCmdRecord, kCmdPlayback}},  // both released
      {0x0302, {{1, 0}, {2, 2}}, {kCmdRecord, kCmdPlayback}},
      {0x0C0C, {{3, 4}, {4, 8}}, {}},
      {0x000F, {}, {}},  // state bits without change bits: nothing changed
  };
  for (const Case& c : cases) {
    // The trace prints the number in decimal, so 0x0101 shows as 257 in a failure.
    SCOPED_TRACE(c.wParam);
    engine_->buttons.clear();
    engine_->commands.clear();
    MSG msg;
    msg.message = torvi::audio::MM_JOY1BUTTONDOWN;
    msg.wParam = c.wParam;
    // The message counts as handled even when no change bit is set, as with 0x000F.
    EXPECT_EQ(engine_->PreTranslateMessage(&msg), 1);
    EXPECT_EQ(engine_->buttons, c.buttons);
    EXPECT_EQ(engine_->commands, c.commands);
  }
  // The button-up message is no program's.
  MSG up;
  up.message = torvi::audio::MM_JOY1BUTTONUP;
  // Button 1 changed and now up. The same kind of change is acted on when it comes in the
  // button-down message, as 0x0300 above shows, so it is the message and not the bits that is
  // ignored here.
  up.wParam = 0x0100;
  engine_->buttons.clear();
  EXPECT_EQ(engine_->PreTranslateMessage(&up), 0);
  EXPECT_TRUE(engine_->buttons.empty());
}

TEST(EngineCommandsTest, PromptsAndStateRules) {
  // A prompt may hold two texts split by a newline, in the MFC manner: the status bar text, then
  // the tooltip. Options has just the first, and Properties has no prompt at all, so a caller must
  // be ready for null.
  EXPECT_STREQ(CommandPrompt(kCmdRecord), "Start recorder\nRecord");
  EXPECT_STREQ(CommandPrompt(kCmdScaleIn), "Vertical scale precision increased\nIncrease precision");
  EXPECT_STREQ(CommandPrompt(kCmdOptions), "Software options");
  EXPECT_EQ(CommandPrompt(kCmdProperties), nullptr);
  struct Case {
    UINT command;
    StateRule rule;
  };
  // Some ids are chosen as neighbours on both sides of an edge: 5026 has a rule and 5027 none,
  // 5232 has one and 5233 none. A range that is one too long or too short fails here.
  const Case cases[] = {
      {57600, StateRule::kCommandUI}, {57601, StateRule::kNone},     {57609, StateRule::kCommandUI},
      {5001, StateRule::kCommandUI},  {5026, StateRule::kCommandUI}, {5027, StateRule::kNone},
      {5040, StateRule::kPageSwitch}, {5042, StateRule::kPageSwitch}, {5106, StateRule::kAlwaysEnabled},
      {5232, StateRule::kCommandUI},  {5233, StateRule::kNone},      {5300, StateRule::kAlwaysEnabled},
      {57634, StateRule::kAlwaysEnabled}, {5329, StateRule::kCommandUI},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandStateRule(c.command), c.rule) << c.command;
}

TEST(EngineCommandsTest, EachCommandHasOneRowThatTheKeyTablesRead) {
  const std::vector<CommandRow>& rows = CommandRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LE(rows[i].first, rows[i].last) << rows[i].first;
    // Compares each pair of rows once. Both ends of a range belong to it, so two rows are apart
    // when one's last id is strictly below the other's first. Rows 5001 to 5003 and 5003 to 5005
    // would fail, as 5003 would have two rows.
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      EXPECT_TRUE(rows[i].last < rows[j].first || rows[j].last < rows[i].first)
          << "rows " << rows[i].first << " and " << rows[j].first << " overlap";
    }
  }
  const KeyContext main;
  for (const CommandRow& row : rows) {
    for (const CommandKey& key : row.keys) {
      // A key of 0 marks an unused slot in the row.
      if (key.key == 0) continue;
      // The lookup must lead back to the row that lists the key. If two rows claimed the same key
      // with the same Control state, one of them would fail here, since TranslateKey returns a
      // single command.
      EXPECT_EQ(TranslateKey(kAnalysisKeyTable, key.key, key.modifiers != 0, main), row.first) << row.first;
    }
  }
  // Written as "modifiers+key=command". The modifiers are the Windows accelerator bits, 8 for
  // Control and 4 for Shift, and the keys are virtual key codes: 78 is N and 46 is Delete.
  std::vector<std::string> frameKeys;
  for (const FrameKeyEntry& entry : FrameKeyTable())
    frameKeys.push_back(std::to_string(entry.modifiers) + "+" + std::to_string(entry.key) + "=" +
                        std::to_string(entry.command));
  EXPECT_EQ(frameKeys.size(), 11u);
  EXPECT_NE(std::find(frameKeys.begin(), frameKeys.end(), "8+78=57600"), frameKeys.end()) << "Ctrl+N: New";
  EXPECT_NE(std::find(frameKeys.begin(), frameKeys.end(), "4+46=57635"), frameKeys.end()) << "Shift+Del: Cut";
  EXPECT_STREQ(CommandMenuText(kCmdFileSave), "&Save\tCrtl+S");
  EXPECT_EQ(CommandMenuText(kCmdPage1), nullptr) << "each program words its pages";
}

TEST(EngineCommandsTest, KeysActOnlyInTheActiveMainWindowAndNeverInATextField) {
  // A default context is the main window active and enabled with no text field in focus. Each of
  // the other three changes one of these conditions, so a refused key can be traced to that
  // condition alone.
  const KeyContext main;
  KeyContext field;
  field.focusInDialogOrText = true;
  KeyContext inactive;
  inactive.mainWindowActive = false;
  KeyContext disabled;
  disabled.mainWindowEnabled = false;
  struct Case {
    int table;
    UINT key;
    bool control;
    KeyContext context;
    UINT command;
  };
  // A result of 0 means no command. 'R' is tried in all four contexts and then in the other table,
  // where it starts a tape recording instead. Control turns the same plus key from zoom to scale.
  // In the digital tape table, digit n gives 5199 + n: '5' gives 5204 and numpad 1 gives 5200.
  const Case cases[] = {
      {kAnalysisKeyTable, 'R', false, main, kCmdRecord},
      {kAnalysisKeyTable, 'R', false, field, 0},
      {kAnalysisKeyTable, 'R', false, inactive, 0},
      {kAnalysisKeyTable, 'R', false, disabled, 0},
      {kAnalysisKeyTable, kVkNumpad0 + 2, false, main, kCmdPage2},
      {kAnalysisKeyTable, kVkAdd, false, main, kCmdZoomIn},
      {kAnalysisKeyTable, kVkAdd, true, main, kCmdScaleIn},
      {kAnalysisKeyTable, kVkMultiply, true, main, kCmdFullScale},
      {kAnalysisKeyTable, kVkDown, false, main, kCmdMoveDown},
      {kAnalysisKeyTable, kVkLeft, false, field, 0},
      {kAnalysisKeyTable, 'A', false, main, 5201},
      {kAnalysisKeyTable, 'Z', false, main, 0},
      {kDigitalTapeKeyTable, '5', false, main, 5204},
      {kDigitalTapeKeyTable, kVkNumpad0 + 1, false, main, 5200},
      {kDigitalTapeKeyTable, 'R', false, main, kCmdStartRecording},
      {kDigitalTapeKeyTable, kVkEscape, false, main, kCmdStop},
      {kDigitalTapeKeyTable, 'M', false, main, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateKey(c.table, c.key, c.control, c.context), c.command) << c.table << " key " << c.key;
  }
}

// Replacing a table swaps it whole; its entries are not merged with the suite's. That is why 'R'
// stops working below although the new table does not mention it.
TEST(EngineCommandsTest, AProgramsOwnKeyTableReplacesTheSuitesForItsIdOnly) {
  KeyContext main;
  KeyContext field;
  field.focusInDialogOrText = true;
  // A program's variant of the analysis table: 'A' with Alt, and F alone.
  SetProgramKeyTable(kAnalysisKeyTable, {{'A', false, 5202, true}, {'F', false, 5203}});
  // The last argument is the Alt state, which defaults to false. It must match the entry, so 'A'
  // without Alt finds nothing, while 'F', whose entry leaves Alt out, works without it.
  EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'A', false, main, true), 5202u);
  EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'A', false, field, true), 5202u);  // Alt acts in a field too
  EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'A', false, main), 0u);            // without Alt: no entry
  EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'F', false, main), 5203u);
  EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'R', false, main), 0u);            // the suite's rows are replaced
  // The replacement is kept per table id, so the digital tape table still has its own 'R'.
  EXPECT_EQ(TranslateKey(kDigitalTapeKeyTable, 'R', false, main), kCmdStartRecording);
  // An empty list removes the replacement and brings the suite's table back. The table is shared
  // by the whole process, so later tests would otherwise look keys up in this one.
  SetProgramKeyTable(kAnalysisKeyTable, {});
  EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'R', false, main), kCmdRecord);
}
