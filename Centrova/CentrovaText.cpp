#include "CentrovaText.h"

#include "ResourceStrings.h"

namespace centrova {

std::string LoadText(UINT id) {
  std::string text;
  if (!torvi::ui::LoadResourceString(id, text)) text.clear();
  return text;
}

}  // namespace centrova
