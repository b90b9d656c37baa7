/*
 * Fetches the manager's strings by id and words a failed start as one sentence, used by both
 * panes.
 */
#include "CentrovaText.h"

#include "Process.h"
#include "ResourceStrings.h"

namespace centrova {

std::string LoadText(UINT id) { return torvi::ui::ResourceString(id); }

void ReportCannotStart(const std::string& name, const std::string& program, int error) {
  torvi::ui::ReportFailure(name + " cannot be started: " + torvi::sys::StartFailureReason(program, error) + ".");
}

}  // namespace centrova
