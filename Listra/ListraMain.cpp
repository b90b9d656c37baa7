// Listra, the sound-card playback server.
#include "CListraApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  CListraApp app;
  return app.RunProgram();
}
