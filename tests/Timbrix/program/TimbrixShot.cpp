// Looks at Timbrix as a user would (not a deliverable): starts the program on its command line,
// shows one of its pages, lets the idle passes draw it and saves the main window as a picture.
//   TimbrixShot <png> <page 1..3> [Timbrix arguments ...]
//   TimbrixShot <png> 0 [Timbrix arguments ...]     the Options sheet as the user opens it
//   TimbrixShot <png> -1 [Timbrix arguments ...]    the save prompt on screen (the whole screen),
//                                                   answered No
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CDocument.h"
#include "MessageBoxPresenter.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoEngine.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const std::string shot = argv[1];
  const int page = std::atoi(argv[2]);
  // A modal dialog (the F0 register of a speech-only recording) is answered with its defaults.
  CDialog::SetModalHook([](CDialog& dialog) { dialog.EndDialog(1); });
  torvi::res::InstallCommonDialogs();
  CKalimoMFCApp app("Timbrix", CreateEngine);
  app.SetArguments(std::vector<std::string>(argv + 3, argv + argc));
  if (!app.InitInstance()) return app.ExitInstance();
  QTimer::singleShot(1500, [&] {
    if (page == -1) {
      torvi::SetUserMessagePresenter(torvi::ui::MakeInterfaceThreadPresenter());
      CDocument* document = app.GetDocTemplate()->GetDocument();
      document->SetModifiedFlag(TRUE);
      QTimer* look = new QTimer(&qt);
      QObject::connect(look, &QTimer::timeout, [&, look] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        look->stop();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(shot));
        std::printf("box \"%s\": %s\n", box->windowTitle().toUtf8().constData(), box->text().toUtf8().constData());
        for (QAbstractButton* button : box->buttons()) {
          if (button->text().remove('&') == "No") button->click();
        }
      });
      look->start(300);
      app.OnFileNew();
      std::printf("after No: path \"%s\", modified %d\n", document->GetPathName().c_str(), document->IsModified());
      QApplication::quit();
      return;
    }
    if (KalimoEngine* engine = KalimoEngine::Get(); engine != nullptr && page == 0) {
      CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
        sheet.Widget()->grab().save(QString::fromStdString(shot));
        sheet.PressButton(IDCANCEL);
      });
      engine->OnOptions();
      QApplication::quit();
      return;
    }
    if (KalimoEngine* engine = KalimoEngine::Get()) {
      if (page == 2) engine->ShowPage2();
      if (page == 3) engine->ShowPage3();
    }
    app.RunIdlePasses();
    QTimer::singleShot(500, [&] {
      app.RunIdlePasses();
      app.GetDocTemplate()->GetFrame()->SaveWindowImage(shot);
      QApplication::quit();
    });
  });
  return app.Run();
}
