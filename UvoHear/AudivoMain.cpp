// Audivo, the board playback server.
#include "CAudivoApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  CAudivoApp app;
  return app.RunProgram();
}
