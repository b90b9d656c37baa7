// Looks at the browser as a user would (not a deliverable): starts it on the installation of
// TORVI_HOME, selects a session, then its second patient (or its first), and saves the screen each time; then
// asks to delete the selected document and saves the question on screen (answered Cancel).
//   RoamixShot <folder> [session]     writes session.png, patient.png and delete.png
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>

#include "CMainFrame.h"
#include "CRoamixApp.h"
#include "CRoamixView.h"
#include "MessageBoxPresenter.h"
#include "UserMessage.h"

namespace {

void SaveScreen(const std::string& path) { QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = argv[1];
  const std::string wanted = argc > 2 ? argv[2] : "";
  roamix::CRoamixApp app;
  app.SetArguments({});
  if (!app.InitInstance()) return app.ExitInstance();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  app.m_pMainWnd->MoveWindow(CRect(0, 0, screen.width(), screen.height()));
  auto* frame = dynamic_cast<roamix::CMainFrame*>(app.m_pMainWnd);
  roamix::CKalimoTreeView* tree = frame->GetTreePane();
  HTREEITEM session = tree->GetRootItem();
  while (session != nullptr && !wanted.empty() && tree->GetItemText(session) != wanted)
    session = tree->GetNextSiblingItem(session);
  // Each selection first, its picture once the list has been drawn.
  QTimer::singleShot(600, [&] {
    if (session != nullptr) {
      tree->Expand(session);
      tree->SelectItem(session);
    }
  });
  QTimer::singleShot(1000, [&] { SaveScreen(folder + "/session.png"); });
  QTimer::singleShot(1200, [&] {
    if (session != nullptr && tree->GetChildItem(session) != nullptr)
      tree->SelectItem(tree->GetNextSiblingItem(tree->GetChildItem(session)) != nullptr
                           ? tree->GetNextSiblingItem(tree->GetChildItem(session))
                           : tree->GetChildItem(session));
  });
  QTimer::singleShot(1600, [&] { SaveScreen(folder + "/patient.png"); });
  QTimer::singleShot(1800, [&] {
    auto* view = dynamic_cast<roamix::CRoamixView*>(frame->GetActiveView());
    if (view != nullptr && view->GetItemCount() > 0) view->SelectItem(0);
    torvi::SetUserMessagePresenter(torvi::ui::ShowToolkitMessageBox);
    QTimer::singleShot(500, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      SaveScreen(folder + "/delete.png");
      if (box != nullptr)
        for (QAbstractButton* button : box->buttons())
          if (button->text().remove('&') == "Cancel") button->click();
    });
    frame->OnCmdMsg(roamix::CRoamixView::kCmdDelete);
    QApplication::quit();
  });
  return app.Run();
}
