// The form view (a dialog template laid out in a view, its exchange and notices), progress bars,
// toolbar images cut from a bitmap strip, and the replaceable desktop opener.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QToolBar>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CDialog.h"
#include "CFormView.h"
#include "CFrameWnd.h"
#include "DataExchange.h"
#include "DesktopOpener.h"

namespace {

constexpr UINT kForm = 30020;
constexpr int kName = 100;
constexpr int kBar = 101;
constexpr int kSmooth = 102;

void RegisterForm() {
  DialogTemplate t;
  t.cx = 200;
  t.cy = 80;
  t.controls = {{kName, DialogControlKind::Edit, 7, 7, 100, 14, "", ES_AUTOHSCROLL},
                {kBar, DialogControlKind::Progress, 7, 30, 186, 14, "", 0},
                {kSmooth, DialogControlKind::Progress, 7, 50, 186, 8, "", PBS_SMOOTH}};
  torvi::ui::RegisterDialogTemplate(kForm, t);
}

class NameForm : public CFormView {
 public:
  NameForm() : CFormView(kForm) { RegisterForm(); }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kName, name);
    DDV_MaxChars(pDX, name, 4);
  }
  BOOL OnControlNotice(UINT id, UINT code) override {
    notices.push_back({static_cast<int>(id), code});
    return TRUE;
  }
  std::string name;
  std::vector<std::pair<int, UINT>> notices;
};

TEST(FormView, BuildsItsControlsExchangesThemAndHearsOnlyTheUser) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("form"));
  NameForm view;
  ASSERT_TRUE(view.Create(nullptr, 640, 480));
  view.SetParentFrame(&frame);
  ASSERT_TRUE(frame.OnCreateClient(&view));
  view.name = "abc";
  view.OnInitialUpdate();
  ASSERT_TRUE(view.HasForm());
  EXPECT_EQ(view.Form().GetDlgItemText(kName), "abc");
  EXPECT_TRUE(view.notices.empty()) << "the view's own writes are muted";

  view.Form().SetDlgItemText(kName, "abcd");
  ASSERT_FALSE(view.notices.empty());
  EXPECT_EQ(view.notices.back(), std::make_pair(kName, EN_CHANGE));
  EXPECT_TRUE(view.UpdateData(TRUE));
  EXPECT_EQ(view.name, "abcd");

  // The frame shrinks or grows so that the view is exactly the form.
  view.ResizeParentToFit();
  QCoreApplication::processEvents();
  const CSize form = view.GetFormSize();
  EXPECT_GT(form.cx, 200);
  EXPECT_EQ(view.OuterWidget()->width(), form.cx);
  EXPECT_EQ(view.OuterWidget()->height(), form.cy);
  frame.SetActiveView(nullptr);
}

TEST(FormView, ProgressBarsKeepWholeRangesAndPositionsInside) {
  RegisterForm();
  CDialog dialog(kForm);
  ASSERT_TRUE(dialog.Create());
  int lower = -1, upper = -1;
  dialog.GetProgressRange(kBar, lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 100);
  // Milliseconds of a long signal do not wrap at 16 bits.
  dialog.SetProgressRange(kSmooth, 0, 600000);
  dialog.SetProgressPos(kSmooth, 40000);
  EXPECT_EQ(dialog.GetProgressPos(kSmooth), 40000);
  dialog.SetProgressPos(kSmooth, 700000);
  EXPECT_EQ(dialog.GetProgressPos(kSmooth), 600000);
  // An empty range (no file to process) is an empty bar, not a busy one.
  dialog.SetProgressRange(kBar, 0, 0);
  dialog.GetProgressRange(kBar, lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(dialog.GetProgressPos(kBar), 0);
  EXPECT_NE(qobject_cast<QProgressBar*>(dialog.GetDlgItem(kBar)), nullptr);
  // Missing controls read as nothing.
  dialog.SetProgressPos(999, 5);
  EXPECT_EQ(dialog.GetProgressPos(999), 0);
}

TEST(ToolBarImages, EachButtonTakesTheNextCellOfTheStrip) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("images"));
  EXPECT_FALSE(frame.LoadToolBarBitmap(130, 3, 3)) << "no toolbar yet";
  // Commands with names of their own (the class library's prompts).
  ASSERT_TRUE(frame.CreateToolBar({57600, ID_SEPARATOR, 57601, 57664}));
  EXPECT_FALSE(frame.LoadToolBarBitmap(131, 3, 3)) << "no such bitmap";
  EXPECT_EQ(frame.GetToolBarImageCount(), 0);
  // The 7 x 3 test bitmap holds two 3 x 3 cells: the third button keeps its text.
  ASSERT_TRUE(frame.LoadToolBarBitmap(130, 3, 3));
  EXPECT_EQ(frame.GetToolBarImageCount(), 2);
  auto* bar = frame.Widget()->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isMovable());
  std::vector<QAction*> buttons;
  for (QAction* action : bar->actions())
    if (!action->isSeparator()) buttons.push_back(action);
  ASSERT_EQ(buttons.size(), 3u);
  const QImage first = buttons[0]->icon().pixmap(3, 3).toImage();
  EXPECT_EQ(first.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(buttons[0]->toolTip().toStdString(), "New");
}

// The program's strip holds an image for every command of the toolbar, also for one that gets no
// button (no name): the buttons after it take the cells after its own. The bar can be moved.
TEST(ToolBarImages, TheProgramsStripCountsEveryCommand) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("strip"));
  ASSERT_TRUE(frame.CreateToolBar({57600, ID_SEPARATOR, 40999, 57601}, 140));
  EXPECT_TRUE(frame.ToolBarHasImages());
  auto* bar = frame.Widget()->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isMovable());
  std::vector<QAction*> buttons;
  for (QAction* action : bar->actions())
    if (!action->isSeparator()) buttons.push_back(action);
  ASSERT_EQ(buttons.size(), 2u) << "the command without a name has no button";
  EXPECT_EQ(buttons[0]->icon().pixmap(16, 15).toImage().pixel(8, 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(buttons[1]->icon().pixmap(16, 15).toImage().pixel(8, 7) & 0xFFFFFF, 0x0000FFu) << "the third cell";
  // A strip cut again for the buttons alone numbers them one after the other, and stays put.
  ASSERT_TRUE(frame.LoadToolBarBitmap(140, 16, 15));
  EXPECT_EQ(buttons[1]->icon().pixmap(16, 15).toImage().pixel(8, 7) & 0xFFFFFF, 0x00FF00u);
  EXPECT_FALSE(bar->isMovable());
}

// A toolbar made again replaces the first; each button takes the cell it is given, so that a
// strip drawn for more buttons serves a program that shows some of them.
TEST(ToolBarImages, ButtonsTakeTheCellsTheyAreGivenAndANewToolbarReplacesTheOld) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("cells"));
  ASSERT_TRUE(frame.CreateToolBar({57600, 57601}, 140));
  ASSERT_TRUE(frame.CreateToolBar({57601, ID_SEPARATOR, 57600}, 140, {2, -1, 0}));
  EXPECT_EQ(frame.Widget()->findChildren<QToolBar*>().size(), 1);
  EXPECT_EQ(frame.GetToolBarCommands(), (std::vector<UINT>{57601, ID_SEPARATOR, 57600}));
  EXPECT_TRUE(frame.ToolBarHasImages());
  std::vector<QAction*> buttons;
  for (QAction* action : frame.Widget()->findChild<QToolBar*>()->actions())
    if (!action->isSeparator()) buttons.push_back(action);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->icon().pixmap(16, 15).toImage().pixel(8, 7) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(buttons[1]->icon().pixmap(16, 15).toImage().pixel(8, 7) & 0xFFFFFF, 0xFF0000u);
  // A cell past the strip: no images at all rather than on some buttons.
  ASSERT_TRUE(frame.CreateToolBar({57600, 57601}, 140, {0, 3}));
  EXPECT_EQ(frame.GetToolBarImageCount(), 0);
}

namespace {

// A frame whose rule greys Open; it counts the commands that reach it.
class GreyingFrame : public CFrameWnd {
 public:
  BOOL OnCmdMsg(UINT id) override {
    ran.push_back(id);
    return CFrameWnd::OnCmdMsg(id);
  }
  BOOL OnUpdateCmdUI(CCmdUI* state) override {
    if (state->m_nID != 57601) return CFrameWnd::OnUpdateCmdUI(state);
    state->Enable(FALSE);
    return TRUE;
  }
  std::vector<UINT> ran;
};

}  // namespace

TEST(FrameKeys, TheKeyOfAGreyedCommandIsTakenAndRunsNothing) {
  GreyingFrame frame;
  ASSERT_TRUE(frame.LoadFrame("keys"));
  frame.SetAccelerators({{FCONTROL, 'O', 57601}, {FCONTROL, 'N', 57600}});
  KeyPress key;
  key.mainWindowActive = key.mainWindowEnabled = TRUE;
  key.modifiers = FCONTROL;
  key.key = 'O';
  EXPECT_FALSE(frame.IsCommandEnabled(57601));
  EXPECT_TRUE(frame.PreTranslateKey(key)) << "the key is the greyed command's: no field gets it";
  EXPECT_TRUE(frame.ran.empty());
  key.key = 'N';
  EXPECT_TRUE(frame.IsCommandEnabled(57600)) << "no rule: the framework's state";
  EXPECT_TRUE(frame.PreTranslateKey(key));
  EXPECT_EQ(frame.ran, std::vector<UINT>{57600});
}

TEST(DesktopOpener, IsReplaceableAndRefusesNothingToOpen) {
  std::vector<std::string> asked;
  const auto previous = torvi::ui::SetDesktopOpener([&](const std::string& path) {
    asked.push_back(path);
    return 33;
  });
  EXPECT_EQ(torvi::ui::OpenWithDesktop("/tmp/a b.pdf"), 33);
  EXPECT_EQ(asked, (std::vector<std::string>{"/tmp/a b.pdf"}));
  torvi::ui::SetDesktopOpener(nullptr);
  EXPECT_LE(torvi::ui::OpenWithDesktop(""), 31);
  torvi::ui::SetDesktopOpener(previous);
}

}  // namespace
