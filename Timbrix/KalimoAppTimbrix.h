// The application of the voice quality profile program: the analysis programs' application with
// the program's own string table, read from its executable's resources, and printing from the
// command line into a PDF that the command line may name.
//   Timbrix [document]                    opens the document (or a recording) in a window
//   Timbrix /p document [output.pdf]      prints its pages (beside the document unless named)
#pragma once

#include <string>
#include <vector>

#include "CKalimoMFCApp.h"

class CKalimoAppTimbrix : public CKalimoMFCApp {
 public:
  CKalimoAppTimbrix();

  // Takes the command line (without the program's name); the PDF path of "/p" is kept apart.
  void SetCommandLine(std::vector<std::string> arguments);
  BOOL InitInstance() override;
  BOOL ProcessShellCommand(CCommandLineInfo& info) override;

  // The PDF written by "/p", empty before; whether printing failed.
  const std::string& GetPrintedPdf() const { return printedPdf_; }
  bool PrintFailed() const { return printFailed_; }

 private:
  std::string pdfPath_;
  std::string printedPdf_;
  bool printFailed_ = false;
};
