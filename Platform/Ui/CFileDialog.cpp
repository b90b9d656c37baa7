/*
 * Runs a Qt file dialog modally behind an interface of overridable notices. DoModal builds the
 * window on its stack, adds the optional panel, calls OnInitDone, and then turns Qt's signals and
 * the accept step into calls on the owner until the window closes. Impl holds the state shared by
 * these steps: its window pointer is set only while DoModal runs, and the methods that need the
 * window do nothing or fall back to stored values outside it.
 */
#include "CFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>
#include <vector>

#include "CWnd.h"
#include "DialogControls.h"

using torvi::ui::FromCp1252;
using torvi::ui::ToCp1252;

namespace {

// A function-local static, so one hook serves all file dialogs and is constructed at first use.
CFileDialog::ModalHook& FileDialogHookSlot() {
  static CFileDialog::ModalHook hook;
  return hook;
}

// The panel: a dialog inside the file dialog whose notices go to the file dialog.
class FilePanel : public CDialog {
 public:
  FilePanel(UINT templateId, CFileDialog* owner) : CDialog(templateId), owner_(owner) {}
  BOOL OnCommand(UINT id, UINT code) override { return owner_->OnPanelCommand(id, code); }
  BOOL OnInitDialog() override { return TRUE; }

 private:
  CFileDialog* owner_;
};

// Puts the owner's OnFileNameOK in front of Qt's own acceptance. A TRUE answer returns early and
// the window stays open; otherwise the base accept goes on to its checks, such as the overwrite
// question. The override is public so that PressOk can call it.
class FileWindow : public QFileDialog {
 public:
  FileWindow(CFileDialog* owner, QWidget* parent) : QFileDialog(parent), owner_(owner) {}
  void accept() override {
    if (owner_->OnFileNameOK()) return;
    QFileDialog::accept();
  }

 private:
  CFileDialog* owner_;
};

}  // namespace

namespace torvi::ui {
// Splits at each bar and pairs the pieces: "Text (*.a)|*.a||" gives "Text (*.a)", "*.a" and an
// empty piece, hence one filter. Null text gives no filters.
std::vector<FileFilter> ParseFileFilter(const char* filter) {
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* p = filter != nullptr ? filter : ""; *p != '\0'; ++p) {
    if (*p == '|') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  // Keeps the last pattern when the text does not end with a bar.
  if (!piece.empty()) pieces.push_back(piece);
  std::vector<FileFilter> filters;
  // A last piece without a partner is dropped, and a pair with an empty description is skipped.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2)
    if (!pieces[i].empty()) filters.push_back({pieces[i], pieces[i + 1]});
  return filters;
}
}  // namespace torvi::ui

struct CFileDialog::Impl {
  BOOL open = TRUE;
  CWnd* parent = nullptr;
  std::vector<torvi::ui::FileFilter> filters;
  std::string folder;
  int filterIndex = 0;
  UINT panelTemplate = 0;
  // Points at DoModal's local window, so it must be null again before that function returns.
  FileWindow* window = nullptr;
  std::unique_ptr<FilePanel> panel;
  std::string path;
  int chosenFilter = 1;

  QStringList NameFilters() const {
    QStringList list;
    for (const auto& f : filters) {
      // Qt reads the patterns between the last parentheses; ';' separates them in the suite's form.
      QString patterns = FromCp1252(f.patterns);
      patterns.replace(';', ' ');
      const QString description = FromCp1252(f.description);
      // A description that already names its patterns ("Files (*.kta)") is shown as it is.
      if (description.trimmed().endsWith(QStringLiteral("(") + patterns + QStringLiteral(")"))) {
        list << description;
      } else {
        // For example, "Text" with "*.a;*.b" becomes "Text (*.a *.b)".
        list << description + QStringLiteral(" (") + patterns + QStringLiteral(")");
      }
    }
    return list;
  }
  // Finds the box by the object name Qt gives it in its own, non-native dialog.
  QLineEdit* FileNameBox() const { return window != nullptr ? window->findChild<QLineEdit*>("fileNameEdit") : nullptr; }
};

CFileDialog::CFileDialog(BOOL open, const char* filter, CWnd* parent) : impl_(std::make_unique<Impl>()) {
  impl_->open = open;
  impl_->parent = parent;
  impl_->filters = torvi::ui::ParseFileFilter(filter);
}

CFileDialog::~CFileDialog() = default;

CFileDialog::ModalHook CFileDialog::SetModalHook(ModalHook hook) {
  // The old hook is moved out before the slot is overwritten, so a caller can put it back later.
  ModalHook previous = std::move(FileDialogHookSlot());
  FileDialogHookSlot() = std::move(hook);
  return previous;
}

void CFileDialog::SetInitialFolder(const char* folder) { impl_->folder = folder != nullptr ? folder : ""; }
void CFileDialog::SetFilterIndex(int index) { impl_->filterIndex = index; }
void CFileDialog::SetPanelTemplate(UINT templateId) { impl_->panelTemplate = templateId; }
BOOL CFileDialog::IsOpenMode() const { return impl_->open; }

int CFileDialog::DoModal() {
  FileWindow window(this, impl_->parent != nullptr ? impl_->parent->Widget() : nullptr);
  impl_->window = &window;
  // The panel's place in the grid, the file-name box and the accept override all depend on Qt's
  // own widgets, which a native dialog would not have.
  window.setOption(QFileDialog::DontUseNativeDialog, true);
  window.setOption(QFileDialog::ReadOnly, false);
  window.setAcceptMode(impl_->open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  window.setFileMode(impl_->open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // AllDirs lists folders whatever the name filter, so the user can still browse through them.
  window.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);  // no QDir::CaseSensitive
  const QStringList names = impl_->NameFilters();
  if (!names.isEmpty()) {
    window.setNameFilters(names);
    // The index is 1-based: 2 selects names[1]. Values outside the list leave Qt's default
    // selection.
    if (impl_->filterIndex > 0 && impl_->filterIndex <= names.size())
      window.selectNameFilter(names[impl_->filterIndex - 1]);
  }
  if (!impl_->folder.empty()) window.setDirectory(FromCp1252(impl_->folder));
  if (impl_->panelTemplate != 0) {
    // Made before OnInitDone, so that override can already reach the controls through GetPanel.
    impl_->panel = std::make_unique<FilePanel>(impl_->panelTemplate, this);
    if (impl_->panel->CreateInside(&window)) {
      // The panel places its controls itself: the dialog's layout must keep its whole size.
      impl_->panel->Widget()->setMinimumSize(impl_->panel->Widget()->size());
      // The panel's height is added to at least 640 by 420: a hint of 600 by 400 with a panel 100
      // high gives 640 by 520.
      window.resize(window.sizeHint().expandedTo(QSize(640, 420)) + QSize(0, impl_->panel->Widget()->height()));
      if (auto* grid = qobject_cast<QGridLayout*>(window.layout()))
        grid->addWidget(impl_->panel->Widget(), grid->rowCount(), 0, 1, grid->columnCount());
    } else {
      // When the panel cannot be created, the dialog still runs and GetPanel answers null.
      impl_->panel.reset();
    }
  }
  QObject::connect(&window, &QFileDialog::currentChanged, &window, [this](const QString& path) {
    impl_->path = ToCp1252(path);
    OnFileNameChange();
  });
  QObject::connect(&window, &QFileDialog::directoryEntered, &window, [this](const QString&) { OnFolderChange(); });
  OnInitDone();
  if (FileDialogHookSlot()) {
    // The zero timer fires once exec has started its event loop, so the hook meets a running
    // dialog. The slot is tested again because the hook may have been replaced by then.
    QTimer::singleShot(0, &window, [this] {
      if (FileDialogHookSlot()) FileDialogHookSlot()(*this);
    });
  }
  const int code = window.exec();
  int result = IDCANCEL;
  if (code == QDialog::Accepted && !window.selectedFiles().isEmpty()) {
    impl_->path = ToCp1252(window.selectedFiles().first());
    // A filter that is not found gives -1, which becomes 0 and is raised to 1; the second filter
    // gives 1 + 1 = 2.
    impl_->chosenFilter = std::max(1, static_cast<int>(names.indexOf(window.selectedNameFilter())) + 1);
    // Called while the window and panel still exist, so the override can read the panel's
    // controls.
    OnAccepted();
    result = IDOK;
  }
  // The panel goes first because its widget is a child of the local window, which deletes its
  // children when it is destroyed.
  if (impl_->panel) impl_->panel->DestroyWindow();
  impl_->panel.reset();
  impl_->window = nullptr;
  return result;
}

std::string CFileDialog::GetPathName() const { return impl_->path; }

int CFileDialog::GetFilterIndex() const {
  // While the dialog runs the live selection counts; afterwards the value stored on acceptance
  // does.
  if (impl_->window != nullptr) {
    const int at = static_cast<int>(impl_->NameFilters().indexOf(impl_->window->selectedNameFilter()));
    return at >= 0 ? at + 1 : 1;
  }
  return impl_->chosenFilter;
}

CDialog* CFileDialog::GetPanel() const { return impl_->panel.get(); }

void CFileDialog::SetFileNameText(const char* text) {
  if (QLineEdit* box = impl_->FileNameBox()) box->setText(FromCp1252(text != nullptr ? text : ""));
}

std::string CFileDialog::GetFileNameText() const {
  QLineEdit* box = impl_->FileNameBox();
  return box != nullptr ? ToCp1252(box->text()) : std::string();
}

void CFileDialog::ShowFolder(const char* folder) {
  if (impl_->window == nullptr || folder == nullptr) return;
  impl_->window->setDirectory(FromCp1252(folder));
  OnFolderChange();
}

void CFileDialog::SelectFile(const char* path) {
  if (impl_->window == nullptr || path == nullptr) return;
  impl_->window->selectFile(FromCp1252(path));
  // Stored before the notice, so GetPathName already gives the new path inside OnFileNameChange.
  impl_->path = path;
  OnFileNameChange();
}

void CFileDialog::PressOk() {
  // Passes through FileWindow::accept, so OnFileNameOK can refuse it as it can a user's click.
  if (impl_->window != nullptr) impl_->window->accept();
}

void CFileDialog::PressCancel() {
  if (impl_->window != nullptr) impl_->window->reject();
}
