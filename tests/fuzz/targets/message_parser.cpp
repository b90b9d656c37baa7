// The message parser's handshake fed messages of any payload: records of a selector byte (the
// probe, the answer, the acquisition messages or any number) and the two parameters, either of
// which may be replaced by this process's own id.
#include "FuzzSupport.h"
#include "LibMessageParser.h"
#include "MessageBus.h"
#include "Process.h"
#include "RegisteredMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    torvi::fuzz::FuzzHome();
    torvi::sys::MessageBus::SetMainWindowCloser([] {});
    return true;
  }();
  (void)ready;
  static const UINT probe = torvi::sys::RegisterWindowMessage("TORVIMSG" + torvi::sys::ApplicationName());
  static const UINT answer = torvi::sys::RegisterWindowMessage("TORVIMSG" + torvi::sys::ApplicationName() + "INUSE");
  const UINT known[] = {probe, answer, torvi::sys::RegisterWindowMessage("UVOEOA"),
                        torvi::sys::RegisterWindowMessage("UVOABORTACQ")};
  LibMessageParser parser;
  torvi::fuzz::Bytes in(data, size);
  const DWORD self = torvi::sys::CurrentProcessId();
  while (!in.Empty()) {
    const std::uint8_t selector = in.U8();
    MSG msg;
    msg.message = selector < 4 * 16 ? known[selector % 4] : in.U32();
    msg.wParam = selector & 0x10 ? self : in.U32();
    msg.lParam = selector & 0x20 ? static_cast<LPARAM>(self) : static_cast<LPARAM>(static_cast<std::int32_t>(in.U32()));
    if (selector & 0x40) parser.ProbeInstance();
    parser.OnMessage(&msg);
  }
  torvi::sys::MessageBus::DispatchPending();
  return 0;
}
