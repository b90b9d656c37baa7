/*
 * Holds one patient record and converts it to and from text. Both parsers clear the record, split
 * the text into pieces and let AssignFields store them in a given order through the setters, which
 * cut each text to its width. The file name is built from the prefix, which also selects the
 * patient counter.
 */
#include "LibPatientInfo.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Cp1252.h"
#include "DebugAssert.h"
#include "LibRegistry.h"
#include "Trace.h"

namespace {

using torvi::Cp1252ToLower;
using torvi::Cp1252ToUpper;

// The width counts a terminator, so 80 keeps at most 79 characters; a null text gives an empty
// one.
std::string Cut(const char* text, int width) {
  std::string value = text ? text : "";
  if (value.size() > static_cast<std::size_t>(width - 1)) value.resize(static_cast<std::size_t>(width - 1));
  return value;
}

// The pieces of a text between separators; runs of separators count as one.
std::vector<std::string> Pieces(const std::string& text, const char* separators) {
  std::vector<std::string> pieces;
  // Starting at the first non-separator skips leading separators, so no piece is ever empty:
  // "a,,b" split at "," gives "a" and "b", and a text of separators alone gives nothing.
  std::size_t start = text.find_first_not_of(separators);
  while (start != std::string::npos) {
    const auto end = text.find_first_of(separators, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
  }
  return pieces;
}

bool IsLetter(char c) {
  // CP1252 letters are the characters with two cases, and the sharp s.
  return Cp1252ToUpper(c) != Cp1252ToLower(c) || static_cast<unsigned char>(c) == 0xDF;
}

}  // namespace

LibPatientInfo::LibPatientInfo() = default;

LibPatientInfo::LibPatientInfo(const char* name, const char* firstName, int sex, int age, const char* content,
                               const char* comment, const char* keys) {
  ASSERT(name != nullptr);
  ASSERT(firstName != nullptr);
  ASSERT(sex >= 0 && sex <= 2);
  ASSERT(age > 0 && age < 150);
  for (auto [text, field] : {std::pair{name, &name_}, std::pair{firstName, &firstName_}}) {
    std::string value = torvi::Cp1252Upper(text ? text : "");
    // The blank is removed before the cut, so it takes no room from an 80-character text. Only one
    // goes: a text ending in two blanks keeps one.
    if (!value.empty() && value.back() == ' ') value.pop_back();
    *field = Cut(value.c_str(), kNameWidth);
  }
  sex_ = sex;
  age_ = age;
  SetContent(content);
  SetComment(comment);
  SetKeys(keys);
  NormalizeKeys();
}

void LibPatientInfo::SetName(const char* text) { name_ = Cut(text, kNameWidth); }
void LibPatientInfo::SetFirstName(const char* text) { firstName_ = Cut(text, kFirstNameWidth); }
void LibPatientInfo::SetContent(const char* text) { content_ = Cut(text, kContentWidth); }
void LibPatientInfo::SetComment(const char* text) { comment_ = Cut(text, kCommentWidth); }
void LibPatientInfo::SetKeys(const char* text) { keys_ = Cut(text, kKeysWidth); }

// The result texts are copied too, which lets Clear empty them along with the fields by copying a
// new record.
void LibPatientInfo::Copy(const LibPatientInfo& other) {
  name_ = other.name_;
  firstName_ = other.firstName_;
  content_ = other.content_;
  comment_ = other.comment_;
  keys_ = other.keys_;
  sex_ = other.sex_;
  age_ = other.age_;
  bracketText_ = other.bracketText_;
  prefix_ = other.prefix_;
  fileName_ = other.fileName_;
}

void LibPatientInfo::Clear() { Copy(LibPatientInfo()); }

int LibPatientInfo::IsEmpty() const {
  return name_.empty() && firstName_.empty() && content_.empty() && comment_.empty() && keys_.empty() && sex_ == 0 &&
         age_ == 0;
}

// An empty field is still written as "[]", so each field keeps its place:
// "[AB][CD][2][34][][][x;]" has neither content nor comment.
const char* LibPatientInfo::ToString() {
  bracketText_ = "[" + name_ + "][" + firstName_ + "][" + std::to_string(sex_) + "][" + std::to_string(age_) + "][" +
                 content_ + "][" + comment_ + "][" + keys_ + "]";
  return bracketText_.c_str();
}

bool LibPatientInfo::AssignFields(const std::vector<std::string>& pieces, std::initializer_list<Field> order) {
  std::size_t i = 0;
  for (const Field field : order) {
    // Fields stored before the pieces ran out keep their new values; the remaining ones are left
    // untouched, and pieces beyond the order are ignored.
    if (i >= pieces.size()) {
      torvi::TraceText("Warning ! patient info string is incomplete\n");
      return false;
    }
    const char* piece = pieces[i++].c_str();
    switch (field) {
      case Field::Name: SetName(piece); break;
      case Field::FirstName: SetFirstName(piece); break;
      // Text that does not start with a number gives 0, the value for "not given".
      case Field::Sex: sex_ = std::atoi(piece); break;
      case Field::Age: age_ = std::atoi(piece); break;
      case Field::Content: SetContent(piece); break;
      case Field::Comment: SetComment(piece); break;
      case Field::Keys: SetKeys(piece); break;
    }
  }
  return true;
}

void LibPatientInfo::FromString(const char* text) {
  // Clearing first keeps the previous patient's values out of fields that an incomplete text does
  // not reach.
  Clear();
  // Splitting at "]" alone leaves the "[" on each piece, so an empty field survives as "[" and is
  // not merged away: "[AB][][1]" gives "[AB", "[" and "[1". The loop then strips the bracket,
  // leaving "AB", "" and "1".
  std::vector<std::string> pieces = Pieces(text ? text : "", "]");
  for (std::string& piece : pieces) {
    if (!piece.empty() && piece[0] == '[') piece.erase(0, 1);
  }
  if (AssignFields(pieces, {Field::Name, Field::FirstName, Field::Sex, Field::Age, Field::Content, Field::Comment,
                            Field::Keys})) {
    NormalizeKeys();
  }
}

void LibPatientInfo::FromOldString(const char* content, const char* text) {
  Clear();
  // Set after Clear, which would otherwise erase it; the comma form has no keys, so those stay
  // empty.
  SetContent(content);
  AssignFields(Pieces(text ? text : "", ","), {Field::Name, Field::FirstName, Field::Sex, Field::Age, Field::Comment});
}

const char* LibPatientInfo::MakeFilePrefix() {
  // Anything but a letter becomes 'X', so a proposed file name never holds a path character.
  auto letter = [](char c) { return IsLetter(c) ? Cp1252ToUpper(c) : 'X'; };
  // Exactly four characters follow, with 'X' for whatever is not given. Name "MARTIN", first name
  // "Anne" and sex 2 give "MNAF"; a one-letter name "B" supplies both of its letters, "BB".
  prefix_.clear();
  prefix_ += name_.empty() ? 'X' : letter(name_.front());
  prefix_ += name_.empty() ? 'X' : letter(name_.back());
  prefix_ += firstName_.empty() ? 'X' : letter(firstName_.front());
  prefix_ += sex_ == 1 ? 'M' : sex_ == 2 ? 'F' : 'X';
  return prefix_.c_str();
}

const char* LibPatientInfo::MakeFileName() {
  // Must come first, as the counter is looked up by the prefix just made. With "MNAF" and a
  // counter of 7 the result is "MNAF0007"; a counter above 9999 is written with all its digits.
  MakeFilePrefix();
  char number[16];
  std::snprintf(number, sizeof number, "%04d", LibRegistry::GetInstance()->GetPatientCounter(prefix_.c_str()));
  fileName_ = prefix_ + number;
  return fileName_.c_str();
}

void LibPatientInfo::NormalizeKeys() {
  const std::vector<std::string> pieces = Pieces(keys_, ",;");
  // Keys that are empty or hold only separators are left as they are.
  if (pieces.empty()) return;
  std::string keys;
  // "a,b;;c" becomes "a;b;c;", and a second pass changes nothing. The added last separator can
  // lengthen the text, hence the new cut below.
  for (const std::string& piece : pieces) keys += piece + ";";
  keys_ = Cut(keys.c_str(), kKeysWidth);
}
