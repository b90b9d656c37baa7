/*
 * Turns the header fields of a signal into labelled text lines and shows them in a list box.
 * DescribeSignal writes only to an InfoLines, which drops empty values, so callers pass every
 * field without testing it. DlgInfo owns such an object and copies it to the label and list
 * controls when a window exists. DlgSignalInfo runs the base initialisation first, then describes
 * its signal into the same object and refreshes the controls.
 */
#include "DlgInfo.h"

#include <cstdarg>
#include <cstdio>

#include "DataExchange.h"
#include "DataRichSignal.h"
#include "DataWsig.h"
#include "LibRCResources.h"
#include "DebugAssert.h"

namespace chunkel {


namespace {

constexpr int kList = 1005;
constexpr int kLabel = 1000;
constexpr std::size_t kLabelWidth = 15;

enum : unsigned {
  kFileFormat = 3541,
  kSignalFormat = 3542,
  kDataSize = 3543,
  kName = 3550,
  kContent = 3513,
  kComments = 3551,
  kKeywords = 3552,
  kDate = 3553,
  kSoftware = 3554,
  kCopyright = 3555,
  kLocation = 3556,
  kSubject = 3557,
  kMedium = 3558,
  kSource = 3559,
  kSourceForm = 3560,
  kTechnician = 3561,
  kUnknownFormat = 3569,
};

std::string FormatBounded(const char* format, va_list args) {
  // One byte more than kMaxValue leaves room for the terminating zero. vsnprintf cuts longer text
  // and returns the length it wanted, so only a negative result is a failure.
  char buffer[InfoLines::kMaxValue + 1];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  return n < 0 ? std::string() : std::string(buffer);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatBounded(format, args);
  va_end(args);
  return text;
}

// Digit and letter codes lead to the same mark; other text, the empty one included, gives X.
const char* SexLetter(const std::string& gender) {
  if (gender == "1" || gender == "m") return "M";
  if (gender == "2" || gender == "f") return "F";
  return "X";
}

}  // namespace

void InfoLines::Clear() {
  label_.clear();
  lines_.clear();
}

void InfoLines::AddLine(unsigned labelId, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string value = FormatBounded(format, args);
  va_end(args);
  AddLine(EditorString(labelId).c_str(), value.c_str());
}

void InfoLines::AddLine(const char* label, const char* value) {
  if (value == nullptr || *value == '\0') return;
  const std::string name = label ? label : "";
  // A label of 6 characters gets 9 underscores, one of 15 or more gets none. The test comes before
  // the subtraction because an unsigned difference would wrap to a huge count.
  const std::string pad(name.size() < kLabelWidth ? kLabelWidth - name.size() : 0, '_');
  lines_.push_back(name + pad + ": " + value);
}

void DescribeSignal(DataRichSignal& signal, InfoMode mode, InfoLines& out) {
  const bool panel = mode == InfoMode::kPanel;
  // Either cast gives null when the object is of another class; without a DataWsig the sample size
  // is taken as 16 bits.
  const auto* wsig = dynamic_cast<const DataWsig*>(&signal);
  const auto* wave = dynamic_cast<const DataWave*>(&signal);
  const int bits = wsig ? wsig->GetBits() : 16;
  int channels = 1;
  std::string description;
  std::string name = signal.GetName();
  std::string comment = signal.GetComment();
  std::string keywords = signal.GetKeywords();
  std::string content;
  bool known = true;

  const FOURCC format = signal.GetFileFormat();
  if (format == DataSignalBase::kWave && wave) {
    description = wave->GetFormatTagName();
    channels = wave->GetChannelCount();
  } else if (format == DataSignalBase::kWsig) {
    description = Format(panel ? "Signal RIFF Wsig '%s'" : "Signal RIFF Wsig %s", signal.GetDescription().c_str());
  } else if (format == DataSignalBase::kOldFile) {
    description = Format("Vortemalium '%s' (%s)", signal.GetDescription().c_str(), signal.GetUnit().c_str());
  } else if (format == DataSignalBase::kTape) {
    description = "Audio file from Kalimo Bandolo";
  } else if (panel && format == DataSignalBase::kTextInt) {
    description = Format("Ascii integer data '%s'", signal.GetDescription().c_str());
  } else if (panel && format == DataSignalBase::kTextFloat) {
    description = Format("Ascii float data '%s'", signal.GetDescription().c_str());
  } else {
    description = EditorString(kUnknownFormat);
    known = false;
  }

  // The panel asks the signal itself for speaker fields, whatever its format, while the dialog
  // goes by the Wsig format alone.
  const bool speaker = panel ? signal.HasSpeakerFields() : format == DataSignalBase::kWsig;
  if (speaker) {
    // The speaker's name goes into the label instead; emptied here, the name line is later dropped
    // by AddLine.
    name.clear();
    out.SetLabel(Format("%s %s (%s)  age=%s", signal.GetSpeakerField(DataRichSignal::kSpeakerName).c_str(),
                        signal.GetSpeakerField(DataRichSignal::kSpeakerFirstName).c_str(),
                        SexLetter(signal.GetSpeakerField(DataRichSignal::kSpeakerGender)),
                        signal.GetSpeakerField(DataRichSignal::kSpeakerAge).c_str()));
    content = signal.GetSpeakerField(DataRichSignal::kSpeakerContent);
    comment = signal.GetSpeakerField(DataRichSignal::kSpeakerComment);
    keywords = signal.GetSpeakerField(DataRichSignal::kSpeakerKeywords);
  }

  out.AddLine(kFileFormat, "%s", description.c_str());
  // An unrecognised format ends with its format line alone. In dialog mode text files leave here
  // too, as only the panel has branches for them.
  if (!known) return;
  out.AddLine(kSignalFormat, channels == 1 ? "%d Hz | %d bits mono" : "%d Hz | %d bits stereo", signal.GetRate(), bits);
  // For 44100 stereo samples of 16 bits this is 44100 * 2 * 2 = 176400 bytes, and the shift by 10
  // below shows 172 Ko, rounded down.
  const unsigned long bytes =
      static_cast<unsigned long>(signal.GetCount()) * static_cast<unsigned long>(bits / 8) * static_cast<unsigned long>(channels);
  out.AddLine(kDataSize, "%.3f s | %d samples | %lu Ko", signal.GetDurationMs() / 1000.0,
              static_cast<int>(signal.GetCount()), bytes >> 10);
  // The reference members are bound directly in the braces, which keeps a temporary returned by a
  // getter alive as long as the array. Building the entries through a constructor would lose that.
  const struct {
    unsigned id;
    const std::string& text;
  } lines[] = {
      {kName, name},
      {kContent, content},
      {kComments, comment},
      {kKeywords, keywords},
      {kDate, signal.GetCreationDate()},
      {kSoftware, signal.GetSoftware()},
      {kCopyright, signal.GetCopyright()},
      {kLocation, signal.GetLocation()},
      {kSubject, signal.GetSubject()},
      {kMedium, signal.GetMedium()},
      {kSource, signal.GetSource()},
      {kSourceForm, signal.GetForm()},
      {kTechnician, signal.GetTechnician()},
  };
  // Outside texts are values, never formats.
  for (const auto& line : lines) out.AddLine(line.id, "%s", line.text.c_str());
}

// The comma expression registers the templates before the base constructor receives the id.
DlgInfo::DlgInfo(CWnd* parent) : CDialog((RegisterEditorDialogs(), IDD_INFO), parent) {}

BOOL DlgInfo::OnInitDialog() { return CDialog::OnInitDialog(); }

void DlgInfo::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (pDX->m_bSaveAndValidate) {
    info_.SetLabel(GetDlgItemText(kLabel));
  } else {
    ShowLines();
  }
}

void DlgInfo::ShowLines() {
  // Without a window the lines just stay in info_, to be copied by a later call.
  if (!HasWindow()) return;
  SetDlgItemText(kLabel, info_.Label().c_str());
  // Emptied first, since the whole list is added again.
  ResetContent(kList);
  for (const std::string& line : info_.Lines()) AddString(kList, line.c_str());
}

void DlgInfo::Clear() {
  info_.Clear();
  ShowLines();
}

void DlgInfo::AddLine(unsigned labelId, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A va_list cannot be handed on to the variadic AddLine of InfoLines, so the value is formatted
  // here.
  const std::string value = FormatBounded(format, args);
  va_end(args);
  AddLine(EditorString(labelId).c_str(), value.c_str());
}

void DlgInfo::AddLine(const char* label, const char* value) {
  // InfoLines drops an empty value without telling. Comparing the counts shows whether a line was
  // added; otherwise the previous last line would be listed a second time.
  const std::size_t before = info_.Lines().size();
  info_.AddLine(label, value);
  if (HasWindow() && info_.Lines().size() > before) AddString(kList, info_.Lines().back().c_str());
}

DlgSignalInfo::DlgSignalInfo(DataRichSignal* signal, CWnd* parent) : DlgInfo(parent), signal_(signal) {
  ASSERT(signal != nullptr);
}

BOOL DlgSignalInfo::OnInitDialog() {
  const BOOL result = DlgInfo::OnInitDialog();
  Fill(signal_);
  return result;
}

void DlgSignalInfo::Fill(DataRichSignal* signal) {
  if (signal == nullptr) return;
  // Appends to what info_ already holds; Clear comes first when the lines are to be replaced.
  DescribeSignal(*signal, InfoMode::kDialog, info_);
  ShowLines();
}

}  // namespace chunkel
