// The note beside a recorder's claim, as another program reads it to name who holds the board or
// the exchange files: any text, read back and described.
#include <string>

#include "FuzzSupport.h"
#include "LibRecorderClaim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LibRecorderClaim::Holder holder = LibRecorderClaim::ParseNote(text);
  LibRecorderClaim::Describe(holder);
  LibRecorderClaim::ParseNote(LibRecorderClaim::NoteText(holder));
  return 0;
}
