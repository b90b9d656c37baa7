// The editor's dialog templates, registered in code once per process, and its string table.
#pragma once

#include <string>

#include "WinTypes.h"

namespace chunkel {

constexpr UINT IDD_INFO = 1140;
constexpr UINT IDD_OPEN_PANEL = 132;
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_SPLASH = 17010;
constexpr UINT IDD_PROMPT = 130;
constexpr UINT IDB_SPLASH = 1130;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDI_CHUNKS = 134;

// Registers the editor's templates (again, harmlessly, when already done).
void RegisterEditorDialogs();
// The string of that id in the program's table; empty when absent.
std::string EditorString(UINT id);
// String 128 up to its first "\n": the program's title.
std::string ProgramTitle();

}  // namespace chunkel
