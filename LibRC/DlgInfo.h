// The information dialog: a signal file described as labelled lines, each label padded with
// underscores to 15 characters so that, in the fixed-pitch font, the colons line up. The lines
// are kept as data (InfoLines) and the dialog only shows them, so what a file gives can be known
// without a window.
#pragma once

#include <string>
#include <vector>

#include "CDialog.h"
#include "WinTypes.h"

namespace chunkel {

class DataRichSignal;

// The description of one file: a label above the list, and the list's lines.
class InfoLines {
 public:
  // Formatted values are cut to this many characters.
  static constexpr std::size_t kMaxValue = 511;

  void Clear();
  // Formats the value, takes the label from the string table, then adds the line.
  void AddLine(unsigned labelId, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Nothing when the value is empty; otherwise "<label><pad>: <value>", the value as it is.
  void AddLine(const char* label, const char* value);
  void SetLabel(const std::string& label) { label_ = label; }

  const std::string& Label() const { return label_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::string label_;
  std::vector<std::string> lines_;
};

// How a file is described: the information dialog knows the signal as it was opened; the open
// dialog's panel probes any file under the cursor and says a little more about text files and
// speakers.
enum class InfoMode { kDialog, kPanel };
void DescribeSignal(DataRichSignal& signal, InfoMode mode, InfoLines& out);

class DlgInfo : public CDialog {
  DECLARE_RUNTIME_CLASS(DlgInfo, CDialog)

 public:
  explicit DlgInfo(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Both change the lines and, while the dialog shows, its controls.
  void Clear();
  void AddLine(unsigned labelId, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void AddLine(const char* label, const char* value);

  const InfoLines& Info() const { return info_; }

 protected:
  InfoLines info_;
  // Puts the label and the list into the controls.
  void ShowLines();
};

class DlgSignalInfo : public DlgInfo {
  DECLARE_RUNTIME_CLASS(DlgSignalInfo, DlgInfo)

 public:
  // The signal is not owned and is never null.
  DlgSignalInfo(DataRichSignal* signal, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void Fill(DataRichSignal* signal);

 private:
  DataRichSignal* signal_;
};

}  // namespace chunkel
