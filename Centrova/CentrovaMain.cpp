// Centrova, the patient and session manager: the suite's starting point.
#include "CCentrovaApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  centrova::CCentrovaApp app;
  return app.RunProgram();
}
