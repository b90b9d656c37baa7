// The Qt application of a benchmark program that draws real widgets: made at the first call,
// offscreen unless a display is asked for in QT_QPA_PLATFORM.
#pragma once

#include <QApplication>
#include <cstdlib>
#include <string>

namespace torvi::test {

// `program` names the process (its argv[0]); later calls answer the same application.
inline QApplication& OffscreenApplication(const char* program) {
  static int argc = 1;
  static std::string name = program;
  static char* argv[] = {name.data(), nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

}  // namespace torvi::test
