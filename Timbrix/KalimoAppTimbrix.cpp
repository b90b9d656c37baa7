#include "KalimoAppTimbrix.h"

#include <cstdio>
#include <memory>

#include "CView.h"
#include "CSingleDocTemplate.h"
#include "CommonStrings.h"
#include "CommandLine.h"
#include "KalimoEngineTimbrix.h"
#include "Process.h"
#include "ResourceStrings.h"
#include "ResourceTable.h"

namespace {

// The PDF beside the document: its extension replaced by ".pdf".
std::string PdfBeside(const std::string& document) {
  std::string pdf = document;
  const std::size_t dot = pdf.find_last_of('.');
  const std::size_t slash = pdf.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) pdf.erase(dot);
  return pdf + ".pdf";
}

}  // namespace

CKalimoAppTimbrix::CKalimoAppTimbrix() : CKalimoMFCApp("Timbrix") {}

void CKalimoAppTimbrix::SetCommandLine(std::vector<std::string> arguments) {
  bool print = false;
  int paths = 0;
  std::vector<std::string> kept;
  torvi::sys::ParseCommandLine(arguments, {"p", "pt"}, [&](const std::string& text, bool isSwitch, bool) {
    if (isSwitch) {
      print = print || text == "p" || text == "pt";
      kept.push_back("/" + text);
    } else if (paths++ == 0) {
      kept.push_back(text);
    } else if (paths == 2) {
      pdfPath_ = text;
    }
  });
  if (!print) pdfPath_.clear();
  SetArguments(std::move(kept));
}

BOOL CKalimoAppTimbrix::InitInstance() {
  // The program's texts are in its own executable, where the manager reads them too.
  auto table = std::make_shared<torvi::sys::ResourceTable>();
  if (table->ReadFromFile(torvi::sys::ModulePath()) && table->HasType(torvi::sys::ResourceTable::kString)) {
    torvi::ui::SetStringTableLoader([table](UINT id, std::string& out) {
      const auto* entry = table->Find(torvi::sys::ResourceTable::kString, std::to_string(id));
      if (entry == nullptr) return false;
      out = entry->data;
      return true;
    });
  }
  // Open, Save As, Options, Properties, Information and About run the suite's common dialogs.
  torvi::res::InstallCommonDialogs();
  return CKalimoMFCApp::InitInstance();
}

BOOL CKalimoAppTimbrix::ProcessShellCommand(CCommandLineInfo& info) {
  if (info.m_nShellCommand != CCommandLineInfo::FilePrint) return CKalimoMFCApp::ProcessShellCommand(info);
  // Printing runs without a user: a recording without F0 is analysed over the widest register.
  KalimoEngineTimbrix::SetRegisterChooser([] { return -1; });
  CSingleDocTemplate* docTemplate = GetDocTemplate();
  printFailed_ = true;
  if (docTemplate != nullptr && docTemplate->OpenDocumentFile(info.m_strFileName.c_str(), FALSE) != nullptr) {
    const std::string pdf = pdfPath_.empty() ? PdfBeside(info.m_strFileName) : pdfPath_;
    CView* view = docTemplate->GetView();
    if (view != nullptr && view->PrintToPdf(pdf) > 0) {
      printedPdf_ = pdf;
      printFailed_ = false;
    }
  }
  // Printing from the command line ends the program.
  return FALSE;
}
