// Stored text is Windows-1252 bytes; widgets, drawn text and the clipboard take UTF-8. These
// are the only conversions between the two.
#pragma once

#include <string>
#include <string_view>

namespace torvi {

std::string Cp1252ToUtf8(std::string_view text);
// Characters outside Windows-1252 become '?'; malformed UTF-8 bytes are taken as Latin-1.
std::string Utf8ToCp1252(std::string_view text);

// Upper case within Windows-1252 ('é' 0xE9 -> 'É' 0xC9, 'œ' 0x9C -> 'Œ' 0x8C, 'ÿ' 0xFF -> 'Ÿ' 0x9F).
char Cp1252ToUpper(char c);
char Cp1252ToLower(char c);
std::string Cp1252Upper(std::string_view text);
std::string Cp1252Lower(std::string_view text);
// Case-insensitive comparison in Windows-1252 (<0, 0, >0, as stricmp).
int Cp1252CompareNoCase(std::string_view a, std::string_view b);

}  // namespace torvi
