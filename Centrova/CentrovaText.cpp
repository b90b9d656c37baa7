#include "CentrovaText.h"

#include "ResourceStrings.h"

namespace centrova {

std::string LoadText(UINT id) { return torvi::ui::ResourceString(id); }

}  // namespace centrova
