// Matcher, the real-time vowel feedback program.
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoEngine.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  torvi::res::InstallCommonDialogs();
  CKalimoMFCApp app("Matcher", CreateEngine);
  return app.RunProgram();
}
