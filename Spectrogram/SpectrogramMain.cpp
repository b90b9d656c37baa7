// Spectrogram, the sonagram, zone spectrum and harmonic-to-noise program.
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoEngine.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  torvi::res::InstallCommonDialogs();
  CKalimoMFCApp app("Spectrogram", CreateEngine);
  return app.RunProgram();
}
