// A push button living in a view (or any window): a text or image button placed in the parent's
// layout coordinates, whose click reaches the parent view's command path as its control id. The
// program may show it pushed (SetState) until it releases it. It can paint itself into any
// drawing context (the page's backing image, a printer, a picture), so that printed pages and
// copies show it where the screen does.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <memory>
#include <string>

#include "CBitmap.h"
#include "CDC.h"
#include "CRect.h"
#include "CWnd.h"
#include "Object.h"

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_BITMAP = 0x00000080;
// Button states (GetState).
constexpr UINT BST_PUSHED = 0x0004;
// Print flags: nothing is painted for a window without the visible style.
constexpr DWORD PRF_CHECKVISIBLE = 0x00000001;


class CButton : public CObject {
  DECLARE_RUNTIME_CLASS(CButton, CObject)

 public:
  CButton();
  ~CButton() override;  // destroys the window
  CButton(const CButton&) = delete;
  CButton& operator=(const CButton&) = delete;

  // Makes the button as a child of parent at rect (the parent's layout coordinates), with the
  // style's visibility, enabling and image flag. FALSE without a parent window or when it exists.
  BOOL Create(const char* caption, DWORD style, const CRect& rect, CWnd* parent, UINT id);
  BOOL DestroyWindow();
  BOOL HasWindow() const;

  // Image buttons (BS_BITMAP) show the bitmap instead of their caption; a copy of its picture
  // is taken, the bitmap stays the caller's. Answers the bitmap shown before.
  CBitmap* SetBitmap(CBitmap* bitmap);
  CBitmap* GetBitmap() const { return bitmap_; }
  // Pushed (nonzero) or released; a pushed button stays drawn pushed, clicks or not, until the
  // program releases it.
  void SetState(BOOL pushed);
  UINT GetState() const;
  // Answers nonzero when the button was disabled before.
  BOOL EnableWindow(BOOL enable);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int command);
  // Whether the button has the visible style (its parent may still be hidden).
  BOOL IsWindowVisible() const;
  // Moves the button to rect (layout coordinates of the parent), drawn anew when repaint.
  BOOL MoveWindow(const CRect& rect, BOOL repaint = TRUE);
  // The button's place in its parent's layout coordinates.
  CRect GetWindowRect() const;
  UINT GetDlgCtrlID() const { return id_; }
  DWORD GetStyle() const;
  void SetWindowText(const char* caption);
  std::string GetWindowText() const { return caption_; }

  // Paints the button, scaled to rect (logical coordinates of pDC), into pDC; with
  // PRF_CHECKVISIBLE nothing for a button without the visible style. FALSE when nothing was
  // painted.
  BOOL Print(CDC* pDC, const CRect& rect, DWORD flags = PRF_CHECKVISIBLE);
  // Paints, scaled to rect, a push button showing the bitmap (or, without one, the caption) as
  // a button made with them would look: a page printed before its buttons were ever made.
  static BOOL PrintFace(CDC* pDC, const CRect& rect, const char* caption, const CBitmap* bitmap, BOOL enabled,
                        BOOL pushed);

  QWidget* Widget() const;

 private:
  void Clicked();
  void Place(const CRect& rect);

  // Cleared by Qt when the parent window goes first and takes its children with it.
  QPointer<QPushButton> button_;
  CWnd* parent_ = nullptr;
  CBitmap* bitmap_ = nullptr;
  std::string caption_;
  DWORD style_ = 0;
  UINT id_ = 0;
  bool pushed_ = false;
  CRect rect_;
};
