// A small analysis program's engine for the tests ("wave" required, "f0  " and "int "
// optional), generated recordings and an archive in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KalimoEngine.h"
#include "MessageBus.h"
#include "WindowEndpoint.h"

namespace torvi::test {

class TestEngine : public KalimoEngine {
 public:
  TestEngine();
  int ReportError(int code, const char* text) override;
  int OnRealtimeValue(FOURCC code, float value) override;
  int OnBeginOfThread(int id, LPARAM data) override;
  int OnEndOfThread(int id, LPARAM data) override;
  // One page with a row per signal of the last take.
  void BuildPages() override;
  int CloseDocument() override;
  ~TestEngine() override;

  int reported = 0;
  std::vector<std::pair<FOURCC, float>> realtime;
  std::vector<std::pair<int, LPARAM>> begins, ends;

 private:
  void DropGraphs();
  std::vector<Graph*> graphs_;
};

// A valid signal of the channel: `count` samples of a ramp at 10 kHz.
DataSignal* MakeSignal(FOURCC code, unsigned count = 400);
// Writes the signal as a WSIG file; false when it could not.
bool WriteSignalFile(FOURCC code, const std::string& path, const char* comment = "");

class MemoryArchive : public DataArchive {
 public:
  explicit MemoryArchive(bool storing, std::string text = {}) : storing_(storing), text_(std::move(text)) {}
  bool IsStoring() const override { return storing_; }
  std::size_t Read(void* buffer, std::size_t count) override;
  bool Write(const void* data, std::size_t count) override;
  const std::string& Text() const { return text_; }

 private:
  bool storing_;
  std::string text_;
  std::size_t at_ = 0;
};

// Tests of work done on other threads: the message bus's filter hands every message to a test
// engine, and a window of the test's own takes the notices.
class ThreadedEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<TestEngine>();
    torvi::sys::MessageBus::SetMessageFilter(
        [this](MSG& msg) { return engine_->PreTranslateMessage(&msg) ? TRUE : FALSE; });
    window_ = torvi::sys::WindowEndpoint::Create(false, [](const MSG&) {});
    ASSERT_TRUE(window_);
  }
  void TearDown() override { torvi::sys::MessageBus::SetMessageFilter(nullptr); }

  std::unique_ptr<TestEngine> engine_;
  std::unique_ptr<torvi::sys::WindowEndpoint> window_;
};

}  // namespace torvi::test
