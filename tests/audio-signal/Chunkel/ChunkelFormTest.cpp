// The form's choices as data, the Open filter they give, and the batch's status texts.
#include <gtest/gtest.h>

#include <string>

#include "CFileDialog.h"
#include "ChunkelForm.h"

namespace {

// The radio ids do not follow the order of the formats: control 1008 gives format 3, and 1002
// gives 5. Formats 5 and 6 share "raw", and 8 and 9 share "txt", so the extension alone cannot
// tell a choice.
TEST(ChunkelForm, EachRadioSetsItsFormatExtensionAndSuffix) {
  struct Case {
    int control;
    int format;
    std::string extension;
    std::string suffix;
  } cases[] = {
      {1000, 1, "wav", ""}, {1001, 2, "wa1", "wa1"}, {1008, 3, "p*", "*"}, {1007, 4, "dt*", "*"}, {1002, 5, "raw", ""},
      {1003, 6, "raw", ""}, {1004, 7, "rux", ""},    {1005, 8, "txt", ""}, {1006, 9, "txt", ""},
  };
  for (const auto& c : cases) {
    const auto* choice = chunkel::FindSourceChoice(c.control);
    // A fatal check, because the next lines read through the pointer. The streamed id names the
    // row that failed.
    ASSERT_NE(choice, nullptr) << c.control;
    EXPECT_EQ(choice->format, c.format) << c.control;
    EXPECT_EQ(choice->extension, c.extension) << c.control;
    EXPECT_EQ(choice->suffix, c.suffix) << c.control;
  }
  struct Target {
    int control;
    int format;
    std::string extension;
  } targets[] = {{1010, 1, "wav"}, {1012, 6, "raw"}, {1013, 7, "rux"}, {1009, 8, "txt"}, {1014, 9, "txt"}};
  for (const auto& c : targets) {
    const auto* choice = chunkel::FindTargetChoice(c.control);
    ASSERT_NE(choice, nullptr) << c.control;
    EXPECT_EQ(choice->format, c.format) << c.control;
    EXPECT_EQ(choice->extension, c.extension) << c.control;
  }
  // The disabled targets have no command.
  EXPECT_EQ(chunkel::FindTargetChoice(1011), nullptr);
  // Null is the answer for an id without a choice, so callers must test for it before use.
  EXPECT_EQ(chunkel::FindTargetChoice(1017), nullptr);
}

TEST(ChunkelForm, TheOpenFilterNamesTheSourceAndItsPattern) {
  // The extension stands twice, in the description and after the bar as the pattern; the double
  // bar ends the list.
  EXPECT_EQ(chunkel::OpenFilterFor(3, "p*"), "Vortem (*.p*) | *.p*||");
  EXPECT_EQ(chunkel::OpenFilterFor(1, "wav"), "Wave (*.wav) | *.wav||");
  // Format -1 with no extension falls back to all files.
  EXPECT_EQ(chunkel::OpenFilterFor(-1, ""), "*.* (*.*) | *.*||");
  // The file dialog reads it as one filter.
  const auto filters = torvi::ui::ParseFileFilter(chunkel::OpenFilterFor(3, "p*").c_str());
  ASSERT_EQ(filters.size(), 1u);
  // The blank before the bar belongs to the description and survives the parsing.
  EXPECT_EQ(filters[0].description, "Vortem (*.p*) ");
}

TEST(ChunkelForm, BatchTexts) {
  EXPECT_EQ(chunkel::FilesToProcessText(12), "12 Files to process");
  EXPECT_EQ(chunkel::FilesProcessedText(3, false), "3 files processed");
  // The flag adds to the count and does not replace it.
  EXPECT_EQ(chunkel::FilesProcessedText(3, true), "3 files processed | Process canceled");
}

}  // namespace
