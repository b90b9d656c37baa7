#include "GraphWnd.h"

#include "DebugAssert.h"
#include "Trace.h"

GraphWnd::GraphWnd(CWnd* window) : mode_(kExisting), window_(window), created_(TRUE), style_(0) {
  ASSERT(window != nullptr);
}

GraphWnd::GraphWnd(CButton* button, const char* caption, UINT id)
    : mode_(kText), button_(button != nullptr ? button : new CButton), caption_(caption != nullptr ? caption : ""),
      style_(WS_CHILD), id_(id) {}

GraphWnd::GraphWnd(CButton* button, UINT bitmapId, UINT id)
    : mode_(kImage), button_(button != nullptr ? button : new CButton), bitmap_(std::make_unique<CBitmap>()),
      style_(WS_CHILD | BS_BITMAP), id_(id), bitmapId_(bitmapId) {
  if (!bitmap_->LoadBitmap(bitmapId)) {
    torvi::TraceFormat("GraphWnd : no bitmap %u among the resources\n", bitmapId);
    ASSERT(!"bitmap resource missing");
  }
}

GraphWnd::~GraphWnd() {
  // The button goes before the bitmap it shows; an existing window is its owner's.
  button_.reset();
  bitmap_.reset();
}

void GraphWnd::AssertValid() const {
  Graph::AssertValid();
  ASSERT(mode_ >= kText && mode_ <= kExisting);
}

void GraphWnd::Dump(std::string& out) const {
  Graph::Dump(out);
  out += "caption : " + caption_ + "\n";
}

void GraphWnd::SetRect(const CRect& rect) {
  Graph::SetRect(rect);
  rect_ = rect;
  // A printout lays the graph out on paper, with no window attached: the window stays where the
  // view shows it.
  if (!created_ || GetWindow() == nullptr) return;
  if (mode_ == kExisting) {
    if (window_ == nullptr) return;
    CPoint scroll = GetWindow()->GetScrollPosition();
    window_->MoveWindow(rect.left - scroll.x, rect.top - scroll.y, rect.Width(), rect.Height());
    window_->Invalidate(TRUE);
  } else if (button_) {
    button_->MoveWindow(rect, TRUE);
  }
}

BOOL GraphWnd::CreateButton() {
  CWnd* parent = GetWindow();
  if (parent == nullptr || !button_) return FALSE;
  DWORD style = style_;
  if (IsActive() && IsVisible()) style |= WS_VISIBLE;
  const char* text = mode_ == kText ? caption_.c_str() : "HI";
  if (!button_->Create(text, style, rect_, parent, id_)) {
    torvi::TraceFormat("GraphWnd : cannot create the button %u\n", id_);
    return FALSE;
  }
  if (mode_ == kImage) button_->SetBitmap(bitmap_.get());
  created_ = TRUE;
  return TRUE;
}

void GraphWnd::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  if (mode_ == kExisting || !button_) return;
  if (!created_ && !CreateButton()) {
    // A page printed before the view ever showed it (a print from the command line) has no
    // button yet: it prints the button the view will make, in its present state.
    if (pDC != nullptr && IsActive() && IsVisible())
      CButton::PrintFace(pDC, rect_, caption_.c_str(), mode_ == kImage ? bitmap_.get() : nullptr,
                         (button_->GetStyle() & WS_DISABLED) == 0, button_->GetState() == BST_PUSHED);
    return;
  }
  if (pDC != nullptr) button_->Print(pDC, rect_, PRF_CHECKVISIBLE);
}
