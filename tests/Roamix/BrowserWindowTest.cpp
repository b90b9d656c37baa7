// The browser's window on real widgets (offscreen) over a test home: the sessions tree, the
// document report with its columns and sorting, and opening, printing and deleting a document
// through stand-in programs that note how they were started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <ctime>

#include "CMainFrame.h"
#include "CRoamixApp.h"
#include "CRoamixDoc.h"
#include "CRoamixView.h"
#include "CSession.h"
#include "FileIo.h"
#include "MessageBoxAnswerer.h"
#include "MessageBoxPresenter.h"
#include "RoamixTestHome.h"
#include "UserMessage.h"

namespace roamix::test {
namespace {

using torvi::test::PumpUntil;

// What a stand-in got: "switch:<word>" and "param:<text>" lines, per start.
std::vector<std::vector<std::string>> Received(const std::string& program) {
  // One inner list per start, in the order the directory is listed, which is not the order of the
  // starts. A caller that expects several starts has to tell them apart by their lines and not by
  // their index.
  std::vector<std::vector<std::string>> starts;
  for (const auto& entry : fs::directory_iterator(torvi::test::Home())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("got-" + program + "-", 0) != 0 || entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    starts.push_back(lines);
  }
  return starts;
}

// A test first installs programs and fills data folders and then calls Start, which sets the three
// raw pointers below. They are looked up from the running application and not deleted here, so
// they are of no use once app_ is reset.
class BrowserWindow : public RoamixHome {
 protected:
  // The presenter goes first because a test may have set a lambda that captures its own locals by
  // reference. The application ends next, while the home and the applications folder it was
  // started on still exist; the base class clears the folder setting last.
  void TearDown() override {
    torvi::SetUserMessagePresenter(nullptr);
    app_.reset();
    RoamixHome::TearDown();
  }
  void Start() {
    app_ = std::make_unique<CRoamixApp>();
    app_->SetArguments({});
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    view_ = dynamic_cast<CRoamixView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    tree_ = frame_->GetTreePane();
    ASSERT_NE(tree_, nullptr);
    // A fixed size and one round of events let the widgets lay themselves out, so that
    // DoubleClickItem finds a real rectangle for a row.
    frame_->MoveWindow(CRect(0, 0, 900, 600));
    QCoreApplication::processEvents();
  }
  // The root item of the session, or its child of the patient.
  HTREEITEM Item(const std::string& session, const std::string& patient = "") {
    // Only siblings at the root level are compared with the session and only direct children with
    // the patient, both by exact text. Nullptr means that one of the two names was not found,
    // which some tests expect.
    for (HTREEITEM root = tree_->GetRootItem(); root != nullptr; root = tree_->GetNextSiblingItem(root)) {
      if (tree_->GetItemText(root) != session) continue;
      if (patient.empty()) return root;
      for (HTREEITEM child = tree_->GetChildItem(root); child != nullptr; child = tree_->GetNextSiblingItem(child))
        if (tree_->GetItemText(child) == patient) return child;
    }
    return nullptr;
  }
  // Texts come in the current row order, so comparing a column with a list checks the sorting as
  // well as the contents.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (int i = 0; i < view_->GetItemCount(); ++i) texts.push_back(view_->GetItemText(i, column));
    return texts;
  }
  QTreeWidget* Report() const { return static_cast<QTreeWidget*>(view_->OuterWidget()); }
  // The name must match in case too. The result -1 is also what SelectItem takes for no selection,
  // so tests assert the count of rows before they select by name.
  int Find(const std::string& name) const {
    for (int i = 0; i < view_->GetItemCount(); ++i)
      if (view_->GetItemText(i, 0) == name) return i;
    return -1;
  }
  // Item views take mouse events on their viewport, and visualItemRect is in viewport coordinates,
  // so the event goes there and not to the tree widget itself. The row has to be visible to have a
  // rectangle. sendEvent returns after the handler has run, so messages shown by the handler are
  // already noted.
  void DoubleClickItem(int item) {
    QTreeWidget* report = Report();
    const QRect rect = report->visualItemRect(report->topLevelItem(item));
    const QPointF at = rect.center();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, report->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(report->viewport(), &click);
  }

  std::unique_ptr<CRoamixApp> app_;
  CMainFrame* frame_ = nullptr;
  CRoamixView* view_ = nullptr;
  CKalimoTreeView* tree_ = nullptr;
};

TEST_F(BrowserWindow, TreeOfSessionsAndPatientsFillsTheReport) {
  InstallPrograms({kKul, kKta});
  const std::string kul = DataFolder("Monday", kKul);
  const std::string kta = DataFolder("Monday", kKta);
  DataFolder("Tuesday", kKul);
  // The two Dupont documents differ in case and belong to different programs, yet both must land
  // under the one patient "Dupont Jean". Martin is written first so that the sorted tree cannot
  // come from the order of creation.
  Document(kul + "b.kul", "MARTIN", "claire", "nodules");
  Document(kta + "A.kta", "DUPONT", "jean", "after surgery");
  Document(kul + "c.kul", "dupont", "JEAN", "after surgery");
  Start();

  // Sessions as roots in registry order, patients sorted under them, with their images.
  std::vector<std::string> roots;
  for (HTREEITEM root = tree_->GetRootItem(); root != nullptr; root = tree_->GetNextSiblingItem(root))
    roots.push_back(tree_->GetItemText(root));
  // The expected names are read from the registry and not written out, so a session that exists
  // besides Monday and Tuesday does not upset the comparison.
  std::vector<std::string> expected;
  for (int i = 0; i < registry_->GetSessionCount(); ++i) expected.push_back(registry_->GetSessionName(i));
  EXPECT_EQ(roots, expected);
  ASSERT_NE(Item("Monday"), nullptr);
  EXPECT_EQ(tree_->GetItemImage(Item("Monday")), CKalimoTreeView::kSessionImage);
  const HTREEITEM first = tree_->GetChildItem(Item("Monday"));
  EXPECT_EQ(tree_->GetItemText(first), "Dupont Jean");
  EXPECT_EQ(tree_->GetItemText(tree_->GetNextSiblingItem(first)), "Martin Claire");
  EXPECT_EQ(tree_->GetItemImage(first), CKalimoTreeView::kPatientImage);
  EXPECT_EQ(tree_->GetChildItem(Item("Tuesday")), nullptr);
  EXPECT_EQ(tree_->GetImages().GetImageCount(), 2);
  // A pixel is 32 bits with alpha in the top eight, so shifting right by 24 leaves the alpha
  // alone; 0 is fully transparent.
  EXPECT_EQ(tree_->GetImages().GetImage(0).pixel(0, 0) >> 24, 0u) << "magenta shows through";
  int width = 0, minimum = 0;
  ASSERT_TRUE(frame_->Splitter().GetColumnInfo(0, width, minimum));
  EXPECT_GE(width, CMainFrame::kTreeWidth) << "the tree pane is as wide as its longest name";
  EXPECT_LE(width, CMainFrame::kWidestTree);

  EXPECT_EQ(frame_->GetToolBarTexts(), (std::vector<std::string>{"Delete file", "", "Print", "About"}));
  EXPECT_TRUE(frame_->HasStatusBar());
  EXPECT_TRUE(frame_->HasMenuBar());

  // The report's columns.
  ASSERT_EQ(view_->GetColumnCount(), 4);
  EXPECT_EQ(view_->GetColumnHeading(0), "File Name");
  EXPECT_EQ(view_->GetColumnHeading(1), "Recording Date");
  EXPECT_EQ(view_->GetColumnHeading(2), "Investigation");
  EXPECT_EQ(view_->GetColumnHeading(3), "Comment");
  EXPECT_EQ(view_->GetColumnFormat(1), LVCFMT_CENTER);
  EXPECT_EQ(view_->GetColumnWidth(3), 160);

  // A session: all its documents by name, whatever their case.
  tree_->SelectItem(Item("Monday"));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"A.kta", "b.kul", "c.kul"}));
  EXPECT_EQ(view_->GetSortColumn(), CRoamixView::kFileName);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"Kta Analysis", "Kul Analysis", "Kul Analysis"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"after surgery", "nodules", "after surgery"}));
  // Day and month with two digits, the year with four.
  const auto dated = [](const std::string& text) {
    // The length is tested first so that the fixed indexes are in range. "05/03/2024" passes: ten
    // characters, slashes at 2 and 5, digits elsewhere. "5/3/2024" fails on its length of eight.
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
    for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  for (const std::string& date : Column(1)) EXPECT_TRUE(dated(date)) << date;
  // Row 0 of the report is A.kta. Its program was installed second, so its row in the program
  // table is 1.
  EXPECT_EQ(view_->GetItemImage(0), 1) << "the image is the program's row";

  // A patient: that patient's documents, by date.
  tree_->SelectItem(Item("Monday", "Dupont Jean"));
  EXPECT_EQ(view_->GetItemCount(), 2);
  EXPECT_EQ(view_->GetSortColumn(), CRoamixView::kDate);
  EXPECT_EQ(Find("b.kul"), -1);

  // Tuesday has a data folder without documents, so selecting it must clear the two rows left from
  // the patient.
  tree_->SelectItem(Item("Tuesday"));
  EXPECT_EQ(view_->GetItemCount(), 0);
}

TEST_F(BrowserWindow, ColumnClicksSortStablyAndDatesCarryLeadingZeros) {
  InstallPrograms({kKul});
  DataFolder("Monday", kKul);
  Start();
  // Records of known times: 5 March 2024 and two later dates, at noon local time.
  auto at = [](int day, int month, int year) {
    std::tm local{};
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = year - 1900;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
  };
  // The rows hold the addresses of these elements, so the vector gets its full size at once and
  // must not grow while the rows exist.
  std::vector<SessionFile> files(4);
  const char* names[] = {"d.kul", "B.kul", "a.kul", "c.kul"};
  // d.kul and c.kul fall on the same day a minute apart, so their date texts are equal while their
  // times are not.
  const std::int64_t times[] = {at(5, 3, 2024), at(1, 12, 2023), at(9, 9, 2025), at(5, 3, 2024) + 60};
  const char* comments[] = {"zeta", "alpha", "mid", "beta"};
  for (int i = 0; i < 4; ++i) {
    files[i].path = "/data/" + std::string(names[i]);
    files[i].program = 0;
    files[i].status.created = times[i];
    files[i].patientText = LibPatientInfo("X", "", 0, 0, "", comments[i], "").ToString();
    // No text is stored in the row: the view is asked for it through the callback and gets the
    // record back from the LPARAM.
    view_->InsertItem(i, LPSTR_TEXTCALLBACK, 0, reinterpret_cast<LPARAM>(&files[i]));
  }
  EXPECT_EQ(CRoamixView::DateOf(files[0]), "05/03/2024");
  EXPECT_EQ(Column(1)[1], "01/12/2023");

  QHeaderView* header = Report()->header();
  emit header->sectionClicked(CRoamixView::kDate);
  // December 2023 comes first, then the two of 5 March 2024 with d.kul a minute before c.kul, then
  // 2025. The rows went in as d, B, a, c, so the click really moved them.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"B.kul", "d.kul", "c.kul", "a.kul"}));
  emit header->sectionClicked(CRoamixView::kComment);
  // In this order the comments read alpha, zeta, beta, mid. Sorting by them would give B, c, a, d,
  // so the unchanged list shows that this heading does not sort.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"B.kul", "d.kul", "c.kul", "a.kul"})) << "Comment keeps the order";
  emit header->sectionClicked(CRoamixView::kFileName);
  // Case is ignored here: by byte value "B.kul" would come before "a.kul".
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a.kul", "B.kul", "c.kul", "d.kul"}));
  view_->SelectItem(2);
  emit header->sectionClicked(CRoamixView::kInvestigation);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a.kul", "B.kul", "c.kul", "d.kul"})) << "one program: equal rows keep their order";
  EXPECT_EQ(view_->GetSelectedItem(), 2) << "sorting keeps the selection";
  // The rows still point into the local vector, so they go before it is destroyed at the end of
  // the test.
  view_->DeleteAllItems();
}

TEST_F(BrowserWindow, OpenAndPrintStartTheProgramWithThePathWhole) {
  InstallPrograms({kKul});
  const std::string kul = DataFolder("Mon day", kKul);
  // The folder holds a space and the file name holds spaces and quotation marks. The command line
  // must quote and escape them so that the program gets one argument, not several.
  const std::string path = Document(kul + "my \"rec\" 1.kul", "DUPONT", "jean");
  Start();
  tree_->SelectItem(Item("Mon day"));
  ASSERT_EQ(view_->GetItemCount(), 1);

  DoubleClickItem(0);
  ASSERT_TRUE(PumpUntil([] { return Received(kKul).size() == 1; }));
  EXPECT_EQ(Received(kKul)[0], (std::vector<std::string>{"param:" + path}));

  // Print: the print switch, then the path; nothing without a selection.
  view_->SelectItem(-1);
  // True says that the command was handled, not that a program was started: the count of starts
  // below includes only the second print.
  EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdPrint));
  view_->SelectItem(0);
  EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdPrint));
  ASSERT_TRUE(PumpUntil([] { return Received(kKul).size() == 2; }));
  std::vector<std::vector<std::string>> starts = Received(kKul);
  // The listing order is not known, so the start from the double click is taken out by its
  // content. What remains must be the print.
  std::erase(starts, std::vector<std::string>{"param:" + path});
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (std::vector<std::string>{"switch:p", "param:" + path}));

  EXPECT_EQ(CRoamixView::OpenCommandLine("Timbrix.EXE", "/a/b c.kta"), "Timbrix.EXE \"/a/b c.kta\"");
  EXPECT_EQ(CRoamixView::PrintCommandLine("Timbrix.EXE", "/a/b.kta"), "Timbrix.EXE /p \"/a/b.kta\"");
}

TEST_F(BrowserWindow, DeleteTakesTheDocumentAndItsSignalFilesOnly) {
  InstallPrograms({kKul, kKta});
  const std::string kul = DataFolder("Monday", kKul);
  DataFolder("Monday", kKta);
  Document(kul + "rec.kul", "DUPONT", "jean");
  Document(kul + "recx.kul", "DUPONT", "jean");
  // Three are signal files of rec in mixed case. The other two share its name but must stay:
  // "rec.kta" has another program's extension and "rec.kul.bak" has two. recx.kul above checks
  // that a common beginning of the name is not enough.
  const std::vector<std::string> others = {"rec.wa1", "REC.F0", "rec.kta", "rec.kul.bak", "Rec.Wa2"};
  for (const std::string& name : others) std::ofstream(kul + name) << "x";
  Start();
  tree_->SelectItem(Item("Monday", "Dupont Jean"));
  ASSERT_EQ(view_->GetItemCount(), 2);
  view_->SelectItem(Find("rec.kul"));

  // Cancel on the real box: nothing goes.
  torvi::SetUserMessagePresenter(torvi::ui::ShowToolkitMessageBox);
  torvi::test::MessageBoxAnswerer cancel("Cancel");
  // The command returns only after the box has been answered, as the count read right after it
  // shows, so the answerer has to be armed beforehand.
  cancel.Arm();
  EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdDelete));
  EXPECT_EQ(cancel.boxes, 1);
  EXPECT_EQ(cancel.caption.toStdString(), "Warning  !");
  EXPECT_EQ(cancel.text.toStdString(), "Do you really want to delete this file ?");
  EXPECT_TRUE(fs::exists(kul + "rec.kul"));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(kul + name)) << name;
  EXPECT_EQ(view_->GetItemCount(), 2);

  // OK: the document and its signal files, whatever their case; another program's document,
  // another document and a name with two extensions stay.
  torvi::test::MessageBoxAnswerer ok("OK");
  ok.Arm();
  EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdDelete));
  EXPECT_EQ(ok.boxes, 1);
  for (const char* gone : {"rec.kul", "rec.wa1", "REC.F0", "Rec.Wa2"}) EXPECT_FALSE(fs::exists(kul + gone)) << gone;
  for (const char* kept : {"rec.kta", "recx.kul", "rec.kul.bak"}) EXPECT_TRUE(fs::exists(kul + kept)) << kept;
  EXPECT_EQ(Column(0), (std::vector<std::string>{"recx.kul"}));
  // The session's index must forget the document too, not just the report; recx.kul is the one
  // left.
  EXPECT_EQ(tree_->GetSession("Monday")->GetFileCount(), 1);

  // The last document of the patient: the patient stays in the tree.
  view_->SelectItem(0);
  // This answers every message with OK without a box, which is enough here because the question
  // itself was checked above.
  torvi::SetUserMessagePresenter([](const torvi::UserMessage&) { return torvi::IDOK; });
  EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdDelete));
  EXPECT_EQ(view_->GetItemCount(), 0);
  EXPECT_NE(Item("Monday", "Dupont Jean"), nullptr);
  EXPECT_TRUE(fs::exists(kul + "rec.kta"));
}

TEST_F(BrowserWindow, DocumentsThatCannotBeOpenedPrintedOrDeletedSayWhy) {
  InstallPrograms({kKul});
  const std::string kul = DataFolder("Monday", kKul);
  Document(kul + "rec.kul", "DUPONT", "jean");
  std::ofstream(kul + "rec.wa1") << "x";
  Start();
  tree_->SelectItem(Item("Monday"));
  ASSERT_EQ(view_->GetItemCount(), 1);
  std::vector<torvi::UserMessage> shown;
  // The single answer serves both kinds of message: it dismisses a notice and confirms the
  // deletion.
  torvi::SetUserMessagePresenter([&](const torvi::UserMessage& message) {
    shown.push_back(message);
    return torvi::IDOK;
  });

  // The program uninstalled since the browser started: neither open nor print starts anything.
  fs::remove(apps_ + kKul);
  DoubleClickItem(0);
  view_->SelectItem(0);
  EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdPrint));
  // The document itself cannot be removed; its signal file goes.
  {
    torvi::io::Faults faults;
    // Removal fails only for paths containing this text. "rec.wa1" does not contain it, so the
    // signal file can still go. The block limits the fault to this one command.
    faults.pathContains = "rec.kul";
    faults.failRemove = true;
    torvi::io::ScopedFaults scoped(faults);
    EXPECT_TRUE(frame_->OnCmdMsg(CRoamixView::kCmdDelete));
  }
  torvi::SetUserMessagePresenter(nullptr);

  // apps_ ends in a slash, and parent_path of "…/apps/" is "…/apps", the form in which the message
  // names the folder.
  const std::string folder = fs::path(apps_).parent_path().string();
  const std::string why = "Kul Analysis cannot be started: \"" + std::string(kKul) + "\" is not installed in " + folder + ".";
  // One message each for open and print, then two for the delete: the question and the report of
  // what stayed.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "rec.kul cannot be opened: " + why);
  EXPECT_EQ(shown[1].text, "rec.kul cannot be printed: " + why);
  EXPECT_EQ(shown[2].text, "Do you really want to delete this file ?");
  EXPECT_EQ(shown[3].text, "Not every file of rec.kul could be deleted: rec.kul (Permission denied).");
  EXPECT_EQ(shown[0].caption, shown[3].caption);
  EXPECT_FALSE(fs::exists(kul + "rec.wa1"));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"rec.kul"})) << "the document that stayed stays listed";
  EXPECT_TRUE(Received(kKul).empty());
}

}  // namespace
}  // namespace roamix::test
