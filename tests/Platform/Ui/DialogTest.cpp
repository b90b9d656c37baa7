/*
 * Drives dialogs and property sheets built from templates registered in memory, without a user. A
 * dialog's DoDataExchange moves values between members and controls in both directions, and
 * UpdateData(TRUE) fails at the first value that is refused. Modal runs are scripted by a hook
 * that DoModal calls with the shown window, while messages go to a recording presenter. Templates,
 * presenter and hooks are shared by the whole process, so templates must be registered before a
 * dialog is created, and hooks and presenter are put back after use.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CPropertyPage.h"
#include "CPropertySheet.h"
#include "DataExchange.h"
#include "UserMessage.h"

namespace {

constexpr UINT kTemplate = 30001;
constexpr UINT kPageA = 30002;
constexpr UINT kPageB = 30003;

// Control order matters here: up-down 103 follows edit 102, the buddy it steps, and radio button
// 110 opens the group that 111 belongs to.
void RegisterTemplates() {
  DialogTemplate t;
  t.cx = 200;
  t.cy = 120;
  t.caption = "Test";
  t.controls = {
      {100, DialogControlKind::Static, 3, 10, 37, 8, "&Name", SS_RIGHT},
      {101, DialogControlKind::Edit, 45, 7, 48, 14, "", ES_AUTOHSCROLL},
      {102, DialogControlKind::Edit, 45, 25, 28, 14, "", 0},
      {103, DialogControlKind::UpDown, 73, 25, 11, 14, "", 0},
      {104, DialogControlKind::Edit, 45, 43, 50, 14, "", ES_UPPERCASE},
      {105, DialogControlKind::CheckBox, 7, 62, 71, 10, "Keep", 0},
      {110, DialogControlKind::RadioButton, 21, 75, 60, 10, "Low", WS_GROUP},
      {111, DialogControlKind::RadioButton, 21, 85, 60, 10, "High", 0},
      {IDOK, DialogControlKind::DefPushButton, 20, 100, 50, 14, "OK", 0},
      {IDCANCEL, DialogControlKind::PushButton, 85, 100, 50, 14, "Cancel", 0},
  };
  torvi::ui::RegisterDialogTemplate(kTemplate, t);
  DialogTemplate a;
  a.cx = 100;
  a.cy = 60;
  a.caption = "First";
  a.controls = {{201, DialogControlKind::Edit, 10, 10, 40, 14, "", 0}};
  torvi::ui::RegisterDialogTemplate(kPageA, a);
  // The same template is registered again under another id, so both pages have an edit 201 and
  // differ only in caption.
  a.caption = "Second";
  torvi::ui::RegisterDialogTemplate(kPageB, a);
}

// While it lives, messages are recorded and answered with OK instead of being shown. The presenter
// holds a pointer to this object, so the destructor must put the previous one back; nested sinks
// unwind in reverse order. texts and styles share one index.
class MessageSink {
 public:
  MessageSink() {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      texts.push_back(m.text);
      styles.push_back(m.style);
      return torvi::IDOK;
    });
  }
  ~MessageSink() { torvi::SetUserMessagePresenter(previous_); }
  std::vector<std::string> texts;
  std::vector<unsigned> styles;

 private:
  torvi::UserMessagePresenter previous_;
};

// The initial members double as the expected control texts, and as the values that must survive a
// refusal or a cancel.
class ExchangeDialog : public CDialog {
 public:
  ExchangeDialog() : CDialog(kTemplate) {}
  std::string name = "SMITH";
  int width = 20;
  float level = 1.5f;
  int keep = 1;
  int choice = -1;
  // Control id and notice code, in order of arrival.
  std::vector<std::pair<UINT, UINT>> notices;

  // Each check directly follows the exchange of its own control, because a refusal puts the focus
  // on the control exchanged last. The radio group comes last, so a refusal anywhere earlier
  // leaves choice untouched.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 101, name);
    DDV_MaxChars(pDX, name, 8);
    DDX_Text(pDX, 102, width);
    DDV_MinMaxInt(pDX, width, 1, 1000);
    DDX_Text(pDX, 104, level);
    DDV_MinMaxFloat(pDX, level, 0.0f, 10.0f);
    DDX_Check(pDX, 105, keep);
    // choice is the position in the group, not a control id: 110 gives 0, 111 gives 1, and -1
    // means none is checked.
    DDX_Radio(pDX, 110, choice);
  }
  BOOL OnCommand(UINT id, UINT code) override {
    notices.emplace_back(id, code);
    // The notice is only recorded and reported as unhandled, so OK and Cancel still do their work.
    return FALSE;
  }
};

// sendEvent delivers straight to the widget before returning, so no event loop has to run and the
// target needs no focus.
void Key(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// Rounds to nearest for non-negative products and a positive divisor: 45 units at a base width of
// 6 give (270 + 2) / 4 = 68, where plain division gives 67.
int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

class DialogTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite.
  static void SetUpTestSuite() { RegisterTemplates(); }
};

TEST_F(DialogTest, ControlsSitAtTheirDialogUnitsInPixelsOfTheFontBaseUnits) {
  ExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create());
  // Base units depend on the font found at run time, so positions are computed from them rather
  // than fixed in pixels: a horizontal unit is a quarter of the width, a vertical one an eighth of
  // the height.
  const CSize base = dialog.GetBaseUnits();
  // The substituted 8-point dialog font: a few pixels per average letter, a dozen per line.
  EXPECT_GE(base.cx, 5);
  EXPECT_LE(base.cx, 9);
  EXPECT_GE(base.cy, 11);
  EXPECT_LE(base.cy, 17);
  struct Case { int id, x, y, cx, cy; };
  for (const Case& c : {Case{101, 45, 7, 48, 14}, Case{100, 3, 10, 37, 8}, Case{IDCANCEL, 85, 100, 50, 14}}) {
    const CRect r = dialog.GetDlgItemRect(c.id);
    EXPECT_EQ(r.left, MulDiv(c.x, base.cx, 4)) << c.id;
    EXPECT_EQ(r.top, MulDiv(c.y, base.cy, 8)) << c.id;
    EXPECT_EQ(r.right - r.left, MulDiv(c.cx, base.cx, 4)) << c.id;
    EXPECT_EQ(r.bottom - r.top, MulDiv(c.cy, base.cy, 8)) << c.id;
  }
  EXPECT_EQ(dialog.GetClientSize().cx, MulDiv(200, base.cx, 4));
  EXPECT_EQ(dialog.GetClientSize().cy, MulDiv(120, base.cy, 8));
  EXPECT_EQ(dialog.GetWindowText(), "Test");
  // A static label drops the mnemonic marker.
  EXPECT_EQ(dialog.GetDlgItemText(100), "Name");
}

TEST_F(DialogTest, ExchangeRoundTripsEveryKindOfMember) {
  ExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create());  // OnInitDialog loads the members
  EXPECT_EQ(dialog.GetDlgItemText(101), "SMITH");
  EXPECT_EQ(dialog.GetDlgItemText(102), "20");
  EXPECT_EQ(dialog.GetDlgItemText(104), "1.5");
  EXPECT_EQ(dialog.IsDlgButtonChecked(105), BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(110), BST_UNCHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(111), BST_UNCHECKED);
  EXPECT_TRUE(dialog.notices.empty()) << "loading the controls sends no notices";

  dialog.SetDlgItemText(101, "JONES");
  // Blanks around a number are accepted, and the member becomes 35.
  dialog.SetDlgItemText(102, " 35 ");
  dialog.SetDlgItemText(104, "2.25");
  // keep starts at 1, so one click clears the box.
  dialog.ClickDlgButton(105);
  dialog.ClickDlgButton(111);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.name, "JONES");
  EXPECT_EQ(dialog.width, 35);
  EXPECT_FLOAT_EQ(dialog.level, 2.25f);
  EXPECT_EQ(dialog.keep, 0);
  EXPECT_EQ(dialog.choice, 1);

  dialog.choice = 0;
  dialog.UpdateData(FALSE);
  EXPECT_EQ(dialog.IsDlgButtonChecked(110), BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(111), BST_UNCHECKED);
  // Loading -1 must clear the button that was checked just before, and reading an empty group must
  // give -1 again.
  dialog.choice = -1;
  dialog.UpdateData(FALSE);
  EXPECT_EQ(dialog.IsDlgButtonChecked(110), BST_UNCHECKED);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.choice, -1);
}

TEST_F(DialogTest, NoticesReachOnCommandByControlId) {
  ExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.notices.clear();
  // Once the dialog is created, setting a text does send a change notice, unlike the first load.
  dialog.SetDlgItemText(101, "A");
  dialog.ClickDlgButton(105);
  auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(104));
  ASSERT_NE(edit, nullptr);
  // The edit still holds the loaded "1.5", which the typed letters would otherwise join. Clearing
  // may send a notice as well, so the test asks for at least three and checks the last.
  edit->clear();
  Key(edit, Qt::Key_A, "a");
  Key(edit, Qt::Key_B, "b");
  EXPECT_EQ(dialog.GetDlgItemText(104), "AB") << "an upper-casing edit";
  ASSERT_GE(dialog.notices.size(), 3u);
  EXPECT_EQ(dialog.notices[0], std::make_pair(101u, EN_CHANGE));
  EXPECT_EQ(dialog.notices[1], std::make_pair(105u, BN_CLICKED));
  EXPECT_EQ(dialog.notices.back(), std::make_pair(104u, EN_CHANGE));
}

TEST_F(DialogTest, UpDownStepsItsBuddyWithinTheRange) {
  ExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create());
  // The member loads 20, so the upper limit of 21 is reached after one step and the second Up must
  // change nothing.
  dialog.SetUpDownRange(103, 1, 21);
  auto* buddy = qobject_cast<QLineEdit*>(dialog.GetDlgItem(102));
  ASSERT_NE(buddy, nullptr);
  Key(buddy, Qt::Key_Up);
  EXPECT_EQ(dialog.GetDlgItemText(102), "21");
  Key(buddy, Qt::Key_Up);
  EXPECT_EQ(dialog.GetDlgItemText(102), "21");
  Key(buddy, Qt::Key_Down);
  EXPECT_EQ(dialog.GetDlgItemText(102), "20");
}

TEST_F(DialogTest, ValidationRefusesAndKeepsTheMemberAndTheFocus) {
  struct Case {
    int id;
    const char* text;
    const char* message;
    bool parseError;  // a text that is no number leaves the member as it was
  };
  // A number out of range is parsed before its check refuses it, so the member may already hold
  // it; only texts that do not parse are tested for an unchanged member.
  const Case cases[] = {
      {102, "0", "Please enter an integer between 1 and 1000.", false},
      {102, "12x", "Please enter an integer.", true},
      {102, "", "Please enter an integer.", true},
      {104, "10.5", "Please enter a number between 0 and 10.", false},
      {104, "1,5", "Please enter a number.", true},
      {101, "ABCDEFGHI", "Please enter no more than 8 characters.", false},
  };
  for (const Case& c : cases) {
    // A new sink and dialog for each case keep the message count at one and the members at their
    // initial values.
    MessageSink sink;
    ExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetDlgItemText(c.id, c.text);
    // Checking a radio button makes a skipped exchange visible: had it run on past the refused
    // value, choice would be 0.
    dialog.ClickDlgButton(110);
    EXPECT_FALSE(dialog.UpdateData(TRUE)) << c.text;
    ASSERT_EQ(sink.texts.size(), 1u) << c.text;
    EXPECT_EQ(sink.texts[0], c.message);
    EXPECT_EQ(sink.styles[0], torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
    EXPECT_EQ(dialog.GetFocusId(), c.id);
    if (c.parseError) {
      EXPECT_EQ(dialog.width, 20);
      EXPECT_FLOAT_EQ(dialog.level, 1.5f);
    }
    EXPECT_EQ(dialog.choice, -1) << "the exchange stops at the refused value";
  }
}

TEST_F(DialogTest, ModalOkSavesAndARefusedOkStaysOpen) {
  MessageSink sink;
  ExchangeDialog dialog;
  int hookRuns = 0;
  // The hook plays the user: 5000 fails the 1 to 1000 check and leaves the result at 0, then 50
  // passes and ends the dialog.
  CDialog::SetModalHook([&](CDialog& shown) {
    ++hookRuns;
    shown.SetDlgItemText(102, "5000");
    shown.ClickDlgButton(IDOK);
    EXPECT_EQ(shown.GetResult(), 0) << "a refused OK leaves the dialog open";
    shown.SetDlgItemText(102, "50");
    shown.ClickDlgButton(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The hook refers to locals of this test, so it must be cleared before they go out of scope.
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(dialog.width, 50);
  EXPECT_EQ(sink.texts.size(), 1u);
}

TEST_F(DialogTest, ModalCancelChangesNothing) {
  ExchangeDialog dialog;
  CDialog::SetModalHook([](CDialog& shown) {
    shown.SetDlgItemText(102, "50");
    shown.ClickDlgButton(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  CDialog::SetModalHook(nullptr);
  // The typed 50 stays in the control, since cancelling does not read the controls back.
  EXPECT_EQ(dialog.width, 20);
  EXPECT_EQ(CDialog(39999).DoModal(), -1) << "no template";
}

// OnOK copies value to applied, so -1 there means the page was never applied. okCalls counts Apply
// and OK alike.
class CountingPage : public CPropertyPage {
 public:
  explicit CountingPage(UINT id) : CPropertyPage(id) {}
  int value = 10;
  int applied = -1;
  int okCalls = 0;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 201, value);
    DDV_MinMaxInt(pDX, value, 1, 100);
  }
  BOOL OnCommand(UINT id, UINT code) override {
    // A change in the edit marks the page modified, which is what enables the sheet's Apply
    // button.
    if (id == 201 && code == EN_CHANGE) SetModified(TRUE);
    return FALSE;
  }
  void OnOK() override {
    ++okCalls;
    applied = value;
  }
};

TEST_F(DialogTest, SheetApplyAndOkRunTheShownPagesAndStopOnARefusedValue) {
  MessageSink sink;
  // The sheet is given pointers to the pages, so they are declared first and outlive it.
  CountingPage first(kPageA), second(kPageB);
  CPropertySheet sheet("Scales");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  CPropertySheet::SetModalHook([&](CPropertySheet& shown) {
    EXPECT_EQ(first.GetCaption(), "First");
    EXPECT_FALSE(shown.IsApplyEnabled());
    // 500 is outside the page's 1 to 100, so both Apply and the page change below must be refused
    // until 50 replaces it.
    first.SetDlgItemText(201, "500");
    EXPECT_TRUE(shown.IsApplyEnabled());
    shown.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(first.okCalls, 0) << "a refused value never reaches the page's OK handler";
    EXPECT_EQ(sink.texts.size(), 1u);
    EXPECT_FALSE(shown.SetActivePage(1)) << "the page keeps the focus while it refuses";
    first.SetDlgItemText(201, "50");
    shown.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(first.applied, 50);
    EXPECT_EQ(second.okCalls, 0) << "a page never shown is not applied";
    EXPECT_FALSE(shown.IsApplyEnabled());
    EXPECT_TRUE(shown.SetActivePage(1));
    second.SetDlgItemText(201, "7");
    shown.PressButton(IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  CPropertySheet::SetModalHook(nullptr);
  // One call came from the accepted Apply and one from OK, which also runs a page that was shown
  // earlier but is no longer active.
  EXPECT_EQ(first.okCalls, 2);
  EXPECT_EQ(second.applied, 7);
  // The page object outlives the modal run, but its window does not.
  EXPECT_FALSE(first.HasWindow());
}

TEST_F(DialogTest, SheetCancelAppliesNothing) {
  CountingPage page(kPageA);
  CPropertySheet sheet(" ");
  sheet.AddPage(&page);
  CPropertySheet::SetModalHook([&](CPropertySheet& shown) {
    // The edit reaches the control only; value keeps its 10 because neither an exchange nor OnOK
    // runs on cancel.
    page.SetDlgItemText(201, "42");
    shown.PressButton(IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  CPropertySheet::SetModalHook(nullptr);
  EXPECT_EQ(page.okCalls, 0);
  EXPECT_EQ(page.value, 10);
}

}  // namespace
