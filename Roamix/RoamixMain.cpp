// Roamix, the session browser: the result files of every recording session by patient.
#include "CRoamixApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  roamix::CRoamixApp app;
  return app.RunProgram();
}
