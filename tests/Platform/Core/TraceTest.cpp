/*
 * Checks that trace texts reach the active captures, that a failed ASSERT is counted and traced
 * while the program runs on, and that user messages get an answer with or without a presenter.
 */
#include <gtest/gtest.h>

#include <thread>

#include "DebugAssert.h"
#include "Trace.h"
#include "UserMessage.h"

namespace {

TEST(Trace, CaptureCollectsTextsFromEveryThreadAndNests) {
  torvi::TraceCapture outer;
  {
    torvi::TraceCapture inner;
    std::thread worker([] { torvi::TraceFormat("%s : N.E.M\n", "removeOffset"); });
    worker.join();
    EXPECT_TRUE(inner.Contains("removeOffset : N.E.M"));
  }
  torvi::TraceText("after");
  // Two texts: the worker's, which reached both captures, and "after", sent once the inner one was
  // gone.
  EXPECT_EQ(outer.Texts().size(), 2u);
}

TEST(Trace, FailedAssertionNamesFileAndLineAndGoesOn) {
  torvi::TraceCapture capture;
  // Earlier tests may have raised the count, so only its rise is compared.
  const int before = torvi::AssertionFailureCount();
  ASSERT(1 + 1 == 3);
  EXPECT_EQ(torvi::AssertionFailureCount(), before + 1);
  EXPECT_TRUE(capture.Contains("TraceTest.cpp"));
  EXPECT_TRUE(capture.Contains("line"));
}

TEST(UserMessageTest, HeadlessMessagesAreTracedAndAnsweredByDefault) {
  torvi::TraceCapture capture;
  EXPECT_EQ(torvi::ShowUserMessage("No such file", "Error", torvi::MB_OK | torvi::MB_ICONINFORMATION), torvi::IDOK);
  EXPECT_TRUE(capture.Contains("No such file"));
  auto previous = torvi::SetUserMessagePresenter([](const torvi::UserMessage& m) {
    return m.caption == "Save" ? torvi::IDNO : torvi::IDOK;
  });
  EXPECT_EQ(torvi::ShowUserMessage("Save changes?", "Save", torvi::MB_YESNOCANCEL), torvi::IDNO);
  torvi::SetUserMessagePresenter(previous);
}

}  // namespace
