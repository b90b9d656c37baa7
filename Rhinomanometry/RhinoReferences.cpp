/*
 * Keeps a page's check boxes and radio choices in step with two reference values. Each method here
 * that changes isc or radius writes the value first and then runs Derive, which works out the
 * check and choice from it. Edits stay in the model until Confirm copies them to the shared block.
 */
#include "RhinoReferences.h"

#include <charconv>

RhinoReferenceModel::RhinoReferenceModel(const RhinoReferences* block) {
  if (block != nullptr) {
    isc = block->isc;
    radius = block->radius;
  }
  Derive();
}

void RhinoReferenceModel::Derive() {
  if (isc > 0) {
    iscCheck = 1;
    // Custom stands unless a preset matches exactly: 150 gives choice 1, while 170 stays at 3.
    iscChoice = kIscCustom;
    for (int i = 0; i < 3; ++i)
      if (isc == kIscChoices[i]) iscChoice = i;
  } else {
    iscCheck = 0;
    iscChoice = -1;
  }
  if (radius > 0) {
    radiusCheck = 1;
    radiusChoice = kRadiusCustom;
    for (int i = 0; i < 2; ++i)
      if (radius == kRadiusChoices[i]) radiusChoice = i;
  } else {
    radiusCheck = 0;
    radiusChoice = -1;
  }
}

void RhinoReferenceModel::ToggleIsc() {
  if (iscCheck) {
    savedIsc = isc;
    isc = 0;
  } else {
    // The saved value changes only when the box is switched off, so after an edit is typed down to
    // 0 this brings back the last one saved, or 150 at first.
    isc = savedIsc;
  }
  Derive();
}

void RhinoReferenceModel::ToggleRadius() {
  if (radiusCheck) {
    savedRadius = radius;
    radius = 0;
  } else {
    radius = savedRadius;
  }
  Derive();
}

void RhinoReferenceModel::ChooseIsc(int index) {
  if (index < 0 || index >= 3) return;
  isc = kIscChoices[index];
  Derive();
}

void RhinoReferenceModel::ChooseRadius(int index) {
  if (index < 0 || index >= 2) return;
  radius = kRadiusChoices[index];
  Derive();
}

void RhinoReferenceModel::TypeIsc(const std::string& text) {
  isc = LeadingNumber(text);
  Derive();
}

void RhinoReferenceModel::TypeRadius(const std::string& text) {
  radius = LeadingNumber(text);
  Derive();
}

void RhinoReferenceModel::Set(float iscValue, float radiusValue) {
  isc = iscValue;
  radius = radiusValue;
  Derive();
}

void RhinoReferenceModel::Confirm(RhinoReferences* block) const {
  if (block == nullptr) return;
  block->changed = 0;
  if (block->isc != isc) {
    block->isc = isc;
    block->changed = 1;
  }
  if (block->radius != radius) {
    block->radius = radius;
    block->changed = 1;
  }
}

float RhinoReferenceModel::LeadingNumber(const std::string& text) {
  // Read in the C locale whatever the user's: "150." is 150 while it is being typed.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // from_chars rejects a leading plus sign, so it is skipped here.
  if (i < text.size() && text[i] == '+') ++i;
  float value = 0;
  // The fixed format takes no exponent, so "2e2" reads as 2.
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc()) return 0;
  return value;
}
