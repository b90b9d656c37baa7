// The editor's dialogs answered by a script: message boxes (recorded, answered as given or by
// their default), the text prompts (each given the next scripted text) and the folder picker.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CDialog.h"
#include "DialogControlExtras.h"
#include "UserMessage.h"

namespace torvi::test {

class ScriptedPrompts {
 public:
  using Answer = std::function<int(const torvi::UserMessage&)>;
  explicit ScriptedPrompts(Answer answer = nullptr) : answer_(std::move(answer)) {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_.push_back(m.text);
      }
      return answer_ ? answer_(m) : torvi::DefaultUserMessageAnswer(m.style);
    });
    previousDialog_ = CDialog::SetModalHook([this](CDialog& d) {
      prompts_.push_back(d.GetWindowText());
      const std::string value = values_.empty() ? std::string("\x1b") : values_.front();
      if (!values_.empty()) values_.erase(values_.begin());
      if (value == "\x1b") {
        d.ClickDlgButton(IDCANCEL);
        return;
      }
      if (value != "=") d.SetDlgItemText(1000, value.c_str());
      d.ClickDlgButton(IDOK);
    });
    previousPicker_ = torvi::ui::SetFolderPickerHook([this](const std::string&, std::string& folder) {
      folder = folder_;
      return !folder_.empty();
    });
  }
  ~ScriptedPrompts() {
    torvi::SetUserMessagePresenter(previous_);
    CDialog::SetModalHook(previousDialog_);
    torvi::ui::SetFolderPickerHook(previousPicker_);
  }
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // What the prompts receive in turn: a text, "=" to accept the proposal, "\x1b" to cancel.
  void Type(std::vector<std::string> values) { values_ = std::move(values); }
  void PickFolder(const std::string& folder) { folder_ = folder; }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.clear();
  }
  // The captions of the prompts shown so far.
  const std::vector<std::string>& Prompts() const { return prompts_; }

 private:
  Answer answer_;
  torvi::UserMessagePresenter previous_;
  CDialog::ModalHook previousDialog_;
  torvi::ui::FolderPickerHook previousPicker_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
  std::vector<std::string> values_;
  std::vector<std::string> prompts_;
  std::string folder_;
};

}  // namespace torvi::test
