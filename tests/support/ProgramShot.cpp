// Looks at an analysis program as a user would (not a deliverable): starts the program on its
// command line, shows one of its pages, lets the idle passes draw it and saves the main window as
// a picture. Built once per program against the program's library (torvi_add_program_shot), as
// <Program>Shot, with TORVI_PROGRAM_NAME the program's name.
//   <Program>Shot <png> <page 1..3> [program arguments ...]
//   <Program>Shot <png> 0 [program arguments ...]    the Options sheet as the user opens it
//   <Program>Shot <png> -1 [program arguments ...]   the save prompt on screen (the whole screen),
//                                                    answered No
//   <Program>Shot <png> -2 <document>                every message box of the start-up open (the
//                                                    first as a picture), each answered OK; the
//                                                    window after it in <png>.window.png
//   <Program>Shot <png> -3 [program arguments ...]   the About box
//   <Program>Shot <png> -4 [program arguments ...]   the F0 register dialog
//   <Program>Shot <png> -5 [program arguments ...]   the Properties sheet of the selected graph
//   <Program>Shot <txt> -6 [program arguments ...]   the text of every row label and table cell
//                                                    of every page, each page shown and its idle
//                                                    passes run, one a line
//                                                    (UTF-8), into <txt>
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
#include "Cp1252.h"
#include "GraphArray.h"
#include "MessageBoxPresenter.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "DisplayManager.h"
#include "KalimoDlgRegisterSelect.h"
#include "KalimoEngine.h"

#ifndef TORVI_PROGRAM_NAME
#error "TORVI_PROGRAM_NAME names the program the shot is built for"
#endif

namespace {

// Grabs the first message box and answers every box with its first button,
// printing each one's caption and text.
void AnswerMessageBoxes(QApplication& qt, const std::string& shot, int* seen) {
  torvi::SetUserMessagePresenter(torvi::ui::MakeInterfaceThreadPresenter());
  QTimer* look = new QTimer(&qt);
  QObject::connect(look, &QTimer::timeout, [shot, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (++*seen == 1) box->grab().save(QString::fromStdString(shot));
    std::printf("box \"%s\": %s\n", box->windowTitle().toUtf8().constData(), box->text().toUtf8().constData());
    std::fflush(stdout);
    if (!box->buttons().isEmpty()) box->buttons().first()->click();
  });
  look->start(300);
}

// Every row label and every cell of every table the pages hold, as the window shows them.
bool WriteTableCells(const std::string& path) {
  KalimoEngine* engine = KalimoEngine::Get();
  DisplayManager* dm = engine != nullptr ? engine->GetDisplayManager() : nullptr;
  FILE* out = std::fopen(path.c_str(), "w");
  if (dm == nullptr || out == nullptr) {
    if (out != nullptr) std::fclose(out);
    return false;
  }
  for (int page = 0; page < dm->GetPageCount(); ++page)
    for (int row = 0; row < dm->GetRowCount(page); ++row)
      for (int column = 0; column < dm->GetColumnCount(page, row); ++column) {
        if (const char* label = dm->GetLabel(page, row, column); label != nullptr && *label != '\0')
          std::fprintf(out, "%d\tlabel %d %d\t%s\n", page + 1, row, column, torvi::Cp1252ToUtf8(label).c_str());
        auto* table = dynamic_cast<GraphArray*>(dm->GetGraph(page, row, column));
        if (table == nullptr) continue;
        for (int r = 0; r < table->GetRows(); ++r)
          for (int c = 0; c < table->GetColumns(); ++c)
            std::fprintf(out, "%d\t%d %d\t%s\n", page + 1, r, c, torvi::Cp1252ToUtf8(table->GetCell(r, c)).c_str());
      }
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const std::string shot = argv[1];
  const int page = std::atoi(argv[2]);
  // A modal dialog (the F0 register of a speech-only recording) is answered with its defaults.
  CDialog::SetModalHook([](CDialog& dialog) { dialog.EndDialog(1); });
  // So is a modal sheet (the F0 range of a speech-only recording), with OK.
  CPropertySheet::SetModalHook([](CPropertySheet& sheet) { sheet.PressButton(IDOK); });
  torvi::res::InstallCommonDialogs();
  CKalimoMFCApp app(TORVI_PROGRAM_NAME, CreateEngine);
  app.SetArguments(std::vector<std::string>(argv + 3, argv + argc));
  int boxes = 0;
  if (page == -2) AnswerMessageBoxes(qt, shot, &boxes);
  const BOOL started = app.InitInstance();
  if (page == -2) std::printf("message boxes: %d\n", boxes);
  if (!started) return app.ExitInstance();
  if (page == -2) {
    QTimer::singleShot(800, [&] {
      app.GetDocTemplate()->GetFrame()->SaveWindowImage(shot + ".window.png");
      QApplication::quit();
    });
    return app.Run();
  }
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
    if (page == -3 || page == -4) {
      // The dialog as shown, then closed with OK.
      CDialog::SetModalHook([&](CDialog& dialog) {
        dialog.Widget()->grab().save(QString::fromStdString(shot));
        dialog.EndDialog(1);
      });
      if (page == -3) {
        app.OnAppAbout();
      } else {
        int chosen = 2;
        CKalimoDlgRegisterSelect(&chosen).DoModal();
      }
      QApplication::quit();
      return;
    }
    if (KalimoEngine* engine = KalimoEngine::Get(); engine != nullptr && (page == 0 || page == -5)) {
      CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
        sheet.Widget()->grab().save(QString::fromStdString(shot));
        sheet.PressButton(IDCANCEL);
      });
      if (page == 0) {
        engine->OnOptions();
      } else {
        app.RunIdlePasses();
        // The first graph's label selected, as a click on it does.
        if (DisplayManager* dm = engine->GetDisplayManager()) dm->SelectLabel(0, 0, 0, TRUE);
        engine->OnProperties();
      }
      QApplication::quit();
      return;
    }
    if (page == -6) {
      // Each page shown in turn, as a user pages through them, its idle work done.
      static int shown = 0;
      auto* next = new QTimer(&qt);
      QObject::connect(next, &QTimer::timeout, [&, next] {
        app.RunIdlePasses();
        KalimoEngine* engine = KalimoEngine::Get();
        DisplayManager* dm = engine != nullptr ? engine->GetDisplayManager() : nullptr;
        const int pages = dm != nullptr ? dm->GetPageCount() : 0;
        if (++shown < pages && shown < 3) {
          if (shown == 1) engine->ShowPage2();
          if (shown == 2) engine->ShowPage3();
          app.RunIdlePasses();
          return;
        }
        next->stop();
        if (engine != nullptr) engine->ShowPage1();
        app.RunIdlePasses();
        QApplication::exit(WriteTableCells(shot) ? 0 : 1);
      });
      next->start(700);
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
      std::printf("title: %s\n", app.GetDocTemplate()->GetFrame()->GetWindowText().c_str());
      QApplication::quit();
    });
  });
  return app.Run();
}
