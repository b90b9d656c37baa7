// Graph: everything drawn in a display page. A graph owns a rectangle of a view, draws itself
// into an off-screen bitmap of that size (or straight into a printer or picture context lent to
// it), remembers what must be drawn again, and takes the mouse events that fall into its area.
// All coordinates are layout coordinates of the view (client pixels plus the scroll position).
#pragma once

#include <memory>
#include <string>

#include "CDC.h"
#include "CRect.h"
#include "CWnd.h"
#include "GraphRegistry.h"
#include "Object.h"

class Graph : public CObject {
  DECLARE_RUNTIME_CLASS(Graph, CObject)

 public:
  // Redraw flags.
  static constexpr UINT kRedrawAll = 1;
  static constexpr UINT kRedrawOverlay = 2;
  static constexpr UINT kVisible = 4;
  static constexpr UINT kActive = 8;
  // Background colour meaning "none" (any negative value draws white).
  static constexpr COLORREF kNoBackground = 0x80000000;

  Graph();
  Graph(CPoint topLeft, CSize size);
  explicit Graph(const CRect& rect);
  Graph(const Graph& other);
  Graph& operator=(const Graph&) = delete;
  ~Graph() override;

  // Output targets: a window through the buffer, or a printer/picture context directly.
  void AttachWindow(CWnd* window);
  void AttachDC(CDC* pDC);
  CWnd* GetWindow() const { return window_; }
  BOOL HasWindow() const { return window_ != nullptr ? TRUE : FALSE; }
  CDC* GetDC();
  void ReleaseDC(CDC* pDC);

  CRect GetRect() const { return areaCopy_ = area_; }
  UINT NeedsRedraw() const { return flags_ & (kRedrawAll | kRedrawOverlay); }
  UINT GetFlags() const { return flags_; }
  BOOL IsVisible() const { return (flags_ & kVisible) != 0 ? TRUE : FALSE; }
  void SetVisible(BOOL visible);
  BOOL IsActive() const { return (flags_ & kActive) != 0 ? TRUE : FALSE; }
  void Repaint(BOOL erase);
  void SetBackgroundColor(COLORREF color) { background_ = color; }
  COLORREF GetBackgroundColor() const { return background_; }

  virtual void AssertValid() const;
  virtual void Dump(std::string& out) const;
  virtual CPalette* GetPalette();
  virtual void Invalidate(int level);
  virtual void SetActive(BOOL active);
  virtual void SetRect(const CRect& rect);
  virtual void Draw(CDC* pDC);
  virtual int GetType() const { return 0; }
  virtual void CopyFrom(const Graph* other);
  virtual void Paint(CDC* pDC);
  virtual BOOL OnIdle();
  virtual BOOL OnMouseMove(UINT flags, CPoint point);
  virtual BOOL OnLButtonDown(UINT flags, CPoint point);
  virtual BOOL OnLButtonUp(UINT flags, CPoint point);
  virtual BOOL OnRButtonDown(UINT flags, CPoint point);
  virtual BOOL OnLButtonDblClk(UINT flags, CPoint point);
  virtual CDC* BeginDraw();
  virtual void EndDraw();

  // Process-wide.
  static GraphRegistry* GetRegistry();
  static void Register(Graph* graph);
  static void Unregister(Graph* graph);
  static BOOL IsRegistered(const void* pointer);
  static void SetFocusGraph(Graph* graph);
  static Graph* GetFocusGraph();
  static BOOL DispatchIdle();
  static void DispatchMouseMove(UINT flags, CPoint point);
  static void DispatchLButtonDown(UINT flags, CPoint point);
  static void DispatchLButtonUp(UINT flags, CPoint point);
  static void DispatchRButtonDown(UINT flags, CPoint point);
  static void DispatchLButtonDblClk(UINT flags, CPoint point);
  static CWnd* GetMessageWindow();

 protected:
  // Appends "Drawing Area { left, top, right, bottom }\n".
  static void DumpArea(std::string& out, const CRect& area);
  // New buffer and memory context for the window's current area.
  void CreateBuffer();
  void FreeBuffer();

 private:
  enum class Mouse { Move, LDown, LUp, RDown, LDblClk };
  static void Dispatch(Mouse kind, UINT flags, CPoint point);
  BOOL Deliver(Mouse kind, UINT flags, CPoint point);
  void DropFocus();

  CRect area_;
  mutable CRect areaCopy_;
  std::unique_ptr<CBitmap> buffer_;
  CBitmap* previousBitmap_ = nullptr;
  CPoint previousOrigin_;
  CWnd* window_ = nullptr;
  std::unique_ptr<CDC> memoryDC_;
  UINT flags_ = 0;
  CDC* external_ = nullptr;
  COLORREF background_ = kNoBackground;
};
