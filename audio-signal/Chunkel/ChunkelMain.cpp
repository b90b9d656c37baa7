// Chunkel, the RIFF signal-file editor.
#include "CChunkelApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  chunkel::CChunkelApp app;
  return app.RunProgram();
}
