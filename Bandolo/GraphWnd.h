// A display-page cell holding a window: a push button the graph makes and owns (a text button, or
// an image button showing a bitmap of the program's resources), or an existing window it only
// places. The window follows the page layout with its cell; the button is made at the graph's
// first drawing, as a child of the view the graph is attached to, and it paints itself into the
// page's images and printouts.
#pragma once

#include <memory>
#include <string>

#include "CBitmap.h"
#include "CButton.h"
#include "GraphBase.h"

class GraphWnd : public Graph {
  DECLARE_RUNTIME_CLASS(GraphWnd, Graph)

 public:
  static constexpr int kText = 0;
  static constexpr int kImage = 1;
  static constexpr int kExisting = 2;

  // An existing window, placed and never deleted by the graph.
  explicit GraphWnd(CWnd* window);
  // A text button with that caption sending id; the graph owns the button (a null button is
  // made by the graph).
  GraphWnd(CButton* button, const char* caption, UINT id);
  // An image button showing the bitmap resource bitmapId, sending id; the graph owns the button
  // and the bitmap. A bitmap missing from the resources leaves the button empty.
  GraphWnd(CButton* button, UINT bitmapId, UINT id);
  ~GraphWnd() override;

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 8; }

  int GetMode() const { return mode_; }
  BOOL IsCreated() const { return created_; }
  CButton* GetButton() const { return button_.get(); }
  CWnd* GetExistingWindow() const { return window_; }
  UINT GetControlId() const { return id_; }

 private:
  BOOL CreateButton();

  int mode_ = kText;
  CWnd* window_ = nullptr;
  std::unique_ptr<CButton> button_;
  std::unique_ptr<CBitmap> bitmap_;
  BOOL created_ = FALSE;
  std::string caption_;
  DWORD style_ = WS_CHILD;
  UINT id_ = 0;
  UINT bitmapId_ = 0;
  CRect rect_;
};
