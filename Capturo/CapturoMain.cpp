// Capturo, the board recorder.
#include "CCapturoApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  CCapturoApp app;
  // A failed start skips the event loop, and ExitInstance supplies the exit code.
  if (!app.InitInstance()) return app.ExitInstance();
  return app.Run();
}
