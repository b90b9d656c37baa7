// The references of the rhinomanometry measures, shared by the engine and its reference page: the
// ISC reference pressure of the standard resistance and the radius of the Broms circle (0 switches
// a method off), with the flag the page raises when it stores new values; and the page's rules:
// which check boxes and radio buttons the values select, what the buttons and edits do to them.
#pragma once

#include <string>

#include "LibProfileRecord.h"

struct RhinoReferences {
  float isc = 150.0f;    // Pa
  float radius = 200.0f;  // Pa and cc/s
  int changed = 0;
};

namespace rhino {

// The profile keys (section "Settings"); a page accepts 0 to 1000.
inline constexpr LibProfileField<RhinoReferences> kReferenceFields[] = {
    ProfileReal("Reference ISC", &RhinoReferences::isc, 0, 1000),
    ProfileReal("Reference Broms", &RhinoReferences::radius, 0, 1000),
};
inline constexpr float kMaxReference = 1000.0f;

}  // namespace rhino

class RhinoReferenceModel {
 public:
  static constexpr float kIscChoices[3] = {100, 150, 200};
  static constexpr float kRadiusChoices[2] = {100, 200};
  static constexpr int kIscCustom = 3;
  static constexpr int kRadiusCustom = 2;

  RhinoReferenceModel() = default;
  // The block's values, checks and choices derived from them.
  explicit RhinoReferenceModel(const RhinoReferences* block);

  // Checks and choices from the two values.
  void Derive();
  // The check box clicked: off keeps the value to restore, on restores it.
  void ToggleIsc();
  void ToggleRadius();
  // A preset radio button (0 to 2, 0 to 1).
  void ChooseIsc(int index);
  void ChooseRadius(int index);
  // The text being typed in an edit: its leading number, 0 when it has none.
  void TypeIsc(const std::string& text);
  void TypeRadius(const std::string& text);
  void Set(float iscValue, float radiusValue);
  // Stores the values that differ from the block's and raises its flag for them; the flag is
  // cleared first, so confirming unchanged values leaves it down.
  void Confirm(RhinoReferences* block) const;

  static float LeadingNumber(const std::string& text);

  float isc = 0;
  float radius = 0;
  int iscCheck = 0;
  int radiusCheck = 0;
  int iscChoice = -1;
  int radiusChoice = -1;
  float savedIsc = 150.0f;
  float savedRadius = 200.0f;
};
