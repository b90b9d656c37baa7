/*
 * Fills the program list at the first update and starts the entry the user picks. The table, its
 * count and both image lists belong to the main frame; the view only holds pointers to them, which
 * BuildProgramList sets before it does anything else. Table row, list item and image share one
 * index, so the number of the selected item goes straight to StartEntry as a row of the table.
 * Adding, dropping or reordering rows in one place alone would start the wrong program.
 */
#include "CCentrovaView.h"

#include "CMainFrame.h"
#include "CentrovaText.h"
#include "LastError.h"
#include "LibFilePath.h"
#include "LibProgramResources.h"
#include "LibRegistry.h"
#include "PrivateProfile.h"
#include "Process.h"
#include "SplashKalimo.h"
#include "Trace.h"

namespace centrova {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSmallListWidth = 12;
constexpr int kSmallListHeight = 16;
constexpr UINT kEditorIcon = 17024;
constexpr UINT kEditorName = 17300;

using torvi::ui::IconPicture;

// The program's icon 128, best fit to 32 x 32; a blank one when it carries none.
IconPicture LargeIconOf(const LibProgramResources& resources) {
  IconPicture icon = IconPicture::FromResource(resources.GetIconData(), CCentrovaView::kIconSize,
                                               CCentrovaView::kIconSize);
  return icon.IsNull() ? IconPicture::Blank(CCentrovaView::kIconSize) : icon;
}

}  // namespace

CCentrovaView::CCentrovaView() = default;

CCentrovaView::~CCentrovaView() = default;

// The splash object stays with the view after its window has closed, so the window is tested as
// well as the pointer.
CSplashKalimo* CCentrovaView::GetSplash() const {
  return splash_ && splash_->HasWindow() ? splash_.get() : nullptr;
}

void CCentrovaView::OnInitialUpdate() {
  // A repeated initial update must not insert the items a second time; the base class still gets
  // every update.
  if (!built_) {
    built_ = true;
    ShowSplash();
    BuildProgramList();
  }
  CListView::OnInitialUpdate();
}

void CCentrovaView::ShowSplash() {
  splash_ = std::make_unique<CSplashKalimo>();
  // A splash that cannot be created is simply not shown; the list is built all the same.
  if (splash_->Create(nullptr)) splash_->ShowWindow(SW_SHOW);
}

void CCentrovaView::BuildProgramList() {
  auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
  // Under any other frame the pointers stay null and the list stays empty; StartEntry then answers
  // ERROR_INVALID_PARAMETER.
  if (frame == nullptr) return;
  programs_ = frame->Programs().data();
  count_ = &frame->ProgramCount();
  largeImages_ = &frame->LargeImages();
  smallImages_ = &frame->SmallImages();
  constexpr int capacity = static_cast<int>(CMainFrame::kProgramCapacity);

  LibRegistry* registry = LibRegistry::GetInstance();
  const int registered = registry->GetApplicationCount();
  LibFilePath applications;
  registry->GetApplicationsPath(&applications);
  const std::string applicationsFolder = applications.GetFolder();
  LibFilePath temporary;
  registry->GetTemporaryPath(&temporary);
  editorInstalled_ = registry->GetMachineInt("KermadelInstalled", 0) != 0;

  largeImages_->Create(kIconSize, kIconSize, kWhite);
  smallImages_->Create(kSmallListWidth, kSmallListHeight, kWhite);

  // Counts the rows filled so far and is thus the next free row. The editor, when installed, takes
  // row 0 and moves every other program down by one.
  int next = 0;
  if (editorInstalled_) {
    // The recorders of the first generation read where the results go from here.
    torvi::sys::WritePrivateProfileString("Use", "ResultDisk", temporary.GetDrive(), "wuvo.ini");
    torvi::sys::WritePrivateProfileString("Use", "ResultPath", temporary.GetDir(), "wuvo.ini");
    ProgramEntry& editor = programs_[next++];
    editor = ProgramEntry();
    editor.executablePath = kEditorProgram;
    editor.displayName = LoadText(kEditorName);
    editor.largeIcon = IconPicture::FromOwnResource(kEditorIcon, kIconSize);
  }

  // Nothing registered yet (a fresh home): the analysis programs of the programs' folder, as the
  // programs find their peers there; their names are not written back, since none is registered.
  std::vector<std::string> found;
  if (registered == 0) {
    for (const std::string& program : torvi::sys::AnalysisPrograms()) {
      if (!torvi::sys::ResolveProgram(applicationsFolder + program).empty()) found.push_back(program + ".EXE");
    }
  }
  // One source serves the whole loop: with any program registered, j is a registry index; with
  // none, j is an index into `found`.
  const int listed = registered > 0 ? registered : static_cast<int>(found.size());
  // An unreadable program uses up its j but no row, so the table has no gaps. With the editor
  // installed and three programs registered, the second of them unreadable, `next` runs 1, 2, 2,
  // 3: rows 1 and 2 hold registry indexes 0 and 2. Rows stop at the capacity of 30, the editor's
  // included.
  for (int j = 0; j < listed && next < capacity; ++j) {
    const std::string exe = registered > 0 ? std::string(registry->GetApplicationExe(j)) : found[static_cast<std::size_t>(j)];
    LibProgramResources resources;
    const DWORD error = resources.Read(applicationsFolder + exe);
    if (error != 0) {
      torvi::TraceFormat("registered app not found, erreur = %d\n", static_cast<int>(error));
      continue;
    }
    ProgramEntry& entry = programs_[next++];
    entry = ProgramEntry();
    entry.executablePath = resources.GetExecutablePath();
    entry.largeIcon = LargeIconOf(resources);
    entry.smallIcon = entry.largeIcon.Scaled(kSmallIconSize);
    entry.documentExtension = resources.GetDocumentExtension();
    // The name the executable carries wins, and is written back to the registry under j, the
    // registry's own index, not under the table row.
    if (resources.HasTemplateString()) {
      entry.displayName = resources.GetDisplayName();
      if (registered > 0) registry->SetApplicationName(j, entry.displayName.c_str());
    } else if (registered == 0) {
      entry.displayName = torvi::sys::ExecutableName(exe);
    } else {
      // Nothing to show from the file: the name the installer registered stays.
      entry.displayName = registry->GetApplicationName(j);
    }
  }
  *count_ = next;

  // No entry records an image number: image i is row i's, because each row adds exactly one image
  // to each list, in table order. InsertItem below relies on it by passing i both as item and as
  // image.
  for (int i = 0; i < next; ++i) {
    const ProgramEntry& entry = programs_[i];
    largeImages_->Add(entry.largeIcon.IsNull() ? IconPicture::Blank(kIconSize) : entry.largeIcon);
    // The editor has no small icon; a blank keeps the small images in step with the entries.
    smallImages_->Add(entry.smallIcon.IsNull() ? IconPicture::Blank(kSmallIconSize) : entry.smallIcon);
  }
  SetImageList(largeImages_, LVSIL_NORMAL);
  SetImageList(smallImages_, LVSIL_SMALL);
  for (int i = 0; i < next; ++i) InsertItem(i, programs_[i].displayName.c_str(), i);
}

// A deselection counts only for the recorded item. Going from item 2 to item 4, the result is 4 in
// either order of the two notices: with 4 selected first, the later deselection of 2 is ignored.
void CCentrovaView::OnItemChanged(int item, UINT newState, UINT oldState) {
  if (newState & LVIS_SELECTED) {
    selected_ = item;
  } else if ((oldState & LVIS_SELECTED) && item == selected_) {
    selected_ = -1;
  }
}

void CCentrovaView::OnDblClk() { StartSelected(); }

void CCentrovaView::OnReturn() { StartSelected(); }

void CCentrovaView::StartSelected() {
  if (selected_ >= 0) StartEntry(selected_);
}

int CCentrovaView::StartEntry(int entry) {
  // The selection comes from the list control, so the row is checked against the filled count, not
  // the table's capacity.
  if (programs_ == nullptr || count_ == nullptr || entry < 0 || entry >= *count_) return torvi::ERROR_INVALID_PARAMETER;
  const LibFilePath path(programs_[entry].executablePath.c_str());
  const std::string program = path.GetFullPath();
  // The editor is named without a folder: it runs in the applications folder, where it is
  // looked up.
  std::string folder = path.GetFolder();
  if (folder.empty()) folder = torvi::sys::ApplicationsFolder();
  const int error = torvi::sys::StartProgram(program, "", folder);
  if (error != 0) {
    // StartProgram reports an errno value. The caller gets it converted to a system error code,
    // while ReportCannotStart takes the errno value itself to find the reason.
    const int code = static_cast<int>(torvi::ErrorFromErrno(error));
    torvi::TraceFormat("can't create process, error %d\n", code);
    ReportCannotStart(programs_[entry].displayName, program, error);
    return code;
  }
  return 0;
}

}  // namespace centrova
