/*
 * Gives views their default drawing, updating and printing behaviour, and runs the print dialogs.
 * Screen and paper share one path, since OnPaint and OnPrint both end in OnDraw unless overridden.
 * Every way to print, whether to PDF, printer or preview, starts a PrinterJob and passes it to
 * Print, which calls the printing operations in order and returns the number of sheets. The page
 * layout is kept by PrinterJob, so a setup accepted once applies to the jobs and previews after
 * it.
 */
#include "CView.h"

#include <QFileDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>

#include "PrinterJob.h"

namespace {

CView::PrintWindowHook& PrintHook() {
  // Made on first use, so it can be set even while other static objects are being built.
  static CView::PrintWindowHook hook;
  return hook;
}

bool RunPrintWindow(QDialog& window) {
  if (PrintHook()) {
    // The window is not executed here, so the hook must call accept() or reject() itself; a result
    // left untouched counts as rejected.
    PrintHook()(window);
    return window.result() == QDialog::Accepted;
  }
  return window.exec() == QDialog::Accepted;
}

}  // namespace

CView::PrintWindowHook CView::SetPrintWindowHook(PrintWindowHook hook) {
  PrintWindowHook previous = std::move(PrintHook());
  PrintHook() = std::move(hook);
  return previous;
}

CView::CView() = default;

CView::~CView() = default;

void CView::OnPaint(CDC* pDC) { OnDraw(pDC); }

// No sender and no hint: an override of OnUpdate should take this as a change of everything.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }

void CView::OnDraw(CDC*) {}

BOOL CView::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

int CView::PrintToPdf(const std::string& pdfPath) {
  PrinterJob job;
  return job.StartPdf(pdfPath) ? Print(job) : 0;
}

int CView::PrintToPrinter(const std::string& printerName) {
  PrinterJob job;
  return job.StartPrinter(printerName) ? Print(job) : 0;
}

int CView::Print(PrinterJob& job) {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) {
    job.End();
    return 0;
  }
  info.m_rectDraw = job.GetPageRect();
  OnBeginPrinting(job.GetDC(), &info);
  int sheets = 0;
  // A view that never said how many pages it has prints one.
  const UINT last = info.GetMaxPage() == 0xFFFF ? info.GetMinPage() : info.GetMaxPage();
  // Pages 2 to 5 give 4 sheets with 3 NewPage calls, as the job starts on its first sheet. The
  // range is read after OnBeginPrinting, so limits set there still count. OnPrint may clear
  // m_bContinuePrinting to stop after the current page, which is still counted.
  for (UINT page = info.GetMinPage(); page <= last && info.m_bContinuePrinting; ++page) {
    if (sheets > 0) job.NewPage();
    info.m_nCurPage = page;
    info.m_rectDraw = job.GetPageRect();
    OnPrint(job.GetDC(), &info);
    ++sheets;
  }
  OnEndPrinting(job.GetDC(), &info);
  // A job that fails to finish reports 0, whatever was drawn.
  return job.End() ? sheets : 0;
}

BOOL CView::OnFilePrint(const std::string& documentPath) {
  QWidget* parent = Widget() != nullptr ? Widget()->window() : nullptr;
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PrinterJob::GetPageLayout());
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return FALSE;
    // The job keeps what the user chose in the dialog: printer or file, copies, pages.
    PrinterJob job;
    return job.StartOn(&printer) && Print(job) > 0;
  }
  // No printer on this system: the pages go into a PDF file, named beside the document.
  std::string proposed = documentPath.empty() ? std::string("print") : documentPath;
  const std::size_t dot = proposed.find_last_of('.');
  const std::size_t slash = proposed.find_last_of('/');
  // Only a dot after the last slash starts an extension: "/a.b/plan.txt" becomes "/a.b/plan",
  // while "/a.b/plan" stays whole because its dot is at 2 and the slash at 4.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) proposed.erase(dot);
  QFileDialog dialog(parent, "Print to PDF", QString::fromStdString(proposed + ".pdf"), "PDF files (*.pdf)");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("pdf");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
  return PrintToPdf(dialog.selectedFiles().first().toStdString()) > 0;
}

BOOL CView::OnFilePrintPreview() {
  QWidget* parent = Widget() != nullptr ? Widget()->window() : nullptr;
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(300);
  printer.setPageLayout(PrinterJob::GetPageLayout());
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle("Print Preview");
  int sheets = 0;
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [this, &sheets](QPrinter* target) {
    PrinterJob job;
    // The dialog can ask for the pages again when its settings change. Each request is a full job
    // of its own, and the last one decides the result.
    sheets = job.StartOn(target, TRUE) ? Print(job) : 0;
  });
  preview.resize(900, 1000);
  RunPrintWindow(preview);
  return sheets > 0 ? TRUE : FALSE;
}

BOOL CView::OnFilePrintSetup() {
  QWidget* parent = Widget() != nullptr ? Widget()->window() : nullptr;
  // Changes are made on this copy, so Cancel leaves the stored layout as it was.
  QPageLayout layout = PrinterJob::GetPageLayout();
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPageSetupDialog setup(&printer, parent);
    if (!RunPrintWindow(setup)) return FALSE;
    PrinterJob::SetPageLayout(printer.pageLayout());
    return TRUE;
  }
  // The system's page setup refuses PDF output: without a printer the sheet's size and
  // orientation are chosen here.
  static const struct {
    const char* name;
    QPageSize::PageSizeId id;
  } kSizes[] = {{"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5},
                {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};
  QDialog setup(parent);
  setup.setWindowTitle("Page Setup");
  auto* size = new QComboBox(&setup);
  size->setObjectName("size");
  for (const auto& entry : kSizes) {
    size->addItem(entry.name);
    // The entry just added is the last one, hence count - 1. A layout whose size is not in the
    // table keeps the first entry, A4, selected.
    if (layout.pageSize().id() == entry.id) size->setCurrentIndex(size->count() - 1);
  }
  // Radio buttons with the same parent exclude each other, so reading the landscape button alone
  // settles the orientation.
  auto* portrait = new QRadioButton("&Portrait", &setup);
  portrait->setObjectName("portrait");
  auto* landscape = new QRadioButton("&Landscape", &setup);
  landscape->setObjectName("landscape");
  (layout.orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &setup);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &setup, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &setup, &QDialog::reject);
  auto* form = new QFormLayout(&setup);
  form->addRow("Paper &size", size);
  form->addRow("Orientation", portrait);
  form->addRow("", landscape);
  form->addRow(buttons);
  if (!RunPrintWindow(setup)) return FALSE;
  // The box was filled in table order, so its index is also the index into kSizes; the max turns
  // -1, no choice, into the first entry.
  layout.setPageSize(QPageSize(kSizes[std::max(0, size->currentIndex())].id));
  layout.setOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  PrinterJob::SetPageLayout(layout);
  return TRUE;
}
