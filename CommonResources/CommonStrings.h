// Reading the common resources' texts (CommonString in KalimoDialog.h), and the installation of
// the common dialogs.
#pragma once

#include <string>

namespace torvi::res {

// The text up to the first line end, and the text after it (empty when there is none).
std::string FirstLine(const std::string& text);
std::string AfterFirstLine(const std::string& text);
// Registers the dialogs' templates and shows them for the engine, the application and the
// document (information, About, and the Open and Save As dialog with its patient panel).
void InstallCommonDialogs();

}  // namespace torvi::res
