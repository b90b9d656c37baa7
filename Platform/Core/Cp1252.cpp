/*
 * Converts text between Windows-1252 and UTF-8 and changes or ignores case within Windows-1252.
 * Both directions pass through a Unicode code point and share the kHigh table: ToUnicode and
 * AppendUtf8 lead to UTF-8, a small decoder and FromUnicode lead back. The case functions shift
 * single bytes by fixed offsets, whatever the locale, and the comparison is built on the
 * lower-case one.
 */
#include "Cp1252.h"

namespace torvi {
namespace {

// Unicode code points of bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ToUnicode(unsigned char c) {
  // An undefined byte keeps its own value as code point: 0x80 becomes U+20AC, but 0x81 becomes
  // U+0081.
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
  return c;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // 0xE9 splits into 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char FromUnicode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // 0xC0 and 0xC1 could only start overlong forms, so they get no continuation bytes, just like
    // stray continuation bytes and 0xF8 upward.
    const int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (extra > 0 && i + static_cast<size_t>(extra) < text.size()) {
      // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
      // bytes to follow. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
      char32_t cp = c & (0x3F >> extra);
      bool ok = true;
      for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (ok) {
        out += FromUnicode(cp);
        i += static_cast<size_t>(extra) + 1;
        continue;
      }
    }
    // ASCII, or a byte that is not well-formed UTF-8: taken as Latin-1.
    out += static_cast<char>(c);
    // Only one byte is consumed, so the bytes after a broken lead are examined afresh.
    ++i;
  }
  return out;
}

char Cp1252ToUpper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 0x10);  // š œ ž
  if (u == 0xFF) return static_cast<char>(0x9F);                               // ÿ
  if (u >= 0xE0 && u != 0xF7) return static_cast<char>(u - 32);               // à..þ but ÷
  return c;
}

char Cp1252ToLower(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 0x10);
  if (u == 0x9F) return static_cast<char>(0xFF);
  // 0xD7 is the multiplication sign, and 0xDF stays as it is because its capital is not in this
  // code page.
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  return c;
}

std::string Cp1252Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Cp1252ToUpper(c);
  return out;
}

std::string Cp1252Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Cp1252ToLower(c);
  return out;
}

// Orders by folded byte value, not alphabetically: 'é' (0xE9) comes after 'z' (0x7A). The unsigned
// casts keep bytes above 0x7F from counting as negative. When one text is a prefix of the other,
// the shorter sorts first.
int Cp1252CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(Cp1252ToLower(a[i]));
    const int cb = static_cast<unsigned char>(Cp1252ToLower(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace torvi
