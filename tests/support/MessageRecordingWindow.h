// A window that keeps every message that reaches it (sent, posted or broadcast), in order, and
// answers 0: for the tests of what a program or the platform tells other windows.
#pragma once

#include <vector>

#include "CWnd.h"

namespace torvi::test {

template <class Window = CWnd>
class MessageRecordingWindow : public Window {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({0, message, wParam, lParam, 0});
    return 0;
  }
  std::vector<MSG> received;
};

}  // namespace torvi::test
