#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "TestHome.h"

// GUI tests: a Qt application (offscreen unless a display is asked for), numbers in the C
// locale as in the programs, and a fresh TORVI_HOME as in every test process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  torvi::test::SetTestEnvironmentDefaults();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  torvi::test::ScopedTorviHome home;
  // No recorder, playback server or other program of the suite unless a test installs its own.
  if (!torvi::test::RegisterEmptyApplicationsFolder()) return 1;
  return RUN_ALL_TESTS();
}
