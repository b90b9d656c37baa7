/*
 * Keeps the patient data and file naming behind a file dialog, without touching its controls. The
 * constructor finds the starting folder and filter; after that fields_ holds the texts on display
 * and patient_ the record they were filled from. PreviewFile fills them from a selected file,
 * while SetField, CurrentPatient and ClearPatient change them for saving and set edited_. Accept
 * uses edited_ and the remembered name prefix to decide what goes back to the session, the caller
 * and the patient counter.
 */
#include "KalimoFilePanel.h"

#include <cstdlib>

#include "Cp1252.h"
#include "DataExperiment.h"
#include "DataSignal.h"
#include "ProgramName.h"

namespace {

constexpr std::size_t kFolderLength = 255;

}  // namespace

KalimoFilePanel::KalimoFilePanel(BOOL open, LibFilePath* result, LibPatientInfo* patient)
    : registry_(LibRegistry::GetInstance()), open_(open), result_(result), callerPatient_(patient) {
  const int index = registry_->GetProfileInt("FilterIndex", -1);
  // A missing entry reads as -1 and, like 0, leaves the initial filter index alone.
  if (index > 0) filterIndex_ = index;
  if (patient != nullptr) patient_.Copy(*patient);
  LibFilePath program;
  program.SetName(torvi::ProgramName().c_str());
  program.SetExt("EXE");
  LibFilePath folder;
  registry_->GetSessionPath(registry_->GetCurrentSession(), program.GetFileName(), &folder);
  initialFolder_ = std::string(folder.GetFullPath()).substr(0, kFolderLength);
}

PatientFields KalimoFilePanel::FieldsOf(const LibPatientInfo& patient) {
  PatientFields f;
  f.name = patient.GetName();
  f.firstName = patient.GetFirstName();
  // An unknown age, 0 or less, shows as blank rather than as a number.
  f.age = patient.GetAge() > 0 ? std::to_string(patient.GetAge()) : "";
  f.sex = patient.GetSex() == 1 ? "M" : patient.GetSex() > 0 ? "F" : "";
  f.comment = patient.GetComment();
  f.content = patient.GetContent();
  f.keys = patient.GetKeys();
  return f;
}

void KalimoFilePanel::ReadFields(const PatientFields& f, LibPatientInfo* patient) {
  patient->SetName(f.name.c_str());
  patient->SetFirstName(f.firstName.c_str());
  // Text that does not start with a number gives 0, which FieldsOf shows as blank again.
  patient->SetAge(std::atoi(f.age.c_str()));
  // The first letter decides, in either case: "male" gives 1, "f" gives 2 and "x" gives 0. An
  // empty text leaves the record's sex untouched, so callers pass a fresh record.
  if (!f.sex.empty()) {
    const char first = torvi::Cp1252ToUpper(f.sex[0]);
    patient->SetSex(first == 'M' ? 1 : first == 'F' ? 2 : 0);
  }
  patient->SetComment(f.comment.c_str());
  patient->SetContent(f.content.c_str());
  patient->SetKeys(f.keys.c_str());
}

std::string* KalimoFilePanel::FieldFor(PatientFields& f, int controlId) {
  switch (controlId) {
    case 1013: return &f.content;
    case 1014: return &f.age;
    case 1015: return &f.sex;
    case 1016: return &f.comment;
    case 1017: return &f.name;
    case 1018: return &f.firstName;
    case 1019: return &f.keys;
    default: return nullptr;
  }
}

void KalimoFilePanel::Show(const LibPatientInfo& patient) {
  filling_ = true;
  fields_ = FieldsOf(patient);
  filling_ = false;
}

void KalimoFilePanel::Start() {
  if (!open_) Show(patient_);
}

void KalimoFilePanel::SetField(int controlId, const std::string& text) {
  std::string* field = FieldFor(fields_, controlId);
  if (field == nullptr) return;
  *field = text;
  if (!filling_ && !open_) edited_ = true;
}

void KalimoFilePanel::PreviewFile(const char* path) {
  if (!open_ || path == nullptr) return;
  DataSignal signal(path);
  if (signal.IsValid()) {
    const char* comment = signal.GetInfoComment();
    // The comment's first character tells the two formats apart: "[" starts the current one, and
    // anything else is read as the old one together with the separate name. The record is cleared
    // before parsing so that nothing of the previously selected file remains.
    if (comment == nullptr || *comment == '\0') patient_.Clear();
    else if (*comment == '[') {
      patient_.Clear();
      patient_.FromString(comment);
    } else {
      patient_.Clear();
      patient_.FromOldString(signal.GetInfoName(), comment);
    }
    Show(patient_);
    return;
  }
  if (DataExperiment::IsExperimentFile(path)) {
    std::string subject;
    bool found = false;
    if (DataExperiment::ReadSubject(path, &subject, &found) && found) {
      patient_.Clear();
      patient_.FromString(subject.c_str());
      Show(patient_);
    }
    return;
  }
  // Neither a signal nor an experiment: the preview goes blank.
  patient_.Clear();
  Show(patient_);
}

std::string KalimoFilePanel::GenerateFileName() {
  generated_ = true;
  LibPatientInfo fresh;
  ReadFields(fields_, &fresh);
  const std::string name = fresh.MakeFileName();
  // Remembered so that Accept can tell whether the name still belongs to the patient in the
  // fields. The counter is not advanced here, so trying names and then cancelling uses up no
  // number.
  generatedPrefix_ = fresh.MakeFilePrefix();
  return name;
}

std::string KalimoFilePanel::CurrentPatient() {
  registry_->GetSessionPatient(registry_->GetCurrentSession(), &patient_);
  fields_ = FieldsOf(patient_);
  // Counts as an edit, so that Accept hands this patient to the caller even if nothing is typed.
  edited_ = true;
  return GenerateFileName();
}

void KalimoFilePanel::ClearPatient() {
  patient_.Clear();
  fields_ = FieldsOf(patient_);
  edited_ = true;
}

void KalimoFilePanel::Accept(const char* path, int filterIndex) {
  if (!open_) {
    LibPatientInfo fresh;
    ReadFields(fields_, &fresh);
    if (edited_) {
      registry_->SetSessionPatient(registry_->GetCurrentSession(), &fresh);
      if (callerPatient_ != nullptr) callerPatient_->Copy(fresh);
    }
    // The counter advances only if a name was generated and the fields still give the same prefix;
    // changing them afterwards to another prefix leaves it alone.
    if (generated_ && generatedPrefix_ == fresh.MakeFilePrefix())
      registry_->IncrementPatientCounter(generatedPrefix_.c_str());
  }
  if (result_ != nullptr) result_->SetPath(path);
  if (folderChanged_) registry_->WriteProfileInt("FilterIndex", filterIndex);
}
