// The key and value store of an analysis document, stored as the experiment file: a fixed first
// line, then one "key=value" line per entry. Keys hold no "=" and neither keys nor values hold a
// line end, so every saved file reloads as it was.
#pragma once

#include <string>
#include <unordered_map>

#include "DataArchive.h"
#include "FileStatus.h"
#include "Object.h"

class DataExperiment : public CObject {
  DECLARE_RUNTIME_CLASS(DataExperiment, CObject)

 public:
  static constexpr const char* kHeader = "TORVI Experiment File";

  DataExperiment() = default;
  explicit DataExperiment(const char* path);
  // Reads only the patient of a document (its "SUBJECT" line) into the record, which parses
  // the bracket text with FromString; the record is untouched when the document has none.
  template <typename PatientRecord>
  DataExperiment(const char* path, PatientRecord* patient) {
    std::string subject;
    bool found = false;
    valid_ = ReadSubject(path, &subject, &found, &status_) ? 1 : 0;
    if (found && patient) patient->FromString(subject.c_str());
  }
  ~DataExperiment() override = default;

  void RemoveAll() { entries_.clear(); }
  // 1 when the key was there.
  int Remove(const char* key) { return key != nullptr && entries_.erase(key) > 0 ? 1 : 0; }
  void Serialize(DataArchive& archive);
  // 1 when read; 0 when the file cannot be read, is empty or lacks the header (map then empty).
  int Load(const char* path);
  // 1 when saved; 0 when the file could not be written completely (the old one then stays).
  int Save(const char* path) const;
  static int IsExperimentFile(const char* path);

  // Setters answer 1, or 0 (nothing stored) for a key or value that the file cannot hold.
  int SetFloat(const char* key, float value);
  int GetFloat(const char* key, float* value) const;
  int SetInt(const char* key, int value);
  int GetInt(const char* key, int* value) const;
  int SetFormatted(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int SetString(const char* key, const char* value);
  // Copies the value cut to outSize - 1 characters; 1 when the key exists.
  int GetString(const char* key, char* out, std::size_t outSize) const;

  const std::unordered_map<std::string, std::string>& GetEntries() const { return entries_; }
  const torvi::io::FileStatus& GetFileStatus() const { return status_; }
  int IsValid() const { return valid_; }
  void AssertValid() const;
  void Dump() const;

  // The text after "SUBJECT=" on the line that starts with it (at most 1023 characters); false
  // when the file cannot be read.
  static bool ReadSubject(const char* path, std::string* subject, bool* found,
                          torvi::io::FileStatus* status = nullptr);

 private:
  void ParseEntries(const std::string& text, bool requireHeader, bool* headerOk);
  std::string Text(const char* lineEnd) const;
  const std::string* Find(const char* key) const;

  std::unordered_map<std::string, std::string> entries_;
  torvi::io::FileStatus status_;
  int valid_ = 1;
};
