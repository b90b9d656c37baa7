/*
 * Runs one print job at a time on a PDF writer, a system printer or a printer the caller owns.
 * Each start method ends the running job, records the device and its resolution in Impl, then
 * calls Begin, which opens a QPainter on the device and wraps it in a CDC. Further sheets use that
 * same painter and context until End tears them down. PDF and named-printer jobs take the page
 * layout shared by the process; a caller's printer keeps its own.
 */
#include "PrinterJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "PainterBackEnd.h"

namespace {

QPageLayout& SharedPageLayout() {
  static QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                            QPageLayout::Millimeter);
  return layout;
}

}  // namespace

QPageLayout PrinterJob::GetPageLayout() { return SharedPageLayout(); }

void PrinterJob::SetPageLayout(const QPageLayout& layout) {
  // An invalid layout is ignored and the previous one stays. Jobs take the layout when they start,
  // so a change reaches only later ones.
  if (layout.isValid()) SharedPageLayout() = layout;
}

// A PDF file is written by a PDF writer: a printer object, even one set to write a PDF, loads the
// system's printing support (its plug-in and the libraries behind it) when it is made, which a
// print from the command line paid for on every run.
struct PrinterJob::Impl {
  std::unique_ptr<QPrinter> owned;
  std::unique_ptr<QPdfWriter> writer;
  QPagedPaintDevice* device = nullptr;  // the printer's or the writer's
  int resolution = 0;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<CDC> dc;
  bool preview = false;

  void Use(QPagedPaintDevice* target, int dpi) {
    device = target;
    resolution = dpi;
  }
  BOOL Begin() {
    painter = std::make_unique<QPainter>();
    if (!painter->begin(device)) {
      // A failed start drops the painter and the device, so GetPageRect gives an empty rectangle
      // and NewPage and End return FALSE.
      painter.reset();
      device = nullptr;
      owned.reset();
      writer.reset();
      return FALSE;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    MakeContext();
    return TRUE;
  }
  void MakeContext() {
    QRect page = device->pageLayout().paintRectPixels(resolution);
    dc = std::make_unique<CDC>(torvi::ui::MakeDeviceBackEnd(painter.get(), device, DT_RASPRINTER, resolution,
                                                            CSize(page.width(), page.height()), preview));
  }
};

PrinterJob::PrinterJob() : impl_(std::make_unique<Impl>()) {}

PrinterJob::~PrinterJob() { End(); }

BOOL PrinterJob::StartPdf(const std::string& pdfPath, int dpi) {
  End();
  impl_->writer = std::make_unique<QPdfWriter>(QString::fromStdString(pdfPath));
  impl_->writer->setResolution(dpi);
  impl_->writer->setPageLayout(SharedPageLayout());
  impl_->Use(impl_->writer.get(), impl_->writer->resolution());
  return impl_->Begin();
}

BOOL PrinterJob::StartPrinter(const std::string& printerName) {
  End();
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (info.isNull()) return FALSE;
  impl_->owned = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  impl_->owned->setPageLayout(SharedPageLayout());
  impl_->Use(impl_->owned.get(), impl_->owned->resolution());
  return impl_->Begin();
}

BOOL PrinterJob::StartOn(QPrinter* printer, BOOL preview) {
  End();
  if (printer == nullptr) return FALSE;
  impl_->Use(printer, printer->resolution());
  // Set before Begin, because MakeContext passes the flag on to the back end.
  impl_->preview = preview != FALSE;
  return impl_->Begin();
}

CDC* PrinterJob::GetDC() const { return impl_->dc.get(); }

CRect PrinterJob::GetPageRect() const {
  if (!impl_->device) return CRect();
  QRect page = impl_->device->pageLayout().paintRectPixels(impl_->resolution);
  return CRect(0, 0, page.width(), page.height());
}

BOOL PrinterJob::NewPage() {
  if (!impl_->device || !impl_->painter) return FALSE;
  return impl_->device->newPage() ? TRUE : FALSE;
}

BOOL PrinterJob::End() {
  if (!impl_->painter) return FALSE;
  // The context draws through the painter and the painter on the device, so they go in that order;
  // a painter must be ended before its device is destroyed.
  impl_->dc.reset();
  bool ok = impl_->painter->end();
  impl_->painter.reset();
  impl_->device = nullptr;
  impl_->resolution = 0;
  impl_->preview = false;
  impl_->owned.reset();
  impl_->writer.reset();
  return ok ? TRUE : FALSE;
}
