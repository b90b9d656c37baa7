/*
 * Keeps the living graphs in one process-wide list and gives each a cached picture of its area.
 * Setters mark what is out of date or drop the buffer; Paint later makes the buffer if needed,
 * runs Draw between BeginDraw and EndDraw when a redraw flag is set, and copies the bitmap to the
 * window. Mouse and idle events come in through the static dispatch methods, which pick graphs
 * from the list, trying the focused one first for the mouse. The list is deleted with the last
 * graph.
 */
#include "GraphBase.h"

#include <algorithm>
#include <cstdio>

#include "DebugAssert.h"

namespace {
// Null until the first GetRegistry call and again once the last graph is gone, so code that must
// not create the list tests this pointer directly.
GraphRegistry* g_graphRegistry = nullptr;
}

Graph::Graph() { Register(this); }

// During construction SetRect is Graph's own version: an override in a derived class does not run,
// so that class must set up its own area data.
Graph::Graph(CPoint topLeft, CSize size) : Graph() { SetRect(CRect(topLeft, size)); }

Graph::Graph(const CRect& rect) : Graph() { SetRect(rect); }

// Takes the area and the output target, but no buffer, background colour or flags: the copy starts
// hidden, inactive and due for a full redraw.
Graph::Graph(const Graph& other)
    : CObject(), area_(other.area_), window_(other.window_), external_(other.external_) {
  Register(this);
  Invalidate(1);
}

Graph::~Graph() {
  FreeBuffer();
  Unregister(this);
}

void Graph::AttachWindow(CWnd* window) {
  window_ = window;
  external_ = nullptr;
  // The new buffer is made for the window at the next Paint: a layout moves every graph many
  // times before anything is drawn.
  FreeBuffer();
}

// Keeps the pointer without owning it, so the context must outlive its use here. Attaching a
// context detaches the window, and the other way round.
void Graph::AttachDC(CDC* pDC) {
  ASSERT(pDC != nullptr && pDC->IsValid());
  external_ = pDC;
  window_ = nullptr;
}

// Window contexts are counted and must come back through ReleaseDC while the same kind of target
// is attached, because ReleaseDC decides by the current target. An external context is lent
// uncounted.
CDC* Graph::GetDC() {
  if (window_ != nullptr) {
    CDC* dc = window_->GetDC();
    if (dc != nullptr) ++GetRegistry()->lentContexts;
    return dc;
  }
  return external_;
}

void Graph::ReleaseDC(CDC* pDC) {
  if (external_ != nullptr) {
    ASSERT(pDC == external_);
    return;
  }
  if (window_ != nullptr && pDC != nullptr) {
    window_->ReleaseDC(pDC);
    if (g_graphRegistry != nullptr) --g_graphRegistry->lentContexts;
  }
}

void Graph::SetVisible(BOOL visible) {
  if (visible) {
    flags_ |= kVisible;
  } else {
    flags_ &= ~kVisible;
    // Dispatch serves the focused graph without testing whether it is visible or active, so a
    // hidden one must give up the focus.
    DropFocus();
  }
}

// Sets no redraw flag for a graph that is showing: unless one is already set, the next Paint just
// copies the existing buffer again.
void Graph::Repaint(BOOL erase) {
  if (window_ == nullptr) return;
  if (!IsVisible() || !IsActive()) {
    Invalidate(2);
    return;
  }
  window_->InvalidateRect(&area_, erase);
}

void Graph::AssertValid() const {
  if (IsActive()) ASSERT(!area_.IsRectEmpty());
}

void Graph::Dump(std::string& out) const { DumpArea(out, area_); }

void Graph::DumpArea(std::string& out, const CRect& area) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Drawing Area { %d, %d, %d, %d }\n", area.left, area.top, area.right, area.bottom);
  out += buf;
}

CPalette* Graph::GetPalette() { return nullptr; }

void Graph::Invalidate(int level) {
  ASSERT(level >= 1 && level <= 3);
  // Level 1 asks for everything, 2 for the overlay, 3 for both, which the next step reduces to
  // everything. A level 2 arriving while a full redraw is pending leaves the full one in place.
  flags_ |= static_cast<UINT>(level) & (kRedrawAll | kRedrawOverlay);
  // A full redraw includes the overlay.
  if ((flags_ & kRedrawAll) != 0) flags_ &= ~kRedrawOverlay;
}

void Graph::SetActive(BOOL active) {
  if (active) {
    flags_ |= kActive;
    Invalidate(2);
  } else {
    flags_ &= ~kActive;
    DropFocus();
  }
}

void Graph::SetRect(const CRect& rect) {
  bool resized = rect.Width() != area_.Width() || rect.Height() != area_.Height();
  area_ = rect;
  Invalidate(1);
  // A buffer of the new size is made at the next Paint; one of the same size is kept.
  if (resized) FreeBuffer();
}

void Graph::Draw(CDC* pDC) {
  if (!IsActive() || pDC == nullptr) return;
  CGdiObject* oldPen = pDC->SelectStockObject(WHITE_PEN);
  // Declared outside the branch so that the brush lives until it has been selected out again
  // below.
  CBrush solid;
  CGdiObject* oldBrush;
  if (static_cast<std::int32_t>(background_) < 0) {
    oldBrush = pDC->SelectStockObject(WHITE_BRUSH);
  } else {
    solid.CreateSolidBrush(background_);
    oldBrush = pDC->SelectObject(&solid);
  }
  pDC->Rectangle(area_);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}

// Leaves this graph hidden, inactive and without a background colour, so the caller has to set
// those again. Its place in the list and the focus stay as they are.
void Graph::CopyFrom(const Graph* other) {
  if (other == nullptr || other == this) return;
  FreeBuffer();
  flags_ = 0;
  background_ = kNoBackground;
  previousBitmap_ = nullptr;
  previousOrigin_ = CPoint();
  area_ = other->area_;
  window_ = other->window_;
  external_ = other->external_;
  Invalidate(1);
}

void Graph::Paint(CDC* pDC) {
  ASSERT(window_ != nullptr);
  if (window_ == nullptr || pDC == nullptr) return;
  // The buffer is missing after a resize, AttachWindow or CopyFrom. A new bitmap holds no picture
  // yet, hence the full redraw.
  if (!memoryDC_) {
    CreateBuffer();
    Invalidate(1);
  }
  if (NeedsRedraw()) {
    CDC* dc = BeginDraw();
    if (dc != nullptr) Draw(dc);
    EndDraw();
  }
  CPalette* palette = GetPalette();
  CPalette* oldPalette = nullptr;
  if (palette != nullptr) {
    oldPalette = pDC->SelectPalette(palette, FALSE);
    pDC->RealizePalette();
  }
  // For an empty area CreateBuffer makes no bitmap, and there is nothing to copy.
  if (memoryDC_ && buffer_ && buffer_->IsCreated()) {
    CBitmap* old = memoryDC_->SelectObject(buffer_.get());
    // The source starts at 0, 0 because EndDraw has put the viewport origin back.
    pDC->BitBlt(area_.left, area_.top, area_.Width(), area_.Height(), memoryDC_.get(), 0, 0, SRCCOPY);
    memoryDC_->SelectObject(old);
  }
  if (palette != nullptr) pDC->SelectPalette(oldPalette, FALSE);
}

BOOL Graph::OnIdle() { return 0; }
BOOL Graph::OnMouseMove(UINT, CPoint) { return 0; }
BOOL Graph::OnLButtonUp(UINT, CPoint) { return 0; }

BOOL Graph::OnLButtonDown(UINT, CPoint point) {
  if (area_.PtInRect(point)) SetFocusGraph(this);
  return 0;
}

// The qualified call only takes the focus: these defaults do not run a derived class's
// OnLButtonDown.
BOOL Graph::OnRButtonDown(UINT flags, CPoint point) { return Graph::OnLButtonDown(flags, point); }
BOOL Graph::OnLButtonDblClk(UINT flags, CPoint point) { return Graph::OnLButtonDown(flags, point); }

CDC* Graph::BeginDraw() {
  ASSERT(memoryDC_ != nullptr);
  if (!memoryDC_) return nullptr;
  previousBitmap_ = memoryDC_->SelectObject(buffer_.get());
  // Lets Draw use layout coordinates: for an area at left 200, top 50, the point (210, 60) lands
  // on bitmap pixel (10, 10).
  previousOrigin_ = memoryDC_->SetViewportOrg(-area_.left, -area_.top);
  return memoryDC_.get();
}

void Graph::EndDraw() {
  ASSERT(memoryDC_ != nullptr);
  if (memoryDC_) {
    memoryDC_->SelectObject(previousBitmap_);
    memoryDC_->SetViewportOrg(previousOrigin_);
  }
  // Clears whatever is pending, so an Invalidate made from inside Draw is lost.
  flags_ &= ~(kRedrawAll | kRedrawOverlay);
}

void Graph::CreateBuffer() {
  ASSERT(window_ != nullptr);
  if (window_ == nullptr) return;
  CDC* windowDC = GetDC();
  FreeBuffer();
  memoryDC_ = std::make_unique<CDC>();
  memoryDC_->CreateCompatibleDC(windowDC);
  buffer_ = std::make_unique<CBitmap>();
  if (!area_.IsRectEmpty()) {
    // Made from the window's context, because a bitmap compatible with a fresh memory context
    // would be monochrome.
    BOOL made = buffer_->CreateCompatibleBitmap(windowDC, area_.Width(), area_.Height());
    ASSERT(made);
  }
  ReleaseDC(windowDC);
}

// The context goes first, as GDI does not delete a bitmap that is still selected into one.
void Graph::FreeBuffer() {
  memoryDC_.reset();
  buffer_.reset();
}

void Graph::DropFocus() {
  if (g_graphRegistry != nullptr && g_graphRegistry->focus == this) g_graphRegistry->focus = nullptr;
}

GraphRegistry* Graph::GetRegistry() {
  if (g_graphRegistry == nullptr) g_graphRegistry = new GraphRegistry;
  return g_graphRegistry;
}

// Appending keeps creation order, which decides in Dispatch: where graphs overlap, the earliest
// eligible one gets the event unless the focused one takes it.
void Graph::Register(Graph* graph) { GetRegistry()->graphs.push_back(graph); }

void Graph::Unregister(Graph* graph) {
  ASSERT(g_graphRegistry != nullptr && g_graphRegistry->Count() > 0);
  if (g_graphRegistry == nullptr) return;
  if (g_graphRegistry->focus == graph) g_graphRegistry->focus = nullptr;
  auto& graphs = g_graphRegistry->graphs;
  auto it = std::find(graphs.begin(), graphs.end(), graph);
  if (it == graphs.end()) {
    ASSERT(!"unregistering a graph that is not registered");
    return;
  }
  graphs.erase(it);
  if (graphs.empty()) {
    // A count above zero here means a window context was taken with GetDC and not given back.
    ASSERT(g_graphRegistry->lentContexts == 0);
    delete g_graphRegistry;
    g_graphRegistry = nullptr;
  }
}

// Compares addresses without following the pointer, so it may be asked about a graph already
// deleted. A new graph at the same address also answers TRUE.
BOOL Graph::IsRegistered(const void* pointer) {
  if (g_graphRegistry == nullptr || pointer == nullptr) return 0;
  for (Graph* g : g_graphRegistry->graphs)
    if (static_cast<const void*>(g) == pointer) return TRUE;
  return FALSE;
}

void Graph::SetFocusGraph(Graph* graph) { GetRegistry()->focus = graph; }

Graph* Graph::GetFocusGraph() { return g_graphRegistry != nullptr ? g_graphRegistry->focus : nullptr; }

BOOL Graph::DispatchIdle() {
  if (g_graphRegistry == nullptr) return 0;
  BOOL result = 0;
  // By index: an idle pass may not create or delete graphs, but stay safe if one does.
  for (size_t i = 0; g_graphRegistry != nullptr && i < g_graphRegistry->graphs.size(); ++i) {
    Graph* g = g_graphRegistry->graphs[i];
    if (g->IsVisible()) result |= g->OnIdle();
  }
  return result;
}

void Graph::DispatchMouseMove(UINT flags, CPoint point) { Dispatch(Mouse::Move, flags, point); }
void Graph::DispatchLButtonDown(UINT flags, CPoint point) { Dispatch(Mouse::LDown, flags, point); }
void Graph::DispatchLButtonUp(UINT flags, CPoint point) { Dispatch(Mouse::LUp, flags, point); }
void Graph::DispatchRButtonDown(UINT flags, CPoint point) { Dispatch(Mouse::RDown, flags, point); }
void Graph::DispatchLButtonDblClk(UINT flags, CPoint point) { Dispatch(Mouse::LDblClk, flags, point); }

CWnd* Graph::GetMessageWindow() { return GetMainFrameActiveView(); }

BOOL Graph::Deliver(Mouse kind, UINT flags, CPoint point) {
  switch (kind) {
    case Mouse::Move: return OnMouseMove(flags, point);
    case Mouse::LDown: return OnLButtonDown(flags, point);
    case Mouse::LUp: return OnLButtonUp(flags, point);
    case Mouse::RDown: return OnRButtonDown(flags, point);
    case Mouse::LDblClk: return OnLButtonDblClk(flags, point);
  }
  return 0;
}

// The focused graph comes first, but only while the point is in its area: a drag that leaves the
// area goes to whichever graph lies there.
void Graph::Dispatch(Mouse kind, UINT flags, CPoint point) {
  if (g_graphRegistry == nullptr) return;
  g_graphRegistry->lastFlags = flags;
  g_graphRegistry->lastPoint = point;
  CWnd* window = GetMessageWindow();
  if (window == nullptr) return;
  Graph* focus = g_graphRegistry->focus;
  if (focus != nullptr && focus->window_ == window && focus->area_.PtInRect(point)) {
    focus->Deliver(kind, flags, point);
    return;
  }
  for (Graph* g : g_graphRegistry->graphs) {
    if (g->window_ == window && g->IsVisible() && g->IsActive() && g->area_.PtInRect(point)) {
      g->Deliver(kind, flags, point);
      // Leaves at once, since the handler may have changed or deleted the list being walked.
      return;
    }
  }
  // A left press or double click that hits no graph clears the focus; moves, releases and right
  // presses keep it.
  if (kind == Mouse::LDown || kind == Mouse::LDblClk) g_graphRegistry->focus = nullptr;
}
