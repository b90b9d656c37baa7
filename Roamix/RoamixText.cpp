/*
 * Hands a text id on to the resource string lookup.
 */
#include "RoamixText.h"

#include "ResourceStrings.h"

namespace roamix {

std::string LoadText(UINT id) { return torvi::ui::ResourceString(id); }

}  // namespace roamix
