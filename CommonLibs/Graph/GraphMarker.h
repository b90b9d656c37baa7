// A marker drawn over the two-dimensional graphs at a horizontal position: it belongs to a
// horizontal unit and shows on every graph of that unit whose visible range it meets, or on its
// owner graph only. Markers are registered from construction to destruction and all die with
// the last two-dimensional graph, so a holder tests its pointer (Graph2D::IsMarkerAlive with
// the serial, or Exists) before use.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "CDC.h"
#include "WinTypes.h"

class Graph2D;

class GraphMarker {
 public:
  static constexpr int kTypeCursor = 1;
  static constexpr int kTypeLabelledCursor = 2;
  static constexpr int kTypeZone = 4;

  GraphMarker();
  GraphMarker(const GraphMarker&) = delete;
  GraphMarker& operator=(const GraphMarker&) = delete;
  virtual ~GraphMarker();

  void SetX(float x);
  void SetXY(float x, float y);
  void SetPen(int style, COLORREF color);
  void SetSelected(BOOL selected);
  void SetShown(BOOL shown);
  float GetX() const { return x_; }
  const char* GetUnit() const { return xUnit_.c_str(); }
  float ReadX(float& out) const { return out = x_; }
  void GetXY(float& x, float& y) const { x = x_; y = y_; }
  BOOL IsShown() const { return shown_; }
  BOOL IsSelected() const { return selected_; }
  int GetId() const { return id_; }
  int GetType() const { return type_; }
  unsigned long long GetSerial() const { return serial_; }
  // Type; unitCount = units other than "no unit", valueCount = coordinates set.
  int Describe(int& unitCount, int& valueCount) const;
  static BOOL Exists(const GraphMarker* marker);

  virtual void Draw(Graph2D* graph, CDC* pDC) = 0;
  virtual BOOL IsVisibleOn(Graph2D* graph) = 0;
  virtual BOOL WasVisibleOn(Graph2D* graph) = 0;
  virtual BOOL HitTest(Graph2D* graph, float x, float y) = 0;
  virtual BOOL MatchesGraph(Graph2D* graph) = 0;

 protected:
  // Owner and unit shared by every kind of marker.
  BOOL MatchesOwnerAndUnit(Graph2D* graph);
  void SetUnit(const char* unit);
  void SetOwner(Graph2D* owner);
  Graph2D* Owner() const { return owner_; }
  // The marker's label above the plot at pixel offset p.
  void DrawLabel(CDC* pDC, const CRect& plot, int p, const std::string& text, const std::string& face, int points);
  BOOL NearStart(Graph2D* graph, float x);
  // printf-formatted text of at most 254 characters.
  static std::string FormatText(const char* format, va_list args);

  int type_ = 0;
  BOOL shown_ = TRUE;
  BOOL selected_ = FALSE;
  int id_ = 0;
  float x_;
  float previousX_;
  std::string xUnit_ = "no unit";
  int xUnitId_ = -1;
  float y_;
  float previousY_;
  std::string yUnit_ = "no unit";
  int yUnitId_ = -1;
  int penStyle_ = PS_SOLID;
  COLORREF penColor_ = 255;
  std::unique_ptr<CPen> pen_;
  float viewStart_ = 0;
  float viewEnd_ = 0;

 private:
  Graph2D* owner_ = nullptr;
  unsigned long long ownerSerial_ = 0;
  unsigned long long serial_ = 0;
};
