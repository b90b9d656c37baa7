// A view of the single-document framework: a window over its document that draws through
// OnDraw, follows the document's updates, and prints through the printing operations, on a
// printer or into a PDF file. It does not scroll: OnDraw draws on the client area as it is
// (CScrollView adds scroll sizes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CPrintInfo.h"
#include "CWnd.h"
#include "WindowMessage.h"

class CDocument;
class CFrameWnd;
class PrinterJob;
class QDialog;

class CView : public CWnd {
  DECLARE_RUNTIME_CLASS(CView, CWnd)

 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return document_; }
  void SetDocument(CDocument* document) { document_ = document; }
  CFrameWnd* GetParentFrame() const { return frame_; }
  void SetParentFrame(CFrameWnd* frame) { frame_ = frame; }

  virtual void OnInitialUpdate();
  // The base redraws the view.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* object);
  virtual void OnDraw(CDC* pDC);
  void OnPaint(CDC* pDC) override;
  // Command of id wParam's low word sent to the view; TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

  // Printing, in the order of a job.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* info);
  virtual void OnPrint(CDC* pDC, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* info);
  // Prints every page into a PDF file, or on a printer known to the system; the number of
  // sheets, or 0 when it could not.
  int PrintToPdf(const std::string& pdfPath);
  int PrintToPrinter(const std::string& printerName);
  // The Print command: the system's print dialog when a printer exists, else a PDF file the user
  // names (beside the document by default). FALSE when nothing was printed.
  BOOL OnFilePrint(const std::string& documentPath);
  // Print Preview: the sheets as they will print, in a preview window. FALSE when the view has
  // nothing to print.
  BOOL OnFilePrintPreview();
  // Print Setup: the page size, orientation and margins the following jobs use; TRUE when the
  // user accepted a new setup.
  BOOL OnFilePrintSetup();
  // Runs the preview and setup windows without a user (tests): called with the window built,
  // instead of showing it; the window's result is what the hook leaves in it.
  using PrintWindowHook = std::function<void(QDialog&)>;
  static PrintWindowHook SetPrintWindowHook(PrintWindowHook hook);

 private:
  CDocument* document_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  int Print(PrinterJob& job);
};
