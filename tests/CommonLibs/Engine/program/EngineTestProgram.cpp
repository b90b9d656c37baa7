// A small analysis program on the framework, for looking at it by hand (not a deliverable):
//   EngineTestProgram --generate <folder>          writes a recording <folder>/take.*
//   EngineTestProgram [/p] <document>               opens (or prints) a document
//   ... --save-as <path>                           saves the opened document under that name
//                                                  (without it, Open and Save As show the dialog)
//   ... --shot <png>                               grabs the window after the first idle passes and ends
//   ... --page <W>x<H> [--scroll X,Y]              asks the view for a fixed page of that size, scrolled
//   ... --record                                  records at once (File > Record), as a user beside
//                                                  another program would, then runs on
//   ... --screen-shot <png> [--open-menu N] [--context X,Y] [--dialog open|save|preview|setup]
//                                                  grabs the whole screen with the menu bar's popup N,
//                                                  the right-button menu at (X, Y) of the view, or the
//                                                  file, print preview or page setup window open, and ends
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CFileDialog.h"
#include "CScrollView.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CommonStrings.h"
#include "EngineTestSupport.h"

namespace {

void GrabScreen(const std::string& png) {
  QApplication::processEvents();
  if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(QString::fromStdString(png));
}

}  // namespace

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
  std::vector<std::string> arguments;
  std::string saveAs, shot, screenShot, dialog, context;
  int openMenu = -1;
  bool record = false;
  int pageWidth = 0, pageHeight = 0;
  std::string scroll;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--save-as") == 0 && i + 1 < argc) {
      saveAs = argv[++i];
    } else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
      shot = argv[++i];
    } else if (std::strcmp(argv[i], "--screen-shot") == 0 && i + 1 < argc) {
      screenShot = argv[++i];
    } else if (std::strcmp(argv[i], "--open-menu") == 0 && i + 1 < argc) {
      openMenu = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--context") == 0 && i + 1 < argc) {
      context = argv[++i];
    } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
      const std::string size = argv[++i];
      pageWidth = std::atoi(size.c_str());
      pageHeight = std::atoi(size.c_str() + size.find('x') + 1);
    } else if (std::strcmp(argv[i], "--scroll") == 0 && i + 1 < argc) {
      scroll = argv[++i];
    } else if (std::strcmp(argv[i], "--record") == 0) {
      record = true;
    } else if (std::strcmp(argv[i], "--dialog") == 0 && i + 1 < argc) {
      dialog = argv[++i];
    } else {
      arguments.push_back(argv[i]);
    }
  }
  torvi::res::InstallCommonDialogs();
  if (!saveAs.empty()) {
    CKalimoMFCDoc::SetFileDialog([&](bool, LibPatientInfo*, LibFilePath* chosen, const char*) {
      chosen->SetPath(saveAs.c_str());
      return 1;
    });
  }
  CKalimoMFCApp app("EngineTest");
  app.SetArguments(arguments);
  if (!app.InitInstance()) return app.ExitInstance();
  CFrameWnd* frame = app.GetDocTemplate()->GetFrame();
  if (!saveAs.empty()) frame->OnCmdMsg(57604);
  // Once the loop runs, as the user's first command.
  if (record) QTimer::singleShot(0, [frame] { frame->OnCmdMsg(5001); });
  if (pageWidth > 0 && pageHeight > 0) {
    const auto hint = static_cast<std::int32_t>(0x80000000u | (static_cast<std::uint32_t>(pageHeight & 0x7FFF) << 16) |
                                                static_cast<std::uint32_t>(pageWidth & 0xFFFF));
    app.GetView()->OnUpdate(nullptr, static_cast<LPARAM>(hint), nullptr);
    if (!scroll.empty()) {
      QTimer::singleShot(200, [&] {
        app.GetView()->ScrollToPosition(
            CPoint(std::atoi(scroll.c_str()), std::atoi(scroll.c_str() + scroll.find(',') + 1)));
      });
    }
  }
  if (!shot.empty()) {
    QTimer::singleShot(500, [&] {
      app.RunIdlePasses();
      frame->SaveWindowImage(shot);
      QApplication::quit();
    });
  }
  if (!screenShot.empty()) {
    QTimer::singleShot(800, [&] {
      app.RunIdlePasses();
      if (dialog == "preview" || dialog == "setup") {
        CScrollView::SetPrintWindowHook([&](QDialog& window) {
          window.show();
          QEventLoop shown;
          QTimer::singleShot(800, [&] {
            GrabScreen(screenShot);
            shown.quit();
          });
          shown.exec();
          window.setResult(QDialog::Rejected);
        });
        frame->OnCmdMsg(dialog == "preview" ? 57609 : 57606);
        QApplication::quit();
        return;
      }
      if (!dialog.empty()) {
        // The dialog runs its own loop: the grab happens inside it, then it is cancelled.
        CFileDialog::SetModalHook([&](CFileDialog& shown) {
          // The opened document under selection: the panel previews its patient.
          if (shown.IsOpenMode() && !arguments.empty()) shown.SelectFile(arguments.back().c_str());
          QTimer::singleShot(500, [&] {
            GrabScreen(screenShot);
            shown.PressCancel();
          });
        });
        frame->OnCmdMsg(dialog == "save" ? 57604 : 57601);
        QApplication::quit();
        return;
      }
      if (openMenu >= 0) {
        const QList<QAction*> menus = frame->Widget()->findChild<QMenuBar*>()->actions();
        if (openMenu < menus.size()) {
          frame->Widget()->findChild<QMenuBar*>()->setActiveAction(menus[openMenu]);
        }
      }
      if (!context.empty()) {
        const int x = std::atoi(context.c_str());
        const int y = std::atoi(context.c_str() + context.find(',') + 1);
        QWidget* view = app.GetView()->Widget();
        QTimer::singleShot(500, [&] {
          GrabScreen(screenShot);
          if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
          QApplication::quit();
        });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        return;
      }
      QTimer::singleShot(500, [&] {
        GrabScreen(screenShot);
        QApplication::quit();
      });
    });
  }
  return app.Run();
}
