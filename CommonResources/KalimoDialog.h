// The common dialogs' templates and texts: RegisterCommonDialogs makes the panel templates 201
// and 202, the settings pages 210, 211 and 212 and the register dialog 213 available; CommonString
// gives a program's string (its resource description takes the common texts from
// CommonResources.rc), empty when it has none.
#pragma once

#include <string>

#include "WinTypes.h"

constexpr UINT IDD_FILE_PANEL_OPEN = 201;
constexpr UINT IDD_FILE_PANEL_SAVE = 202;
constexpr UINT IDD_SETTINGS_SCALE = 210;
constexpr UINT IDD_SETTINGS_F0 = 211;
constexpr UINT IDD_SETTINGS_DISTRIB = 212;
constexpr UINT IDD_REGISTER_SELECT = 213;

void RegisterCommonDialogs();
std::string CommonString(UINT id);
