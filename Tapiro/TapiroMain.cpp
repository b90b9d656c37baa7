// Tapiro, the sound-card recorder.
#include "CTapiroApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  CTapiroApp app;
  // A failed start still ends through ExitInstance, which supplies the exit code.
  if (!app.InitInstance()) return app.ExitInstance();
  return app.Run();
}
