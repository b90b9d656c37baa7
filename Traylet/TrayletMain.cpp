// Traylet, the suite's icon in the notification area.
#include "CTrayletApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  traylet::CTrayletApp app;
  return app.RunProgram();
}
