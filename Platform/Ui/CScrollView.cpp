#include "CScrollView.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "PrinterJob.h"

namespace {

CScrollView::PrintWindowHook& PrintHook() {
  static CScrollView::PrintWindowHook hook;
  return hook;
}

bool RunPrintWindow(QDialog& window) {
  if (PrintHook()) {
    PrintHook()(window);
    return window.result() == QDialog::Accepted;
  }
  return window.exec() == QDialog::Accepted;
}

}  // namespace

CScrollView::PrintWindowHook CScrollView::SetPrintWindowHook(PrintWindowHook hook) {
  PrintWindowHook previous = std::move(PrintHook());
  PrintHook() = std::move(hook);
  return previous;
}

struct CScrollView::ScrollBars {
  QPointer<QWidget> frame;
  QPointer<QScrollBar> horizontal;
  QPointer<QScrollBar> vertical;
};

CScrollView::CScrollView() : bars_(std::make_unique<ScrollBars>()) {}

CScrollView::~CScrollView() {
  // The window is the base's to destroy: take it out of the frame around it first.
  if (Widget() != nullptr && bars_->frame && Widget()->parentWidget() == bars_->frame) Widget()->setParent(nullptr);
  delete bars_->frame.data();
}

QWidget* CScrollView::OuterWidget() {
  QWidget* window = Widget();
  if (window == nullptr) return nullptr;
  if (bars_->frame && window->parentWidget() == bars_->frame) return bars_->frame;
  auto* frame = new QWidget(window->parentWidget());
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto* horizontal = new QScrollBar(Qt::Horizontal, frame);
  auto* vertical = new QScrollBar(Qt::Vertical, frame);
  grid->addWidget(window, 0, 0);
  grid->addWidget(vertical, 0, 1);
  grid->addWidget(horizontal, 1, 0);
  horizontal->hide();
  vertical->hide();
  // Every move draws the whole client area again at the new position.
  QObject::connect(horizontal, &QScrollBar::valueChanged, frame, [this] { Invalidate(); });
  QObject::connect(vertical, &QScrollBar::valueChanged, frame, [this] { Invalidate(); });
  bars_->frame = frame;
  bars_->horizontal = horizontal;
  bars_->vertical = vertical;
  UpdateBars();
  return frame;
}

void CScrollView::SetScrollSizes(int, CSize total, CSize page, CSize line) {
  total_ = total;
  page_ = page;
  line_ = line;
  scaleToFit_ = FALSE;
  UpdateBars();
}

void CScrollView::SetScaleToFitSize(CSize total) {
  total_ = total;
  scaleToFit_ = TRUE;
  UpdateBars();
}

void CScrollView::UpdateBars() {
  if (!bars_->horizontal || !bars_->vertical || Widget() == nullptr) return;
  const int totals[2] = {total_.cx, total_.cy};
  const int clients[2] = {Widget()->width(), Widget()->height()};
  const int pages[2] = {page_.cx, page_.cy};
  const int lines[2] = {line_.cx, line_.cy};
  QScrollBar* bars[2] = {bars_->horizontal, bars_->vertical};
  for (int axis = 0; axis < 2; ++axis) {
    const int visible = std::max(1, clients[axis]);
    const bool needed = !scaleToFit_ && totals[axis] > visible;
    // The class library's steps when none are given: a page is a tenth of the total, a line a
    // tenth of a page.
    const int page = pages[axis] > 0 ? pages[axis] : totals[axis] / 10;
    const int line = lines[axis] > 0 ? lines[axis] : page / 10;
    QScrollBar* bar = bars[axis];
    bar->setRange(0, needed ? totals[axis] - visible : 0);
    bar->setPageStep(visible);
    bar->setSingleStep(std::max(1, line));
    bar->setVisible(needed);
  }
}

CPoint CScrollView::GetScrollPosition() const {
  if (scaleToFit_ || !bars_->horizontal || !bars_->vertical) return CPoint(0, 0);
  return CPoint(bars_->horizontal->value(), bars_->vertical->value());
}

void CScrollView::ScrollToPosition(CPoint position) {
  if (!bars_->horizontal || !bars_->vertical) return;
  bars_->horizontal->setValue(position.x);
  bars_->vertical->setValue(position.y);
}

BOOL CScrollView::HasScrollBars(BOOL* horizontal, BOOL* vertical) const {
  const BOOL h = bars_->horizontal && !bars_->horizontal->isHidden() ? TRUE : FALSE;
  const BOOL v = bars_->vertical && !bars_->vertical->isHidden() ? TRUE : FALSE;
  if (horizontal) *horizontal = h;
  if (vertical) *vertical = v;
  return h || v;
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  QScrollBar* bar = bars_->vertical && !bars_->vertical->isHidden() ? bars_->vertical.data()
                    : bars_->horizontal && !bars_->horizontal->isHidden() ? bars_->horizontal.data()
                                                                           : nullptr;
  if (bar == nullptr) return FALSE;
  bar->setValue(bar->value() - delta * 3 * bar->singleStep() / 120);
  return TRUE;
}

void CScrollView::OnPaint(CDC* pDC) {
  const CPoint scroll = GetScrollPosition();
  pDC->SetViewportOrg(-scroll.x, -scroll.y);
  OnDraw(pDC);
}

void CScrollView::OnSize(UINT, int, int) { UpdateBars(); }

void CScrollView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CScrollView::OnUpdate(CScrollView*, LPARAM, CObject*) { Invalidate(); }

void CScrollView::OnDraw(CDC*) {}

BOOL CScrollView::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CScrollView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CScrollView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CScrollView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CScrollView::OnEndPrinting(CDC*, CPrintInfo*) {}

int CScrollView::PrintToPdf(const std::string& pdfPath) {
  PrinterJob job;
  return job.StartPdf(pdfPath) ? Print(job) : 0;
}

int CScrollView::PrintToPrinter(const std::string& printerName) {
  PrinterJob job;
  return job.StartPrinter(printerName) ? Print(job) : 0;
}

int CScrollView::Print(PrinterJob& job) {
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
  for (UINT page = info.GetMinPage(); page <= last && info.m_bContinuePrinting; ++page) {
    if (sheets > 0) job.NewPage();
    info.m_nCurPage = page;
    info.m_rectDraw = job.GetPageRect();
    OnPrint(job.GetDC(), &info);
    ++sheets;
  }
  OnEndPrinting(job.GetDC(), &info);
  return job.End() ? sheets : 0;
}

BOOL CScrollView::OnFilePrint(const std::string& documentPath) {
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
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) proposed.erase(dot);
  QFileDialog dialog(parent, "Print to PDF", QString::fromStdString(proposed + ".pdf"), "PDF files (*.pdf)");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("pdf");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
  return PrintToPdf(dialog.selectedFiles().first().toStdString()) > 0;
}

BOOL CScrollView::OnFilePrintPreview() {
  QWidget* parent = Widget() != nullptr ? Widget()->window() : nullptr;
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(300);
  printer.setPageLayout(PrinterJob::GetPageLayout());
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle("Print Preview");
  int sheets = 0;
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [this, &sheets](QPrinter* target) {
    PrinterJob job;
    sheets = job.StartOn(target) ? Print(job) : 0;
  });
  preview.resize(900, 1000);
  RunPrintWindow(preview);
  return sheets > 0 ? TRUE : FALSE;
}

BOOL CScrollView::OnFilePrintSetup() {
  QWidget* parent = Widget() != nullptr ? Widget()->window() : nullptr;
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
    if (layout.pageSize().id() == entry.id) size->setCurrentIndex(size->count() - 1);
  }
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
  layout.setPageSize(QPageSize(kSizes[std::max(0, size->currentIndex())].id));
  layout.setOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  PrinterJob::SetPageLayout(layout);
  return TRUE;
}
