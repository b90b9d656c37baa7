// What the recording information dialog shows and edits: the document's patient (edited in
// place) and where the loaded recording came from.
#pragma once

#include "WinTypes.h"

class LibPatientInfo;

struct RecordingInfo {
  LibPatientInfo* patient = nullptr;
  char date[20] = {};
  char software[260] = {};
  char filesPattern[260] = {};
  DWORD changed = 0;  // set by the dialog when the user changed the patient
};
