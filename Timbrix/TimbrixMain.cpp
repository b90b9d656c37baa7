// Timbrix, the voice quality profile program.
#include <cstdio>
#include <string>
#include <vector>

#include "KalimoAppTimbrix.h"
#include "UiEventLoop.h"

// A false InitInstance ends the program without the event loop. A failed print then gives code 1
// whatever ExitInstance answered; otherwise its code is returned, after the PDF's name on stdout
// if there is one.
int main(int argc, char** argv) {
  UiEventLoop loop(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CKalimoAppTimbrix app;
  app.SetCommandLine(arguments);
  if (!app.InitInstance()) {
    const int code = app.ExitInstance();
    if (app.PrintFailed()) {
      std::fprintf(stderr, "Timbrix: the document could not be printed\n");
      return 1;
    }
    if (!app.GetPrintedPdf().empty()) std::printf("%s\n", app.GetPrintedPdf().c_str());
    return code;
  }
  return app.Run();
}
