#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdlib>

#include "TestHome.h"

namespace {

// A quit a test posted while no loop ran (a program that ends itself, driven without its loop)
// stays with the toolkit: every later loop, a modal dialog's included, would end at once. One
// empty application loop after each test takes it, as the program's own loop would have.
class NoQuitLeftBehind : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

}  // namespace

// GUI tests: a Qt application (offscreen unless a display is asked for), numbers in the C
// locale as in the programs, and a fresh TORVI_HOME for the process and for each test.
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
  torvi::test::GiveEachTestAHome(torvi::test::RegisterEmptyApplicationsFolder);
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoQuitLeftBehind);
  return RUN_ALL_TESTS();
}
