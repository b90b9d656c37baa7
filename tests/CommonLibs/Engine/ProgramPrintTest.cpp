// A program made as every analysis program is (the engine test program: its library, its
// executable and its resources from one CMake call) prints its pages from the command line:
// "/p <document> [<pdf>]" writes the named PDF, or one beside the document, and ends with status 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestHome.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

}  // namespace

TEST(ProgramPrint, SlashPWritesThePdfBesideTheDocumentOrWhereNamedAndExitsWithZero) {
  const char* bin = std::getenv("TORVI_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string program = std::string(bin) + "/EngineTestProgram";
  const std::string folder = torvi::test::MakeTempFolder();
  ASSERT_EQ(std::system(("'" + program + "' --generate '" + folder + "'").c_str()), 0);

  for (const std::string named : {"", "named.pdf"}) {
    SCOPED_TRACE(named.empty() ? "beside the document" : "named");
    const std::string pdf = folder + "/" + (named.empty() ? "take.pdf" : named);
    const std::string target = named.empty() ? "" : " '" + pdf + "'";
    const int status = std::system(("'" + program + "' /p '" + folder + "/take.wa1'" + target + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(status, 0);
    const std::string bytes = ReadFile(pdf);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}
