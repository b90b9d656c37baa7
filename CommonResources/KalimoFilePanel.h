// What the file dialog's patient panel does, apart from its widgets: the fields as texts, the
// preview of a selected file's patient, proposed names from the patient's prefix and counter,
// and what an accepted dialog changes (session patient, caller's patient, counter, filter index).
#pragma once

#include <string>

#include "KalimoLib.h"

struct PatientFields {
  std::string name, firstName, age, sex, content, comment, keys;  // CP1252, as the edits show them
  bool operator==(const PatientFields&) const = default;
};

class KalimoFilePanel {
 public:
  KalimoFilePanel(BOOL open, LibFilePath* result, LibPatientInfo* patient);

  BOOL IsOpenMode() const { return open_; }
  // The session's data folder of this program, and the remembered filter index (> 0) or 0.
  const std::string& InitialFolder() const { return initialFolder_; }
  int InitialFilterIndex() const { return filterIndex_; }

  const PatientFields& Fields() const { return fields_; }
  // The panel at start: the caller's patient in save mode, nothing in open mode.
  void Start();
  // A field edited in the panel (or by a button); an edit only in save mode.
  void SetField(int controlId, const std::string& text);

  // Open mode: the patient of the file under selection (signal comment in bracket or comma form,
  // experiment "SUBJECT"); other files empty the fields.
  void PreviewFile(const char* path);
  void FolderChanged() { folderChanged_ = true; }
  // Save mode buttons; GenerateFileName returns the proposed file name.
  std::string GenerateFileName();
  std::string CurrentPatient();
  void ClearPatient();
  // Once the dialog has really accepted the path (overwrite confirmed): the session and caller's
  // patient when edited, the counter of an unchanged generated prefix, the result, the filter.
  void Accept(const char* path, int filterIndex);

  static PatientFields FieldsOf(const LibPatientInfo& patient);
  static void ReadFields(const PatientFields& fields, LibPatientInfo* patient);
  static std::string* FieldFor(PatientFields& fields, int controlId);

 private:
  void Show(const LibPatientInfo& patient);

  LibRegistry* registry_;
  BOOL open_;
  LibFilePath* result_;
  LibPatientInfo* callerPatient_;
  LibPatientInfo patient_;
  PatientFields fields_;
  std::string initialFolder_;
  std::string generatedPrefix_;
  int filterIndex_ = 0;
  bool edited_ = false;
  bool generated_ = false;
  bool filling_ = false;
  bool folderChanged_ = false;
};
