// Prosody, the melody, intensity and pause program.
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoEngine.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  torvi::res::InstallCommonDialogs();
  CKalimoMFCApp app("Prosody", CreateEngine);
  return app.RunProgram();
}
