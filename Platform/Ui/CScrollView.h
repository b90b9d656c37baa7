// A view of the single-document framework: a window over its document that draws through
// OnDraw, follows the document's updates, keeps its scroll sizes (or scales to fit its client
// area) and prints through the printing operations, on a printer or into a PDF file. While the
// scroll sizes exceed the client area, scroll bars beside it move the drawing: the window keeps
// its client size and OnDraw draws with the viewport moved by the scroll position.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CPrintInfo.h"
#include "CSize.h"
#include "CWnd.h"
#include "WindowMessage.h"

class CDocument;
class CFrameWnd;
class PrinterJob;
class QDialog;

constexpr int MM_TEXT = 1;

class CScrollView : public CWnd {
  DECLARE_RUNTIME_CLASS(CScrollView, CWnd)

 public:
  CScrollView();
  ~CScrollView() override;

  CDocument* GetDocument() const { return document_; }
  void SetDocument(CDocument* document) { document_ = document; }
  CFrameWnd* GetParentFrame() const { return frame_; }
  void SetParentFrame(CFrameWnd* frame) { frame_ = frame; }

  BOOL IsScrollView() const override { return TRUE; }
  void SetScrollSizes(int mapMode, CSize total, CSize page = CSize(0, 0), CSize line = CSize(0, 0));
  void SetScaleToFitSize(CSize total);
  CSize GetTotalSize() const { return total_; }
  BOOL IsScaledToFit() const { return scaleToFit_; }
  CPoint GetScrollPosition() const override;
  void ScrollToPosition(CPoint position);
  // Whether the horizontal and vertical scroll bars show.
  BOOL HasScrollBars(BOOL* horizontal, BOOL* vertical) const;
  QWidget* OuterWidget() override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

  virtual void OnInitialUpdate();
  // The base redraws the view.
  virtual void OnUpdate(CScrollView* sender, LPARAM hint, CObject* object);
  virtual void OnDraw(CDC* pDC);
  void OnPaint(CDC* pDC) override;
  void OnSize(UINT type, int cx, int cy) override;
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
  void UpdateBars();
  int Print(PrinterJob& job);

  CSize total_{0, 0};
  CSize page_{0, 0};
  CSize line_{0, 0};
  BOOL scaleToFit_ = FALSE;
  struct ScrollBars;
  std::unique_ptr<ScrollBars> bars_;
};
