// What a recorder holds while it runs or records, and for whom: the acquisition board (the board
// recorder, for its whole run) and the exchange files of the temporary folder (the work files
// "~uvorec<n>.raw" and the "record.*" files, from the start of a recording until the recorder
// ends or the recording is saved). The names of those files are fixed, since the analysis
// programs read them: so a second recorder must not write them while one does. A claim is an
// flock on "~<what>.lck" in the folder, which the kernel drops when the holder dies, beside a
// note "~<what>.own" naming the recorder and the program it works for, so that the program
// refused can say who holds it.
#pragma once

#include <memory>
#include <string>

namespace torvi::sys {
class LockFile;
}

class LibRecorderClaim {
 public:
  static constexpr const char* kExchangeFiles = "takefiles";
  static constexpr const char* kBoard = "uvoboard";
  // The environment variable by which an analysis program tells the recorder it starts who it is
  // (its title); a recorder started otherwise works for nobody it could name.
  static constexpr const char* kClientVariable = "TORVI_RECORDER_CLIENT";
  // And its process, so that the recorder can tell its client's messages from other programs'.
  static constexpr const char* kClientProcessVariable = "TORVI_RECORDER_CLIENT_PROCESS";

  enum class Use { Recording, Live, StandAlone };
  struct Holder {
    std::string recorder;  // "Tapiro", "Capturo"
    std::string client;    // the analysis program's title; empty when unknown
    Use use = Use::Recording;
  };

  ~LibRecorderClaim();
  LibRecorderClaim(const LibRecorderClaim&) = delete;
  LibRecorderClaim& operator=(const LibRecorderClaim&) = delete;

  // Takes the claim `what` of `folder` (ending with '/') for `me`. Null when another program
  // holds it (*other, when given, then names it as its note says). A folder where the lock file
  // cannot be made gives a claim that guards nothing: the files cannot be written there either.
  static std::unique_ptr<LibRecorderClaim> Take(const std::string& folder, const std::string& what, const Holder& me,
                                                Holder* other = nullptr);
  // Whether a program holds the claim, and who (as far as its note says).
  static bool IsHeld(const std::string& folder, const std::string& what, Holder* holder = nullptr);
  // "Timbrix is recording with Tapiro", "Bandolo uses Capturo for its live display", "Capturo
  // runs on its own"; "another program is recording" when the note names nobody.
  static std::string Describe(const Holder& holder);
  // The program that started this process as its recorder, from kClientVariable; empty when
  // none said so.
  static std::string ClientOfThisRecorder();
  // Whether a message posted by the process `sender` comes from the program this recorder works
  // for: the owner of its client window in a real-time mode (`clientWindow`, 0 otherwise), else
  // the process that started it (kClientProcessVariable). A recorder started otherwise, by hand
  // or by a test, knows no client: every sender is then taken.
  static bool IsFromClient(unsigned sender, unsigned clientWindow);
  // A note's text ("recorder=", "client=", "use=" lines) and its reading back; what a note does
  // not say stays empty.
  static std::string NoteText(const Holder& holder);
  static Holder ParseNote(const std::string& text);

 private:
  LibRecorderClaim(std::unique_ptr<torvi::sys::LockFile> lock, std::string note);
  std::unique_ptr<torvi::sys::LockFile> lock_;
  std::string note_;
};
