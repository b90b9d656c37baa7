#include "PrinterJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "PainterBackEnd.h"

struct PrinterJob::Impl {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<CDC> dc;

  BOOL Begin() {
    painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get())) {
      painter.reset();
      printer.reset();
      return FALSE;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    MakeContext();
    return TRUE;
  }
  void MakeContext() {
    QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    dc = std::make_unique<CDC>(torvi::ui::MakeDeviceBackEnd(painter.get(), printer.get(), DT_RASPRINTER,
                                                            printer->resolution(), CSize(page.width(), page.height())));
  }
};

PrinterJob::PrinterJob() : impl_(std::make_unique<Impl>()) {}

PrinterJob::~PrinterJob() { End(); }

BOOL PrinterJob::StartPdf(const std::string& pdfPath, int dpi) {
  End();
  impl_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  impl_->printer->setOutputFormat(QPrinter::PdfFormat);
  impl_->printer->setOutputFileName(QString::fromStdString(pdfPath));
  impl_->printer->setResolution(dpi);
  impl_->printer->setPageSize(QPageSize(QPageSize::A4));
  impl_->printer->setPageOrientation(QPageLayout::Portrait);
  impl_->printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  return impl_->Begin();
}

BOOL PrinterJob::StartPrinter(const std::string& printerName) {
  End();
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (info.isNull()) return FALSE;
  impl_->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  return impl_->Begin();
}

CDC* PrinterJob::GetDC() const { return impl_->dc.get(); }

CRect PrinterJob::GetPageRect() const {
  if (!impl_->printer) return CRect();
  QRect page = impl_->printer->pageLayout().paintRectPixels(impl_->printer->resolution());
  return CRect(0, 0, page.width(), page.height());
}

BOOL PrinterJob::NewPage() {
  if (!impl_->printer || !impl_->painter) return FALSE;
  return impl_->printer->newPage() ? TRUE : FALSE;
}

BOOL PrinterJob::End() {
  if (!impl_->painter) return FALSE;
  impl_->dc.reset();
  bool ok = impl_->painter->end();
  impl_->painter.reset();
  impl_->printer.reset();
  return ok ? TRUE : FALSE;
}
