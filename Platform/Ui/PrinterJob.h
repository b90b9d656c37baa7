// A print job: the named printer, a PDF file when no printer is chosen, or the print preview. Its context draws
// in device pixels at the job's resolution, so fonts made for it are sized for the sheet.
#pragma once

#include <memory>
#include <string>

#include "CDC.h"
#include "CPrintInfo.h"

class QPageLayout;
class QPrinter;

class PrinterJob {
 public:
  PrinterJob();
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // Starts an A4 portrait job into a PDF file at that resolution (dots per inch).
  BOOL StartPdf(const std::string& pdfPath, int dpi = 300);
  // Starts a job on a printer known to the system; FALSE when there is none of that name.
  BOOL StartPrinter(const std::string& printerName);
  // Starts a job on a printer the caller owns (the print preview's); it must outlive the job.
  // A preview's thin lines are drawn one screen pixel wide, whatever its zoom.
  BOOL StartOn(QPrinter* printer, BOOL preview = FALSE);

  // The page size, orientation and margins of the jobs, as Print Setup leaves them (A4 portrait
  // with 10 mm margins until then).
  static QPageLayout GetPageLayout();
  static void SetPageLayout(const QPageLayout& layout);
  // The context of the current sheet; null when no job runs.
  CDC* GetDC() const;
  // The printable rectangle of a sheet in device pixels (origin at its top-left).
  CRect GetPageRect() const;
  // Ends the current sheet and starts the next one.
  BOOL NewPage();
  // Ends the job; the file is complete afterwards.
  BOOL End();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
