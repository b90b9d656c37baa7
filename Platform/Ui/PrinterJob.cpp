#include "PrinterJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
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
  if (layout.isValid()) SharedPageLayout() = layout;
}

struct PrinterJob::Impl {
  std::unique_ptr<QPrinter> owned;
  QPrinter* printer = nullptr;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<CDC> dc;
  bool preview = false;

  BOOL Begin() {
    painter = std::make_unique<QPainter>();
    if (!painter->begin(printer)) {
      painter.reset();
      printer = nullptr;
      owned.reset();
      return FALSE;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    MakeContext();
    return TRUE;
  }
  void MakeContext() {
    QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    dc = std::make_unique<CDC>(torvi::ui::MakeDeviceBackEnd(painter.get(), printer, DT_RASPRINTER,
                                                            printer->resolution(), CSize(page.width(), page.height()),
                                                            preview));
  }
};

PrinterJob::PrinterJob() : impl_(std::make_unique<Impl>()) {}

PrinterJob::~PrinterJob() { End(); }

BOOL PrinterJob::StartPdf(const std::string& pdfPath, int dpi) {
  End();
  impl_->owned = std::make_unique<QPrinter>(QPrinter::HighResolution);
  impl_->printer = impl_->owned.get();
  impl_->printer->setOutputFormat(QPrinter::PdfFormat);
  impl_->printer->setOutputFileName(QString::fromStdString(pdfPath));
  impl_->printer->setResolution(dpi);
  impl_->printer->setPageLayout(SharedPageLayout());
  return impl_->Begin();
}

BOOL PrinterJob::StartPrinter(const std::string& printerName) {
  End();
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (info.isNull()) return FALSE;
  impl_->owned = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  impl_->printer = impl_->owned.get();
  impl_->printer->setPageLayout(SharedPageLayout());
  return impl_->Begin();
}

BOOL PrinterJob::StartOn(QPrinter* printer, BOOL preview) {
  End();
  if (printer == nullptr) return FALSE;
  impl_->printer = printer;
  impl_->preview = preview != FALSE;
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
  impl_->printer = nullptr;
  impl_->preview = false;
  impl_->owned.reset();
  return ok ? TRUE : FALSE;
}
