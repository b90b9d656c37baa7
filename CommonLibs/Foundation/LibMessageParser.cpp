#include "LibMessageParser.h"

#include <algorithm>
#include <string>

#include "DebugAssert.h"
#include "Joystick.h"
#include "MessageBus.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "Trace.h"

namespace {

LibMessageParser* g_instance = nullptr;
UINT g_endOfAcquisition = 0;
UINT g_abortAcquisition = 0;
UINT g_probe = 0;
UINT g_answer = 0;

// The names were built in an 80-character buffer: "TORVIMSG" + name + "INUSE" and its end
// leave 66 characters for the name. A longer name is cut there rather than overrunning.
constexpr std::size_t kMaxApplicationName = 66;

void RegisterAcquisitionMessages() {
  if (g_endOfAcquisition == 0) g_endOfAcquisition = torvi::sys::RegisterWindowMessage("UVOEOA");
  if (g_abortAcquisition == 0) g_abortAcquisition = torvi::sys::RegisterWindowMessage("UVOABORTACQ");
}

void Broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != 0) torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, message, wParam, lParam);
}

}  // namespace

LibMessageParser::LibMessageParser(int /*unused*/) {
  ASSERT(g_instance == nullptr);
  g_instance = this;
  RegisterAcquisitionMessages();
  const std::string probe = "TORVIMSG" + torvi::sys::ApplicationName().substr(0, kMaxApplicationName);
  g_probe = torvi::sys::RegisterWindowMessage(probe);
  g_answer = torvi::sys::RegisterWindowMessage(probe + "INUSE");
}

LibMessageParser::~LibMessageParser() {
  // The joystick goes free for the next program as this one ends.
  torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  if (g_instance == this) g_instance = nullptr;
}

LibMessageParser* LibMessageParser::GetInstance() {
  if (g_instance == nullptr) {
    torvi::TraceText("Warning, LibMessageParser is not initialized...\n");
    new LibMessageParser(0);  // becomes the instance
  }
  return g_instance;
}

void LibMessageParser::BroadcastEndOfAcquisition() {
  ASSERT(g_instance != nullptr);
  RegisterAcquisitionMessages();
  Broadcast(g_endOfAcquisition, 0, 0);
}

void LibMessageParser::BroadcastAbortAcquisition() {
  ASSERT(g_instance != nullptr);
  RegisterAcquisitionMessages();
  Broadcast(g_abortAcquisition, 0, 0);
}

void LibMessageParser::ProbeInstance() {
  pending_ = TRUE;
  probeInFlight_ = true;
  Broadcast(g_probe, torvi::sys::CurrentProcessId(), 0);
}

int LibMessageParser::OnMessage(const MSG* msg) {
  if (msg == nullptr || msg->message == 0) return 0;
  const DWORD self = torvi::sys::CurrentProcessId();
  if (msg->message == g_probe) {
    const auto prober = static_cast<DWORD>(msg->wParam);
    if (prober == self) {
      // The process's own probe is back.
      if (probeInFlight_) {
        probeInFlight_ = false;
        pending_ = FALSE;
      }
      return 0;
    }
    // A probe that arrives before our own was sent earlier: its sender answers ours.
    if (probeInFlight_ || closing_) return 1;
    // Another copy is starting: tell it this one runs.
    pending_ = TRUE;
    if (std::find(answered_.begin(), answered_.end(), prober) == answered_.end()) answered_.push_back(prober);
    Broadcast(g_answer, self, static_cast<LPARAM>(prober));
    return 1;
  }
  if (msg->message == g_answer) {
    const auto answerer = static_cast<DWORD>(msg->wParam);
    const auto prober = static_cast<DWORD>(msg->lParam);
    if (answerer == self) {
      // The process's own answer is back.
      pending_ = FALSE;
      return 1;
    }
    if (prober != self || closing_) return 1;
    // Two copies that started together answered each other: the lower process id stays.
    const bool crossed = std::find(answered_.begin(), answered_.end(), answerer) != answered_.end();
    if (crossed && self < answerer) return 1;
    // A running copy answered this process's probe: this copy ends.
    closing_ = true;
    torvi::sys::MessageBus::CloseMainWindow();
    return 1;
  }
  return 0;
}

void LibMessageParser::Hook1(DWORD /*value*/) {}
void LibMessageParser::Hook2(DWORD /*value*/) {}
void LibMessageParser::Hook3(DWORD /*value*/) {}
