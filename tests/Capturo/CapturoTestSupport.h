// The board recorder in process on the simulated board: a "daq.ini" of the test's own, the
// board's digital-output log read back, a virtual clock, a calibration pulse that steps the clock
// instead of sleeping, a wall clock the test sets, and the application started on a command line.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCapturoApp.h"
#include "CCapturoDoc.h"
#include "CCapturoView.h"
#include "CMainFrame.h"

namespace torvi::test {

// One value written to the front end: the board's digital-output element and the byte.
struct DigitalWrite {
  std::uint32_t ms;
  int element;
  int value;
  bool operator==(const DigitalWrite& other) const { return element == other.element && value == other.value; }
};

void WriteDaqIni(const std::string& text);
void RemoveDaqIni();
// One board of that name and driver.
std::string BoardIni(const std::string& board, const std::string& driver);
// What the log holds since it was last cleared.
std::vector<DigitalWrite> ReadDigitalLog();
void ClearDigitalLog();
// The bytes written to element 0, in order.
std::vector<int> ElementValues(const std::vector<DigitalWrite>& writes, int element = 0);

class CapturoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the application on the arguments; false when InitInstance refused.
  bool Start(std::vector<std::string> arguments);
  CCapturoDoc* Doc() const;
  CCapturoView* View() const;
  capturo::CMainFrame* Frame() const;

  std::atomic<std::uint32_t> now_{5000};
  std::int64_t wallClock_ = 1'700'000'000;
  std::unique_ptr<CCapturoApp> app_;
};

}  // namespace torvi::test
