#include "RoamixText.h"

#include "ResourceStrings.h"

namespace roamix {

std::string LoadText(UINT id) {
  std::string text;
  if (!torvi::ui::LoadResourceString(id, text)) text.clear();
  return text;
}

}  // namespace roamix
