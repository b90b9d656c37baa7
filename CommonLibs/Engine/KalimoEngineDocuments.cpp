// The engine's side of a document: signals and takes, opening the signal files of a recording,
// saving them beside the document, the document file's keys, the patient and the recording
// information.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DataExperiment.h"
#include "DebugAssert.h"
#include "FileIo.h"
#include "FileLookup.h"
#include "GraphBase.h"
#include "KalimoEngine.h"
#include "LibFilePath.h"
#include "SharedTimeWindow.h"
#include "SignalFileExtensionTable.h"
#include "TextCopy.h"

namespace {

std::string Lowered(const char* text) {
  std::string lowered = text ? text : "";
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Floats as "%f" would write them in the C locale, whatever locale the user runs.
std::string FloatText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// The C library's text-to-number reading (leading blanks, as much of a number as there is, 0
// when none), in the C locale.
template <typename T>
T NumberOf(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  T value = 0;
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

}  // namespace

int KalimoEngine::ResolveTake(int take) const { return take == 0 ? nextTake_ - 1 : take; }

std::vector<const SignalEntry*> KalimoEngine::EntriesOfTake(int take) const {
  std::vector<const SignalEntry*> found;
  take = ResolveTake(take);
  if (take <= 0) return found;
  for (const auto& entry : entries_) {
    if (entry->take == take) found.push_back(entry.get());
  }
  return found;
}

int KalimoEngine::GetSignalCount(int take) const { return static_cast<int>(EntriesOfTake(take).size()); }

DataSignal* KalimoEngine::GetSignalAt(int index, int take, int* id) const {
  const auto entries = EntriesOfTake(take);
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return nullptr;
  if (id) *id = entries[static_cast<std::size_t>(index)]->id;
  return entries[static_cast<std::size_t>(index)]->signal.get();
}

const char* KalimoEngine::GetSignalPath(int index, int take) const {
  const auto entries = EntriesOfTake(take);
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return nullptr;
  return entries[static_cast<std::size_t>(index)]->path.c_str();
}

DataSignal* KalimoEngine::GetSignal(FOURCC code, int take) const {
  for (const SignalEntry* entry : EntriesOfTake(take)) {
    if (entry->signal && entry->signal->GetType() == code) return entry->signal.get();
  }
  return nullptr;
}

DataSignal* KalimoEngine::GetGraphSignal(const Graph* graph) const {
  for (const auto& entry : entries_) {
    if (std::find(entry->graphs.begin(), entry->graphs.end(), graph) != entry->graphs.end()) {
      return entry->signal.get();
    }
  }
  return nullptr;
}

int KalimoEngine::KeepSignal(std::unique_ptr<DataSignal> signal, const char* path, int take) {
  auto entry = std::make_unique<SignalEntry>();
  entry->path.assign(path ? path : "", 0, 259);
  entry->id = nextId_++;
  entry->take = take;
  entry->signal = std::move(signal);
  const int id = entry->id;
  entries_.push_back(std::move(entry));
  return id;
}

int KalimoEngine::AddSignal(const char* name, DataSignal* signal, int take) {
  if (!signal || !signal->IsValid()) return -1;
  if (!IsChannelUsed(signal->GetType())) return -1;
  take = ResolveTake(take);
  if (take <= 0 || GetSignal(signal->GetType(), take)) {
    // A second signal of one channel never joins a take: it opens the next one.
    take = nextTake_++;
  }
  const int id = KeepSignal(std::unique_ptr<DataSignal>(signal), name, take);
  SetModified(1);
  return id;
}

int KalimoEngine::RemoveSignal(int id, int take) {
  take = ResolveTake(take);
  if (take <= 0) return 0;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->take == take && (*it)->id == id) {
      entries_.erase(it);
      return 1;
    }
  }
  return 0;
}

void KalimoEngine::LinkGraph(const DataSignal* signal, Graph* graph) {
  for (auto& entry : entries_) {
    if (entry->signal.get() == signal &&
        std::find(entry->graphs.begin(), entry->graphs.end(), graph) == entry->graphs.end()) {
      entry->graphs.push_back(graph);
    }
  }
}

void KalimoEngine::UnlinkGraph(const Graph* graph) {
  for (auto& entry : entries_) std::erase(entry->graphs, graph);
}

const char* KalimoEngine::GetSignalFileExtension(FOURCC code) {
  const SignalFileExtensionTable::Row* row = SignalFileExtensionTable::Find(code);
  ASSERT(row != nullptr);
  if (!row) return "";
  return registry_->GetMachineInt("Uvo2Recorder", 1) ? row->secondGeneration : row->firstGeneration;
}

void KalimoEngine::DeleteAllSignals() { entries_.clear(); }

// ---- opening and saving ----

bool KalimoEngine::CheckDocumentFile(const char* path, bool signalFiles) {
  if (path == nullptr || !torvi::io::Exists(path) || DataExperiment::IsExperimentFile(path)) return true;
  if (signalFiles && !channels_.empty() && DataSignal::FindSignalType(path, nullptr) != DataSignal::kNoFile)
    return true;
  SetError(1, "%s", FillPattern(LoadResString(4531), path).c_str());
  return false;
}

int KalimoEngine::OpenDocument(const char* path, int multi) {
  if (!path || !*path) {
    SetError(1, "%s", FillPattern(LoadResString(4530), "").c_str());
    return 0;
  }
  if (!CheckDocumentFile(path)) return 0;
  const int take = nextTake_;
  int kept = 0;
  std::string refused;
  if (multi) {
    LibFilePath pattern(path);
    pattern.SetExt("*");
    std::vector<std::string> files;
    for (int i = 0; LibFilePath* file = pattern.GetFile(i); ++i) files.push_back(file->GetFullPath());
    if (files.empty()) {
      SetError(1, "%s", FillPattern(LoadResString(4530), path).c_str());
      return 0;
    }
    // The file system's order differs between folders and machines; the first signal of a
    // take must not.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
      const std::string la = Lowered(a.c_str()), lb = Lowered(b.c_str());
      return la != lb ? la < lb : a < b;
    });
    for (const std::string& file : files) {
      auto signal = std::make_unique<DataSignal>(file.c_str());
      // A signal file that cannot be read (a WAVE file of float samples, a truncated one) is
      // named if nothing else is found: "missing" alone sends the user looking for files that are
      // there. The signal knows what kind of file it found.
      if (!signal->IsValid() && refused.empty() && signal->GetFileType() != DataSignal::kNoFile) refused = file;
      // A recording takes only the channels its recorder was asked for: a stale file of an
      // earlier recording must not join it.
      const bool recorded = recordedChannels_.empty() || std::find(recordedChannels_.begin(), recordedChannels_.end(),
                                                                   signal->GetType()) != recordedChannels_.end();
      if (signal->IsValid() && IsChannelUsed(signal->GetType()) && recorded) {
        KeepSignal(std::move(signal), file.c_str(), take);
        ++kept;
      }
    }
    ++nextTake_;
  } else {
    auto signal = std::make_unique<DataSignal>(path);
    if (!signal->IsValid()) {
      SetError(1, "%s", FillPattern(LoadResString(4531), path).c_str());
      return 0;
    }
    if (IsChannelUsed(signal->GetType())) {
      KeepSignal(std::move(signal), path, nextTake_++);
      ++kept;
    }
  }
  if (kept > 0) {
    for (const auto& channel : channels_) {
      if (channel.state != ChannelDeclaration::kRequired || GetSignal(channel.code, take)) continue;
      SetError(2, "%s", FillPattern(LoadResString(4532), DataSignal::GetTypeName(channel.code)).c_str());
      return 0;
    }
    noPatientShown_ = 0;
    if (patient_.IsEmpty()) {
      const DataSignal* first = GetSignalAt(0, take);
      const char* comment = first->GetInfoComment();
      if (comment[0] == '[') {
        patient_.FromString(comment);
      } else if (comment[0] != '\0') {
        patient_.FromOldString(first->GetInfoName(), comment);
      }
    }
  } else if (!channels_.empty()) {
    std::string text = LoadResString(4533);
    if (!refused.empty()) text += "\n" + FillPattern(LoadResString(4531), refused.c_str());
    SetError(1, "%s", text.c_str());
    return 0;
  }
  // Every analysis reads speech and EGG as signed 16-bit codes: 12-bit offset codes are widened,
  // and so are 8-bit ones (an 8-bit WAVE file), whose codes 0 to 255 were otherwise measured as
  // a signal 256 times too weak around a constant offset (no F0, a flat intensity).
  for (FOURCC code : {FourCC("wave"), FourCC("wav2"), FourCC("glo ")}) {
    DataSignal* signal = GetSignal(code, 0);
    if (signal && signal->GetZero() > 0 && signal->ConvertTo16Bits() == 0) signal->ConvertFrom8Bits();
  }
  return 1;
}

int KalimoEngine::SaveSignals(const char* path, int take) {
  // An engine that holds no signals has nothing to write: that is no failure.
  if (path && take == 0 && GetSignalCount(0) == 0) return 1;
  take = ResolveTake(take);
  if (!path || take <= 0 || take >= nextTake_) return 0;
  LibPatientInfo patient;
  patient.Copy(patient_);
  const std::string content = patient.GetContent();
  const std::string bracket = patient.ToString();
  for (const SignalEntry* entry : EntriesOfTake(take)) {
    DataSignal* signal = entry->signal.get();
    if (!signal) continue;
    if (!SignalFileExtensionTable::Find(signal->GetType())) {
      // A signal the suite has no file for would be lost without a word: the save fails.
      SetError(1, "no signal file for channel %s", DataSignal::GetTypeName(signal->GetType()));
      return 0;
    }
    LibFilePath file(path);
    file.SetExt(GetSignalFileExtension(signal->GetType()));
    signal->SetInfo(content.c_str(), bracket.c_str());
    // The file is written whole beside the old one and replaces it only once complete.
    if (signal->WriteWSIGFile(file.GetFullPath()) != 0) {
      SetError(1, "unable to create %s", file.GetFullPath());
      return 0;
    }
  }
  return 1;
}

int KalimoEngine::LoadDocument(DataArchive& archive) {
  keys_.Serialize(archive);
  float start = 0, end = 0;
  if (GetDocFloat("VIEW1", &start) && GetDocFloat("VIEW2", &end) && start != -FLT_MAX) {
    SharedTimeWindow::Set(start, end);
    if (trackedStart_ == -FLT_MAX) {
      trackedStart_ = start;
      trackedEnd_ = end;
    }
  }
  char subject[1024];
  if (GetDocText("SUBJECT", subject, sizeof subject)) {
    patient_.FromString(subject);
    noPatientShown_ = 0;
  }
  UpdatePanes();
  return 1;
}

int KalimoEngine::StoreDocument(DataArchive& archive) {
  float start = -FLT_MAX, end = FLT_MAX;
  SharedTimeWindow::Get(start, end);
  // Written without marking the document modified: storing is what clears that flag.
  keys_.SetString("VIEW1", FloatText(start).c_str());
  keys_.SetString("VIEW2", FloatText(end).c_str());
  LibPatientInfo patient;
  patient.Copy(patient_);
  keys_.SetString("SUBJECT", patient.ToString());
  keys_.Serialize(archive);
  UpdatePanes();
  return 1;
}

void KalimoEngine::UpdatePanes() {
  if (!panes_) return;
  if (patient_.IsEmpty()) {
    panes_->SetPatientPane(LoadResString(3530));
  } else {
    const std::string text = std::string(patient_.GetFirstName()) + " " + patient_.GetName();
    panes_->SetPatientPane(text.c_str());
  }
  RecordingInfo info;
  GetRecordingInfo(&info);
  panes_->SetDatePane(info.date);
}

int KalimoEngine::CloseDocument() {
  DeleteAllSignals();
  DeleteMeasureCursor();
  currentPage_ = -1;
  currentGraphRow_ = -1;
  keys_.RemoveAll();
  patient_.Clear();
  noPatientShown_ = 1;
  return 1;
}

// ---- document keys ----

void KalimoEngine::SetDocFloat(const char* key, float value) {
  SetModified(1);
  keys_.SetString(key, FloatText(value).c_str());
}

int KalimoEngine::RemoveDocKey(const char* key) {
  if (!keys_.Remove(key)) return 0;
  SetModified(1);
  return 1;
}

void KalimoEngine::SetDocInt(const char* key, int value) {
  SetModified(1);
  keys_.SetInt(key, value);
}

void KalimoEngine::SetDocText(const char* key, const char* format, ...) {
  SetModified(1);
  char text[kMaxDocText];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  keys_.SetString(key, text);
}

int KalimoEngine::GetDocFloat(const char* key, float* value) const {
  char text[kMaxDocText];
  if (!keys_.GetString(key, text, sizeof text)) return 0;
  if (value) *value = NumberOf<float>(text);
  return 1;
}

int KalimoEngine::GetDocInt(const char* key, int* value) const {
  char text[kMaxDocText];
  if (!keys_.GetString(key, text, sizeof text)) return 0;
  if (value) *value = NumberOf<int>(text);
  return 1;
}

int KalimoEngine::GetDocText(const char* key, char* out, std::size_t outSize) const {
  return keys_.GetString(key, out, outSize);
}

void KalimoEngine::GetRecordingInfo(RecordingInfo* out) const {
  if (!out || patient_.IsEmpty()) return;
  *out = RecordingInfo();
  out->patient = const_cast<LibPatientInfo*>(&patient_);
  if (entries_.empty() || !entries_.front()->signal) return;
  const DataSignal* first = entries_.front()->signal.get();
  LibFilePath pattern(first->GetFileName()[0] ? first->GetFileName() : entries_.front()->path.c_str());
  pattern.SetExt("*");
  torvi::CopyText(out->filesPattern, sizeof out->filesPattern, pattern.GetFullPath());
  char date[64];
  int year = 0, month = 0, day = 0;
  if (GetDocText("DATE", date, sizeof date)) {
    torvi::CopyText(out->date, sizeof out->date, date);
  } else if (first->GetCreationDate(&year, &month, &day)) {
    torvi::CopyText(out->date, sizeof out->date,
             (std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year)).c_str());
  }
  torvi::CopyText(out->software, sizeof out->software, first->GetInfoSoftware());
}

std::string KalimoEngine::DocumentFilePath(const char* path) {
  LibFilePath file(path ? path : "");
  // Document extensions compare without regard to case: a path that names the document keeps
  // its own spelling, and an existing document beside a recording is found whatever its case.
  const std::string declared = "." + Lowered(GetDocExtension());
  const std::string fileName = file.GetFileName();
  const std::size_t nameLength = std::strlen(file.GetName());
  if (nameLength <= fileName.size() && Lowered(fileName.substr(nameLength).c_str()) == declared)
    return file.GetFullPath();
  file.SetExt(GetDocExtension());
  const std::string existing = torvi::sys::FindFileNoCase(file.GetFullPath());
  return existing.empty() ? file.GetFullPath() : existing;
}
