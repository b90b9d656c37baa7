// Records the boxes the editor's library shows instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "UserMessage.h"

namespace chunkel::test {

// The handler installed here captures this object's address, so a recorder has to stay where it
// was built for as long as it is installed.
class RecordedBoxes {
 public:
  RecordedBoxes() {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      shown_.push_back(message);
      return torvi::DefaultUserMessageAnswer(message.style);
    });
  }
  // Puts back the presenter found at construction, so recorders in nested scopes unwind in reverse
  // order.
  ~RecordedBoxes() { torvi::SetUserMessagePresenter(previous_); }
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;

  const std::vector<torvi::UserMessage>& Shown() const { return shown_; }
  std::size_t Count() const { return shown_.size(); }
  // An index past the end gives an empty text, so a test that expected a box fails its comparison
  // instead of reading out of range.
  std::string Text(std::size_t i) const { return i < shown_.size() ? shown_[i].text : ""; }
  void Clear() { shown_.clear(); }

 private:
  torvi::UserMessagePresenter previous_;
  std::vector<torvi::UserMessage> shown_;
};

}  // namespace chunkel::test
