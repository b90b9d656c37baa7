// The patient of a recording: who was recorded and what. Stored as one line of text, the
// bracket text "[name][first name][sex][age][content][comment][keys]", in the session's
// configuration, in every signal file's comment and in every document; older signal files hold
// a comma form. The record also makes the file name proposed for a new recording.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Object.h"

class LibPatientInfo : public CObject {
  DECLARE_RUNTIME_CLASS(LibPatientInfo, CObject)

 public:
  // Widths of the stored fields, terminator included: a longer text is cut to fit.
  static constexpr int kNameWidth = 80;
  static constexpr int kFirstNameWidth = 80;
  static constexpr int kContentWidth = 80;
  static constexpr int kCommentWidth = 120;
  static constexpr int kKeysWidth = 80;

  LibPatientInfo();
  // Name and first name are stored upper-cased without one trailing blank; null texts stay empty.
  LibPatientInfo(const char* name, const char* firstName, int sex, int age, const char* content,
                 const char* comment, const char* keys);

  const char* GetName() const { return name_.c_str(); }
  const char* GetFirstName() const { return firstName_.c_str(); }
  const char* GetContent() const { return content_.c_str(); }
  const char* GetComment() const { return comment_.c_str(); }
  const char* GetKeys() const { return keys_.c_str(); }
  int GetSex() const { return sex_; }  // 0 not given, 1 male, 2 female
  int GetAge() const { return age_; }  // years; 0 not given
  void SetName(const char* text);
  void SetFirstName(const char* text);
  void SetContent(const char* text);
  void SetComment(const char* text);
  void SetKeys(const char* text);
  void SetSex(int sex) { sex_ = sex; }
  void SetAge(int age) { age_ = age; }

  void Copy(const LibPatientInfo& other);
  void Clear();
  int IsEmpty() const;

  // The bracket text (the record's result text, overwritten by the next call).
  const char* ToString();
  // Parses a bracket text as far as it goes; an incomplete one writes a warning trace.
  void FromString(const char* text);
  // Parses the old comma form "name,first name,sex,age,comment" with the content kept apart.
  void FromOldString(const char* content, const char* text);
  // Four letters: first and last letter of the name, first of the first name, M/F/X for the sex.
  const char* MakeFilePrefix();
  // The prefix and its counter from the patient counters, "%s%04ld".
  const char* MakeFileName();
  // Rewrites the keys as pieces each followed by ';'.
  void NormalizeKeys();

 private:
  enum class Field { Name, FirstName, Sex, Age, Content, Comment, Keys };
  // Fills the fields in the given order from the pieces; false (with the warning trace) when
  // the pieces end first.
  bool AssignFields(const std::vector<std::string>& pieces, std::initializer_list<Field> order);

  std::string name_, firstName_, content_, comment_, keys_;
  int sex_ = 0;
  int age_ = 0;
  std::string bracketText_, prefix_, fileName_;
};
