/*
 * Builds the recorder's surroundings for a test and takes them down again. Set-up clears the state
 * left on disk and points the clock, the pulse wait and the wall clock at members of the fixture;
 * Start then creates the application, so the two must come in that order. Doc, View and Frame look
 * their objects up through app_ on each call and give null while there is none.
 */
#include "CapturoTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "DTBoard.h"
#include "DaqSimulation.h"
#include "IpcTestSupport.h"
#include "SuiteFolders.h"

namespace torvi::test {

void WriteDaqIni(const std::string& text) {
  std::ofstream out(sys::ConfigFolder() + "/daq.ini", std::ios::binary | std::ios::trunc);
  out << text;
}

void RemoveDaqIni() { std::remove((sys::ConfigFolder() + "/daq.ini").c_str()); }

std::string BoardIni(const std::string& board, const std::string& driver) {
  return "[Boards]\r\nCount=1\r\nBoard1=" + board + "," + driver + "\r\n[Output]\r\nSink=out.wav\r\n";
}

std::vector<DigitalWrite> ReadDigitalLog() {
  std::vector<DigitalWrite> writes;
  // A missing log, as after ClearDigitalLog, gives an empty list.
  std::ifstream in(daq::DigitalOutputLogPath());
  std::string line;
  while (std::getline(in, line)) {
    // "<ms> <board> <element> <value>": the board's name may hold blanks, the rest does not.
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    if (parts.size() < 4) continue;
    // With "812 My Board 0 64" there are five words: element 0 and value 64 are counted from the
    // end, whatever the length of the name.
    writes.push_back({static_cast<std::uint32_t>(std::stoul(parts.front())), std::stoi(parts[parts.size() - 2]),
                      std::stoi(parts.back())});
  }
  return writes;
}

void ClearDigitalLog() { std::remove(daq::DigitalOutputLogPath().c_str()); }

std::vector<int> ElementValues(const std::vector<DigitalWrite>& writes, int element) {
  std::vector<int> values;
  for (const DigitalWrite& w : writes) {
    if (w.element == element) values.push_back(w.value);
  }
  return values;
}

void CapturoTest::SetUp() {
  EnsureApplication();
  daq::SetInjectedFaults(std::nullopt);
  RemoveDaqIni();
  ClearDigitalLog();
  SetClockSource([this] { return now_.load(); });
  CCapturoDoc::SetPulseWait([this](unsigned ms) { now_ += ms; });
  CCapturoDoc::SetWallClock([this] { return wallClock_; });
}

void CapturoTest::TearDown() {
  // The application goes first, while the clocks it may still read are in place; their lambdas
  // hold this fixture.
  app_.reset();
  DTBoard::SetExtRouting(0);
  CCapturoDoc::SetPulseWait(nullptr);
  CCapturoDoc::SetWallClock(nullptr);
  SetClockSource(nullptr);
  daq::SetInjectedFaults(std::nullopt);
  RemoveDaqIni();
}

bool CapturoTest::Start(std::vector<std::string> arguments) {
  // Kept even when InitInstance refuses; TearDown destroys it.
  app_ = std::make_unique<CCapturoApp>();
  app_->SetArguments(std::move(arguments));
  return app_->InitInstance() != FALSE;
}

CCapturoDoc* CapturoTest::Doc() const {
  return app_ && app_->GetDocTemplate() ? dynamic_cast<CCapturoDoc*>(app_->GetDocTemplate()->GetDocument()) : nullptr;
}

CCapturoView* CapturoTest::View() const { return app_ ? app_->GetCurrentView() : nullptr; }

capturo::CMainFrame* CapturoTest::Frame() const {
  return app_ ? dynamic_cast<capturo::CMainFrame*>(app_->m_pMainWnd) : nullptr;
}

}  // namespace torvi::test
