// A program of the suite started in the test's process on its real engine, document and view
// (offscreen), each test with a fresh folder of its own for its takes and documents. For GUI tests
// of the programs built on the engine framework only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "CommonStrings.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace torvi::test {

class ProgramEngineTest : public ::testing::Test {
 protected:
  // The program's name (its profile and document template) and its engine, when the name alone
  // does not choose it.
  explicit ProgramEngineTest(const char* program, CKalimoMFCApp::EngineFactory createEngine = nullptr)
      : program_(program), createEngine_(createEngine) {}

  void SetUp() override { folder_ = MakeTempFolder(); }
  // The program ends first, while the test still answers its messages.
  void TearDown() override {
    app_.reset();
    if (answering_) torvi::SetUserMessagePresenter(previous_);
    std::filesystem::remove_all(folder_);
  }

  // The test answers the message boxes until it ends; the previous presenter comes back after.
  void AnswerMessages(torvi::UserMessagePresenter presenter) {
    torvi::UserMessagePresenter previous = torvi::SetUserMessagePresenter(std::move(presenter));
    if (!answering_) previous_ = std::move(previous);
    answering_ = true;
  }
  // A measured document counts as modified: the question before the next open or the end is
  // answered No; every other box is noted in `texts` and answered OK.
  void NoteMessagesAnsweringNoToSave(std::vector<std::string>& texts) {
    AnswerMessages([&texts](const torvi::UserMessage& message) {
      if ((message.style & 0xF) == torvi::MB_YESNOCANCEL) return torvi::IDNO;
      texts.push_back(message.text);
      return torvi::IDOK;
    });
  }

  std::string Path(const std::string& name) const { return (std::filesystem::path(folder_) / name).string(); }
  // Starts the program with the command line's arguments, as the shell does, and lets it settle.
  bool Start(std::vector<std::string> arguments = {}) {
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>(program_, createEngine_);
    app_->SetArguments(std::move(arguments));
    const BOOL started = app_->InitInstance();
    app_->RunIdlePasses(3);
    return started != FALSE;
  }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  DisplayManager* Manager() const { return app_->GetView()->GetDisplayManager(); }
  // A selection dragged on `graph` from `start` to `end` (ms), where the programs read it.
  static void SelectOn(Graph2D* graph, float start, float end) {
    Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
    registry->selectionOwner = graph;
    registry->selectionStart = start;
    registry->selectionEnd = end;
  }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;

 private:
  const char* program_;
  CKalimoMFCApp::EngineFactory createEngine_;
  torvi::UserMessagePresenter previous_;
  bool answering_ = false;
};

}  // namespace torvi::test
