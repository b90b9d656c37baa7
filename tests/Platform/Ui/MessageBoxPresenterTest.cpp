/*
 * Checks how a user message gets its answer by different routes. With no presenter installed, the
 * call answers the default button itself and writes to standard error and the trace. With an
 * interface-thread presenter, a call from a worker waits while the box is answered on the
 * interface thread, which must keep processing events meanwhile. The toolkit box is driven by an
 * answerer that presses a named button and notes what the box showed. The presenter is state
 * shared by the whole process, so tests that replace it do so through a scope that puts the former
 * one back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "MessageBoxAnswerer.h"
#include "MessageBoxPresenter.h"
#include "Trace.h"
#include "UserMessage.h"

namespace {

using namespace torvi;

// Restores whatever presenter a test replaced.
struct PresenterScope {
  // Setting a presenter hands back the one it replaces, which is kept here for the destructor; a
  // null presenter installs none.
  explicit PresenterScope(UserMessagePresenter presenter) : previous(SetUserMessagePresenter(std::move(presenter))) {}
  ~PresenterScope() { SetUserMessagePresenter(std::move(previous)); }
  UserMessagePresenter previous;
};

// Pumps the interface thread's events until done() holds or ten seconds pass.
bool PumpBoxEventsUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before the deadline, so one that already holds succeeds without any
  // event being processed.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST(MessageBoxPresenter, HeadlessAnswersTheDefaultAtOnceAndWritesStandardError) {
  PresenterScope none(nullptr);
  struct Case {
    unsigned style;
    int answer;
  };
  // The default button number counts the style's own buttons: the third of Yes, No, Cancel is
  // Cancel. MB_OK has just one button, so MB_DEFBUTTON3 falls back to OK.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TraceCapture trace;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowUserMessage("Disk full", "File Save", c.style), c.answer);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Disk full"), std::string::npos);
    EXPECT_NE(err.find("File Save"), std::string::npos);
    EXPECT_TRUE(trace.Contains("Disk full"));
  }
}

TEST(MessageBoxPresenter, ABoxFromAWorkerIsAnsweredOnTheInterfaceThread) {
  std::atomic<bool> onInterfaceThread{false};
  UserMessage seen;
  // The callback refers to locals declared before the scope, so the scope ends first and removes
  // the callback while they still exist.
  PresenterScope scope(ui::MakeInterfaceThreadPresenter([&](const UserMessage& message) {
    onInterfaceThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    seen = message;
    return IDNO;
  }));
  // Zero means no answer yet, since the button identifiers are all non-zero.
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = ShowUserMessage("Stop the batch?", "Batch", MB_YESNO | MB_ICONQUESTION); });
  // Events are processed before the join: the worker cannot finish until this thread answers its
  // box, so joining first would block both.
  EXPECT_TRUE(PumpBoxEventsUntil([&] { return answer.load() != 0; }));
  worker.join();
  EXPECT_EQ(answer.load(), IDNO);
  EXPECT_TRUE(onInterfaceThread.load());
  EXPECT_EQ(seen.text, "Stop the batch?");
  EXPECT_EQ(seen.caption, "Batch");
  // On the interface thread itself the box is shown directly.
  EXPECT_EQ(ShowUserMessage("Again?", "Batch", MB_YESNO), IDNO);
}

TEST(MessageBoxPresenter, TheToolkitBoxShowsWhatTheCallAsksAndAnswersTheButtonPressed) {
  struct Case {
    unsigned style;
    const char* press;
    int answer;
    QMessageBox::Icon icon;
    const char* defaultButton;
  };
  const Case cases[] = {
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, "No", IDNO, QMessageBox::Warning, "Yes"},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, "Cancel", IDCANCEL, QMessageBox::Warning, "Yes"},
      {MB_OK | MB_ICONHAND, "OK", IDOK, QMessageBox::Critical, "OK"},
      {MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2, "OK", IDOK, QMessageBox::Information, "Cancel"},
      {MB_YESNO | MB_ICONQUESTION, "Yes", IDYES, QMessageBox::Question, "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    torvi::test::MessageBoxAnswerer answerer(c.press);
    // Arming comes before the box is shown, because the call below returns only once a button has
    // been pressed.
    answerer.Arm();
    // The message carries the single byte E9, and the box must show it as the character whose
    // UTF-8 form is C3 A9.
    EXPECT_EQ(ui::ShowToolkitMessageBox(UserMessage{"Caf\xE9 closed", "File Open", c.style}), c.answer);
    EXPECT_EQ(answerer.caption, QString("File Open"));
    EXPECT_EQ(answerer.text, QString::fromUtf8("Caf\xC3\xA9 closed"));
    EXPECT_EQ(answerer.icon, c.icon);
    EXPECT_EQ(answerer.defaultText, QString(c.defaultButton));
  }
}

TEST(MessageBoxPresenter, OffscreenIsNoDisplayForBoxes) { EXPECT_FALSE(ui::CanShowMessageBoxes()); }

}  // namespace
