// What a recorder holds and for whom: one holder of a claim at a time, the note that names it
// to the program refused, the claim's end with its holder (released or dead), whose messages a
// recorder takes, and the arguments a recorder refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileIo.h"
#include "LibRecorderArguments.h"
#include "LibRecorderClaim.h"
#include "SuiteFolders.h"

namespace {

using Holder = LibRecorderClaim::Holder;
using Use = LibRecorderClaim::Use;

std::string Folder() {
  torvi::sys::EnsurePrivateFolder(torvi::sys::TemporaryFolder());
  return torvi::sys::TemporaryFolder() + "/";
}

TEST(LibRecorderClaim, OneHolderAtATimeAndTheRefusedLearnWho) {
  const Holder timbrix{"Tapiro", "Timbrix", Use::Recording};
  Holder seen;
  EXPECT_FALSE(LibRecorderClaim::IsHeld(Folder(), LibRecorderClaim::kExchangeFiles, &seen));
  auto first = LibRecorderClaim::Take(Folder(), LibRecorderClaim::kExchangeFiles, timbrix);
  ASSERT_TRUE(first);
  ASSERT_TRUE(LibRecorderClaim::IsHeld(Folder(), LibRecorderClaim::kExchangeFiles, &seen));
  EXPECT_EQ(seen.recorder, "Tapiro");
  EXPECT_EQ(seen.client, "Timbrix");
  EXPECT_EQ(seen.use, Use::Recording);
  // A probe took the lock for an instant: the holder still holds it.
  Holder other;
  EXPECT_FALSE(LibRecorderClaim::Take(Folder(), LibRecorderClaim::kExchangeFiles, {"Tapiro", "Prosody"}, &other));
  EXPECT_EQ(LibRecorderClaim::Describe(other), "Timbrix is recording with Tapiro");
  // Another claim is another lock.
  EXPECT_TRUE(LibRecorderClaim::Take(Folder(), LibRecorderClaim::kBoard, {"Capturo", "Bandolo", Use::Live}));
  first.reset();
  EXPECT_FALSE(LibRecorderClaim::IsHeld(Folder(), LibRecorderClaim::kExchangeFiles));
  EXPECT_TRUE(LibRecorderClaim::Take(Folder(), LibRecorderClaim::kExchangeFiles, {"Tapiro", "Prosody"}));
}

// A recorder that dies (killed, crashed) frees what it held: its stale note names nobody.
TEST(LibRecorderClaim, AHolderThatDiesLetsTheNextOneIn) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = LibRecorderClaim::Take(Folder(), LibRecorderClaim::kExchangeFiles, {"Tapiro", "Glottra"});
    ::_exit(held && LibRecorderClaim::IsHeld(Folder(), LibRecorderClaim::kExchangeFiles) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(LibRecorderClaim::IsHeld(Folder(), LibRecorderClaim::kExchangeFiles));
  Holder other;
  auto next = LibRecorderClaim::Take(Folder(), LibRecorderClaim::kExchangeFiles, {"Tapiro", "Prosody"}, &other);
  EXPECT_TRUE(next);
  Holder seen;
  ASSERT_TRUE(LibRecorderClaim::IsHeld(Folder(), LibRecorderClaim::kExchangeFiles, &seen));
  EXPECT_EQ(seen.client, "Prosody");
}

TEST(LibRecorderClaim, TheNoteNamesTheHolderAsItHoldsIt) {
  const struct {
    Holder holder;
    const char* said;
  } cases[] = {
      {{"Tapiro", "Timbrix", Use::Recording}, "Timbrix is recording with Tapiro"},
      {{"Capturo", "Bandolo", Use::Live}, "Bandolo uses Capturo for its live display"},
      {{"Capturo", "", Use::StandAlone}, "Capturo runs on its own"},
      {{"Tapiro", "", Use::Recording}, "Tapiro is recording"},
      {{"", "", Use::Recording}, "another program is recording"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const Holder back = LibRecorderClaim::ParseNote(LibRecorderClaim::NoteText(c.holder));
    EXPECT_EQ(back.recorder, c.holder.recorder);
    EXPECT_EQ(back.client, c.holder.client);
    EXPECT_EQ(back.use, c.holder.use);
    EXPECT_EQ(LibRecorderClaim::Describe(back), c.said);
  }
  // A name never breaks the note's lines; a note of anything reads as far as it says.
  const Holder broken = LibRecorderClaim::ParseNote(LibRecorderClaim::NoteText({"Tapiro", "Tim\nuse=live", Use::Recording}));
  EXPECT_EQ(broken.client, "Tim use=live");
  EXPECT_EQ(broken.use, Use::Recording);
  EXPECT_EQ(LibRecorderClaim::ParseNote("client=Prosody\ngarbage\n=\nuse=").client, "Prosody");
  EXPECT_TRUE(LibRecorderClaim::ParseNote(std::string(5000, 'x') + "\nclient=Prosody").client.empty());
}

// The messages a recorder takes: its client's alone when it knows it.
TEST(LibRecorderClaim, ARecorderTakesItsClientsMessagesAlone) {
  ::unsetenv(LibRecorderClaim::kClientProcessVariable);
  EXPECT_TRUE(LibRecorderClaim::IsFromClient(1234, 0)) << "started by hand: any program's";
  ::setenv(LibRecorderClaim::kClientProcessVariable, "1234", 1);
  EXPECT_TRUE(LibRecorderClaim::IsFromClient(1234, 0));
  EXPECT_FALSE(LibRecorderClaim::IsFromClient(1235, 0));
  // A real-time session names its client's window; one that names no live window has no client.
  EXPECT_FALSE(LibRecorderClaim::IsFromClient(1234, 77777));
  ::unsetenv(LibRecorderClaim::kClientProcessVariable);
}

TEST(LibRecorderArguments, ARecorderTakesWhatTheProgramsWriteAndRefusesTheRest) {
  const std::vector<std::string> switches = {"rtv", "rtb", "minimize", "amdf", "f0egg", "revegg"};
  const struct {
    std::vector<std::string> arguments;
    const char* foreign;
  } cases[] = {
      {{}, ""},
      {{"wave", "f0", "int", "wf0", "oaf"}, ""},
      {{"100000", "wave", "/rtb", "4567", "/minimize", "-AMDF"}, ""},
      {{"/p", "take.kta", "out.pdf"}, "/p"},
      {{"wave", "take.kta"}, "take.kta"},
      {{"wave", "/home/u/take.kta"}, "/home/u/take.kta"},
      {{"speech"}, "speech"},
      {{"wave", ""}, "\"\""},
      {{"22050Hz"}, "22050Hz"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(ForeignRecorderArgument(c.arguments, switches), c.foreign);
  }
}

}  // namespace
