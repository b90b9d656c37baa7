// What the engine hands out of its pages: channel scales from the profile, the printed page
// headers (in a real PDF), copies of a graph on the clipboard, and the graph-properties and
// Options sheets.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cfloat>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CWnd.h"
#include "ChannelScale.h"
#include "ClipboardPicture.h"
#include "DisplayManager.h"
#include "EngineTestSupport.h"
#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "GraphSignal.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoDlgSettingsDistrib.h"
#include "KalimoDlgSettingsScale.h"
#include "KalimoLib.h"
#include "ResourceStrings.h"
#include "TestHome.h"
#include "WsigFixtures.h"

using torvi::test::MakeSignal;
using torvi::test::TestEngine;
namespace fs = std::filesystem;

namespace {

// An engine that records how its sheets were asked for and closed.
class SheetEngine : public TestEngine {
 public:
  // Called with the common page, if there is one, already in the sheet. The list is rebuilt on
  // each call, so a sheet without pages leaves it empty. The return value decides whether the
  // sheet is shown.
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int, int, int) override {
    caption = sheet->GetCaption();
    pages.clear();
    for (int i = 0; i < sheet->GetPageCount(); ++i) pages.push_back(sheet->GetPage(i)->GetRuntimeClassName());
    return showProperties;
  }
  int OnPropertiesClosed(int result, int page, int row, int column) override {
    closed.push_back({result, page, row, column});
    return 1;
  }
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override {
    caption = sheet->GetCaption();
    // The sheet receives a plain pointer, so the page is held in a member to stay alive after this
    // call, while the sheet is open.
    optionPage = std::make_unique<CKalimoDlgSettingsScale>(&scale, 2010);
    sheet->AddPage(optionPage.get());
    return showOptions;
  }
  int OnOptionsClosed(int result) override {
    optionsClosed.push_back(result);
    return 1;
  }
  struct Closed {
    int result, page, row, column;
  };
  // Declared before optionPage because the page was given its address: members are destroyed in
  // reverse order, so the page goes first.
  ChannelScale scale;
  std::unique_ptr<CPropertyPage> optionPage;
  int showProperties = 1;
  int showOptions = 1;
  std::string caption;
  std::vector<std::string> pages;
  std::vector<Closed> closed;
  std::vector<int> optionsClosed;
};

// A page of three rows: a curve labelled "Pitch" in row 0, a table in row 1 and nothing in row 2.
// The tests pick a row with Select and then run an engine command on it.
class ViewOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.Create(nullptr, 600, 400);
    manager_ = std::make_unique<DisplayManager>(&view_, 1);
    engine_ = std::make_unique<SheetEngine>();
    engine_->Initialize(manager_.get());
    engine_->AttachFrame(nullptr, nullptr, nullptr, &view_);
    manager_->SetPage(0, "", 3, 1, TRUE);
    curve_ = new GraphCurve("Hz", "ms", nullptr, 0, 1);
    manager_->SetGraph(0, 0, 0, curve_, TRUE);
    manager_->SetRowLabel(0, 0, "Pitch");
    table_ = new GraphArray(2, 3);
    table_->SetCell(1, 1, "%s", "1.5");
    table_->SetCell(1, 2, "%s", "250");
    manager_->SetGraph(0, 1, 0, table_, TRUE);
    manager_->LayoutPage(0);
    KalimoEngine::SetPropertySheetRunner(CommonPropertySheetRunner());
  }
  void TearDown() override {
    // The runner and the modal hook are static and would last into the next test, and a hook may
    // refer to locals of the test that set it. The engine is released before the manager it uses.
    KalimoEngine::SetPropertySheetRunner(nullptr);
    CPropertySheet::SetModalHook(nullptr);
    engine_.reset();
    manager_.reset();
  }
  // Leaves at most one label selected; a negative row clears them all.
  void Select(int row) {
    for (int r = 0; r < manager_->GetRowCount(0); ++r) manager_->SelectLabel(0, r, 0, FALSE);
    if (row >= 0) manager_->SelectLabel(0, row, 0, TRUE);
  }
  CWnd view_;
  std::unique_ptr<DisplayManager> manager_;
  std::unique_ptr<SheetEngine> engine_;
  GraphCurve* curve_ = nullptr;
  GraphArray* table_ = nullptr;
};

// Today's local date as the printed patient header writes it, without leading zeros: 5 March 2024
// gives [5-3-2024]. tm_mon counts from 0 and tm_year from 1900, hence the two additions.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "[%d-%d-%d]", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

}  // namespace

TEST_F(ViewOutputTest, ChannelScalesComeFromTheProfileAndBadValuesGoBackToAuto) {
  LibRegistry* profile = engine_->GetRegistry();
  struct Case {
    const char* max;
    const char* min;
    float wantMin, wantMax;
    const char* storedMax;
    const char* storedMin;
  };
  // -FLT_MAX and FLT_MAX stand for an automatic end. A refused value is written back to the
  // profile as "Auto", while an accepted one keeps its text, so "75" does not become "75.000000".
  // A value outside the physical range loses only its own end; a reversed pair or a "nan" maximum
  // resets both.
  const Case cases[] = {
      {"Auto", "Auto", -FLT_MAX, FLT_MAX, "Auto", "Auto"},
      {"Auto", "50.000000", 50, FLT_MAX, "Auto", "50.000000"},
      {"400.500000", "75", 75, 400.5f, "400.500000", "75"},
      {"2500", "75", 75, FLT_MAX, "Auto", "75"},               // above the physical 2000 Hz
      {"300", "-5", -FLT_MAX, 300, "300", "Auto"},             // below the physical 0 Hz
      {"100", "300", -FLT_MAX, FLT_MAX, "Auto", "Auto"},       // minimum above the maximum
      {"nan", "10", -FLT_MAX, FLT_MAX, "Auto", "Auto"},
  };
  // A decimal comma in the user's locale changes nothing in the profile.
  const bool comma = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.max) + " / " + c.min);
    profile->WriteProfileString("Fundamental frequency MaxScale", c.max);
    profile->WriteProfileString("Fundamental frequency MinScale", c.min);
    ChannelScale scale;
    // 7 and 8 are markers that no case would produce, so any write to the default pair shows up in
    // the checks below.
    scale.defaultMin = 7;
    scale.defaultMax = 8;
    engine_->GetChannelScale(FourCC("f0  "), &scale);
    EXPECT_EQ(scale.min, c.wantMin);
    EXPECT_EQ(scale.max, c.wantMax);
    EXPECT_EQ(scale.physicalMin, 0);
    EXPECT_EQ(scale.physicalMax, 2000);
    EXPECT_STREQ(scale.unit, "Hz");
    EXPECT_STREQ(scale.name, "Fundamental frequency");
    EXPECT_EQ(scale.defaultMin, 7) << "the default pair is the caller's";
    EXPECT_EQ(scale.defaultMax, 8);
    EXPECT_STREQ(profile->GetProfileString("Fundamental frequency MaxScale", "?"), c.storedMax);
    EXPECT_STREQ(profile->GetProfileString("Fundamental frequency MinScale", "?"), c.storedMin);
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  if (comma) std::setlocale(LC_NUMERIC, "C");
}

TEST_F(ViewOutputTest, PagesBuiltForARecordingShowEachChannelInItsUnitAndStoredScale) {
  // The generated F0 stays below 250 Hz, so an upper end of 300 on its row can come only from this
  // stored value.
  engine_->GetRegistry()->WriteProfileString("Fundamental frequency MaxScale", "300");
  engine_->GetRegistry()->WriteProfileString("Fundamental frequency MinScale", "Auto");
  engine_->AddSignal("take.wa1", MakeSignal(FourCC("wave")));
  engine_->AddSignal("take.f0", MakeSignal(FourCC("f0  ")));
  engine_->AddSignal("take.int", MakeSignal(FourCC("int ")));
  // Lays out page 0 anew with one row per signal, replacing the three rows made in SetUp.
  engine_->BuildPages();
  struct Row {
    const char* unit;
    float low, high;
  };
  // The low and high values are bounds that the axis has to enclose, not its exact ends. Only the
  // F0 maximum is compared exactly, because it is stored in the profile.
  const Row rows[] = {{"", -0.49f, 0.49f}, {"Hz", 100, 300}, {"dB", 50, 80}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto* graph = dynamic_cast<GraphSignal*>(manager_->GetGraph(0, row, 0));
    ASSERT_NE(graph, nullptr);
    int unitId = 0;
    float low = 0;
    float high = 0;
    EXPECT_STREQ(graph->GetVerticalScale(unitId, low, high), rows[row].unit);
    // The automatic lower end follows the signal's range, which holds its values.
    EXPECT_LE(low, rows[row].low + 1e-3f);
    EXPECT_GE(high, rows[row].high - 1e-3f);
    if (row == 1) {
      EXPECT_FLOAT_EQ(high, 300);
    }
  }
  // A curve without a default range keeps its own where the stored scale is automatic.
  engine_->GetRegistry()->WriteProfileString("Intensity RMS MaxScale", "Auto");
  auto* curve = new GraphCurve("V", "ms", nullptr, 0, 1);
  curve->SetVerticalScale("V", 20, 90);
  // Linking the curve to the intensity signal changes its unit from "V" to "dB" but leaves its
  // range of 20 to 90 alone.
  engine_->SetGraph(0, 2, 0, curve, engine_->GetSignal(FourCC("int ")), -1, -1);
  int unitId = 0;
  float low = 0;
  float high = 0;
  EXPECT_STREQ(curve->GetVerticalScale(unitId, low, high), "dB");
  EXPECT_FLOAT_EQ(low, 20);
  EXPECT_FLOAT_EQ(high, 90);
  // The test deletes this curve itself, so the engine and the page cell must both let go of it
  // first.
  engine_->UnlinkGraph(curve);
  manager_->SetGraph(0, 2, 0, nullptr, FALSE);
  delete curve;
}

TEST_F(ViewOutputTest, PrintHeadersAreBoundedAndKeepThePageNumber) {
  // Longer than the 80 characters of the page buffer, so the name has to be cut while the page
  // number after it survives.
  const std::string longName = "/records/" + std::string(200, 'X') + ".wa1";
  engine_->AddSignal(longName.c_str(), MakeSignal(FourCC("wave")));
  LibPatientInfo patient;
  patient.SetName(std::string(300, 'N').c_str());
  patient.SetFirstName("Anna");
  engine_->SetPatient(&patient);
  char title[80], pageText[80], patientText[256];
  // Filling the buffers with '#' leaves no terminating zero in them, so a length below the buffer
  // size shows that OnPrint wrote its own.
  std::memset(title, '#', sizeof title);
  std::memset(pageText, '#', sizeof pageText);
  std::memset(patientText, '#', sizeof patientText);
  CPrintInfo info;
  info.m_nCurPage = 1;
  ASSERT_EQ(engine_->OnPrint(title, pageText, patientText, &info), 1);
  EXPECT_LT(std::strlen(title), 80u);
  const std::string page = pageText;
  EXPECT_LT(page.size(), 80u);
  EXPECT_EQ(page.rfind("Xxxx", 0), 0u) << "lower case with a capital first letter";
  // The last nine characters are exactly " page 1/1".
  EXPECT_EQ(page.substr(page.size() - 9), " page 1/1");
  const std::string who = patientText;
  EXPECT_LT(who.size(), 256u);
  EXPECT_EQ(who.rfind(Today() + " NNN", 0), 0u) << "the signal's creation date is today";
}

TEST(EnginePrint, APrintedDocumentCarriesTheTitlePageAndPatientHeaders) {
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string stem = (fs::path(folder) / "voice").string();
  // Bracketed patient fields, stored as the signal's "content" text. The name, first name and
  // "sustained a" come back in the header checked at the end.
  const char* patient = "[LEROY][Anna][2][52][sustained a][][]";
  ASSERT_TRUE(torvi::test::WriteSignalFile(FourCC("wave"), stem + ".wa1", patient));
  ASSERT_TRUE(torvi::test::WriteSignalFile(FourCC("f0  "), stem + ".f0", patient));
  // Supplies string 128 alone, with its parts separated by line breaks; other numbers return
  // false, as not found.
  torvi::ui::SetStringTableLoader([](UINT id, std::string& out) {
    if (id != 128) return false;
    out = "engineTest\n\nEngineTest\nEngine test files  (*.kta)\n.kta\nEngineTest.Document\nEngineTest Document";
    return true;
  });
  {
    CKalimoMFCApp app("EngineTest");
    // Only voice.wa1 and voice.f0 were written; the document name shares their stem, and the PDF
    // takes the same stem.
    app.SetArguments({"/p", stem + ".kta"});
    EXPECT_FALSE(app.InitInstance()) << "printing ends the program";
  }
  torvi::ui::SetStringTableLoader(nullptr);
  ASSERT_TRUE(fs::exists(stem + ".pdf"));
  const std::string textPath = stem + ".txt";
  // Needs the pdftotext tool on the machine; without it the command returns a non-zero status and
  // the test stops here. The quotes keep a path with spaces in one piece.
  ASSERT_EQ(std::system(("pdftotext -layout '" + stem + ".pdf' '" + textPath + "'").c_str()), 0);
  const auto bytes = torvi::test::ReadFile(textPath);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("EngineTest"), std::string::npos) << text;
  EXPECT_NE(text.find("Voice page 1/1"), std::string::npos) << text;
  EXPECT_NE(text.find(Today() + " LEROY Anna : sustained a"), std::string::npos) << text;
}

TEST_F(ViewOutputTest, CopyPutsTheGraphAsSvgAndPngWithTheTableOrLabelText) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  Select(1);
  // Kept because copying draws the graph at another size; the checks below make sure that its
  // rectangle and window are restored.
  const CRect before = table_->GetRect();
  engine_->OnCopy();
  const QMimeData* data = clipboard->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray svg = data->data("image/svg+xml");
  EXPECT_TRUE(svg.contains("<svg")) << "a vector picture";
  EXPECT_TRUE(svg.contains("viewBox=\"0 0 1000 500\""));
  // The width of 100 mm may be written in different ways, so any of these three forms is accepted.
  EXPECT_TRUE(svg.contains("100mm") || svg.contains("100.0mm") || svg.contains("width=\"100")) << svg.left(400).data();
  QImage png;
  ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
  const int dpi = ClipboardPicture::ScreenDpi();
  // The PNG is 150 by 60 mm at the screen's resolution, cut to whole pixels: at 96 dpi, 150 / 25.4
  // * 96 = 566.9 gives 566, and the height gives 226.
  EXPECT_EQ(png.width(), static_cast<int>(150.0 / 25.4 * dpi));
  EXPECT_EQ(png.height(), static_cast<int>(60.0 / 25.4 * dpi));
  // Each of the three cells in a row ends with a tab, even an empty one. Row 0 is therefore three
  // tabs, and row 1 has its two numbers in the second and third columns.
  EXPECT_EQ(data->text().toStdString(), "\t\t\t\n\t1.5\t250\t\n") << "the table's numbers";
  EXPECT_EQ(table_->GetRect(), before) << "the graph goes back to its place in the view";
  EXPECT_EQ(table_->GetWindow(), &view_);

  Select(0);
  engine_->OnCopy();
  EXPECT_EQ(clipboard->mimeData()->text().toStdString(), "Pitch") << "any other graph: its label";
  EXPECT_TRUE(clipboard->mimeData()->hasFormat("image/svg+xml"));

  // An empty cell or no selection puts nothing.
  clipboard->setText("kept");
  Select(2);
  engine_->OnCopy();
  Select(-1);
  engine_->OnCopy();
  EXPECT_EQ(clipboard->text().toStdString(), "kept");
}

TEST_F(ViewOutputTest, PropertiesOpenTheCommonPageOfTheSelectedGraph) {
  std::vector<int> shown;
  // Stands in for the user: it runs while the sheet is open, counts its pages and presses OK, so
  // the test does not wait for input.
  CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    shown.push_back(sheet.GetPageCount());
    EXPECT_EQ(engine_->GetOpenPropertySheet(), &sheet);
    sheet.PressButton(IDOK);
  });
  // Nothing selected: no sheet at all.
  Select(-1);
  engine_->OnProperties();
  EXPECT_TRUE(engine_->closed.empty());
  EXPECT_TRUE(shown.empty());

  // A curve on the time unit gets the scale page, titled with the row's label.
  curve_->SetHorizontalScale("ms", 0, 1000);
  curve_->SetVerticalLimits(0, 500);
  curve_->SetVerticalDefault(0, 500);
  curve_->SetVerticalScale("Hz", 100, 400);
  Select(0);
  engine_->OnProperties();
  EXPECT_EQ(engine_->caption, "Pitch");
  EXPECT_EQ(engine_->pages, std::vector<std::string>{"CKalimoDlgSettingsScale"});
  ASSERT_EQ(engine_->closed.size(), 1u);
  EXPECT_EQ(engine_->closed[0].result, IDOK);
  EXPECT_EQ(engine_->closed[0].row, 0);
  // The engine forgets the sheet once it has closed; inside the hook it still returned it.
  EXPECT_EQ(engine_->GetOpenPropertySheet(), nullptr);

  // A scatter plot (the same unit on both axes) gets the distribution page.
  curve_->SetHorizontalScale("Hz", 0, 1000);
  engine_->OnProperties();
  EXPECT_EQ(engine_->pages, std::vector<std::string>{"CKalimoDlgSettingsDistrib"});

  // A table gets none; a sheet the program does not want shown closes as cancelled.
  Select(1);
  // Makes AddPropertyPages return 0, so the hook does not run and the shown list keeps its two
  // entries, while the close is still reported as the third.
  engine_->showProperties = 0;
  engine_->OnProperties();
  EXPECT_TRUE(engine_->pages.empty());
  ASSERT_EQ(engine_->closed.size(), 3u);
  EXPECT_EQ(engine_->closed[2].result, IDCANCEL);
  EXPECT_EQ(shown.size(), 2u) << "the last sheet was never shown";
}

TEST_F(ViewOutputTest, OptionsShowTheProgramsSheetOrReportCancel) {
  int shown = 0;
  // Counts the sheets that really open and cancels each one.
  CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    ++shown;
    sheet.PressButton(IDCANCEL);
  });
  engine_->OnOptions();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(engine_->caption.empty()) << "the program's title";
  // The program now declines its own sheet: the count of shown sheets stays at 1, but a second
  // IDCANCEL is reported, the same answer as when the user cancels.
  engine_->showOptions = 0;
  engine_->OnOptions();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(engine_->optionsClosed, (std::vector<int>{IDCANCEL, IDCANCEL}));
  // Without the common dialogs installed nothing is shown and nothing is reported.
  KalimoEngine::SetPropertySheetRunner(nullptr);
  engine_->OnOptions();
  // Still the two results from before, so OnOptionsClosed was not called this time.
  EXPECT_EQ(engine_->optionsClosed.size(), 2u);
}
