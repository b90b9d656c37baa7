// What the spectrogram's two settings pages share: their English texts written from the string
// table, and edits that keep the text the user is typing while the page shows its values again.
#pragma once

#include <cstddef>
#include <string>

class CDataExchange;
class CDialog;

namespace sona {

struct ControlText {
  int control;
  unsigned string;
};
void WriteControlTexts(CDialog& page, const ControlText* texts, std::size_t count);

// A whole number in the C locale, spaces around allowed; false for anything else.
bool ParseNumber(const std::string& text, float& value);
bool ParseInt(const std::string& text, int& value);

// An edit holding a number as text: loading writes the text unless the edit already shows it;
// saving refuses a text that is no number between low and high with the standard messages.
void ExchangeNumberText(CDataExchange* pDX, int id, std::string& text, float low, float high);
// An integer edit: loading leaves an edit whose text already reads as the value.
void ExchangeInt(CDataExchange* pDX, int id, int& value);

}  // namespace sona
