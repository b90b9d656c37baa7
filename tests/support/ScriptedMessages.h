// Message boxes answered by script, without widgets: while the object lives it is the message
// presenter, notes every box (text, caption, style) and answers from its list, IDOK once the
// list runs out.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "UserMessage.h"

namespace torvi::test {

class ScriptedMessages {
 public:
  explicit ScriptedMessages(std::deque<int> answers = {}) : answers_(std::move(answers)) {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      texts.push_back(m.text);
      captions.push_back(m.caption);
      styles.push_back(m.style);
      if (answers_.empty()) return static_cast<int>(torvi::IDOK);
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  ~ScriptedMessages() { torvi::SetUserMessagePresenter(previous_); }
  ScriptedMessages(const ScriptedMessages&) = delete;
  ScriptedMessages& operator=(const ScriptedMessages&) = delete;

  std::vector<std::string> texts;
  std::vector<std::string> captions;
  std::vector<unsigned> styles;

 private:
  std::deque<int> answers_;
  torvi::UserMessagePresenter previous_;
};

}  // namespace torvi::test
