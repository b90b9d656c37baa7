// A small analysis program on the framework, for looking at it by hand (not a deliverable):
//   EngineTestProgram --generate <folder>          writes a recording <folder>/take.*
//   EngineTestProgram [/p] <document>               opens (or prints) a document
//   ... --save-as <path>                           saves the opened document under that name
//   ... --shot <png>                               grabs the window after the first idle passes and ends
#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "EngineTestSupport.h"
#include "ResourceStrings.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
    const std::string stem = std::string(argv[2]) + "/take";
    const char* patient = "[LEROY][Anna][2][52][sustained a][][]";
    return torvi::test::WriteSignalFile(FourCC("wave"), stem + ".wa1", patient) &&
                   torvi::test::WriteSignalFile(FourCC("f0  "), stem + ".f0", patient) &&
                   torvi::test::WriteSignalFile(FourCC("int "), stem + ".int", patient)
               ? 0
               : 1;
  }
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  torvi::ui::SetStringTableLoader([](UINT id, std::string& out) {
    if (id != 128) return false;
    out = "EngineTest\n\nEngineTest\nEngine test files  (*.kta)\n.kta\nEngineTest.Document\nEngineTest Document";
    return true;
  });
  std::vector<std::string> arguments;
  std::string saveAs, shot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--save-as") == 0 && i + 1 < argc) {
      saveAs = argv[++i];
    } else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
      shot = argv[++i];
    } else {
      arguments.push_back(argv[i]);
    }
  }
  CKalimoMFCDoc::SetFileDialog([&](bool, LibPatientInfo*, LibFilePath* chosen, const char*) {
    if (saveAs.empty()) return 2;
    chosen->SetPath(saveAs.c_str());
    return 1;
  });
  CKalimoMFCApp app("EngineTest");
  app.SetArguments(arguments);
  if (!app.InitInstance()) return app.ExitInstance();
  if (!saveAs.empty()) app.GetDocTemplate()->GetFrame()->OnCmdMsg(57604);
  if (!shot.empty()) {
    QTimer::singleShot(500, [&] {
      app.RunIdlePasses();
      app.GetDocTemplate()->GetFrame()->SaveWindowImage(shot);
      QApplication::quit();
    });
  }
  return app.Run();
}
