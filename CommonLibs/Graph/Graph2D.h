// A graph that plots values against a horizontal and a vertical scale: the scales with their
// units and ranges, the layout of the area into the plot and the strips of the scales, the
// ticks, labels, grid and zero line, the conversions between values and pixels, and over it
// the markers (cursors and zones) and a selection band. Frame and scales are kept as a bitmap
// (the scale layer) so that moving a marker or the selection redraws neither scales nor data.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Graph2DRegistry.h"
#include "GraphBase.h"

class GraphMarker;

class Graph2D : public Graph {
  DECLARE_RUNTIME_CLASS(Graph2D, Graph)

 public:
  // Scale flags: bit value 2 draws a zero line, 4 a dotted grid; 0 draws no scale at all.
  static constexpr int kScaleZeroLine = 2;
  static constexpr int kScaleGrid = 4;
  static constexpr COLORREF kBlackScale = 0x80000000;

  Graph2D();
  Graph2D(const Graph2D& other);
  ~Graph2D() override;

  // Scales. Ranges are stored in increasing order.
  void SetHorizontalScale(const char* unit, float x0, float x1);
  void SetHorizontalLimits(float a, float b);
  void SetVerticalScale(const char* unit, float y0, float y1);
  void SetVerticalLimits(float a, float b);
  void SetVerticalDefault(float a, float b);
  const char* GetHorizontalScale(int& unitId, float& x0, float& x1) const;
  const char* GetVerticalScale(int& unitId, float& y0, float& y1) const;
  void GetHorizontalLimits(float& a, float& b) const;
  void GetVerticalLimits(float& a, float& b) const;
  void GetVerticalDefault(float& a, float& b) const;
  int GetHorizontalUnitId() const { return xUnitId_; }
  float GetHorizontalStep() const { return xStep_; }
  float GetVerticalStep() const { return yStep_; }
  void SetName(const char* name);
  const char* GetName() const { return name_.c_str(); }
  void SetScaleColor(COLORREF color);
  void SetScaleFlags(int flags) { scaleFlags_ = flags; }
  int GetScaleFlags() const { return scaleFlags_; }
  const CRect& GetVerticalStrip() const { return vStrip_; }
  const CRect& GetHorizontalStrip() const { return hStrip_; }
  const CRect& GetTopStrip() const { return topStrip_; }
  int GetTextHeight() const { return textHeight_; }
  int GetCharWidth() const { return charWidth_; }
  // Process-wide serial of this graph: never reused, so a kept pointer can be told from a
  // newer graph that took the same address.
  unsigned long long GetSerial() const { return serial_; }

  // Selection band.
  BOOL IsSelectable() const { return selectable_; }
  void EnableSelection() { selectable_ = TRUE; }
  void DisableSelection();
  static void ClearSelection();
  static Graph2D* GetSelection(float& start, float& end);

  // Markers.
  static void RegisterMarker(GraphMarker* marker);
  static BOOL IsMarkerRegistered(const GraphMarker* marker);
  // The marker is live and is the one that had that serial (GraphMarker::GetSerial).
  static BOOL IsMarkerAlive(const GraphMarker* marker, unsigned long long serial);
  static void UnregisterMarker(GraphMarker* marker);
  static int GetMarkerCount();
  static GraphMarker* GetMarker(int index);
  static int NewMarkerId();
  static GraphMarker* GetDraggedMarker();
  static void MarkerChanged(GraphMarker* marker);
  static void UpdateMarkers();

  // Registry.
  static Graph2DRegistry* GetGraph2DRegistry();
  static Graph2DRegistry* FindGraph2DRegistry();
  static void Register(Graph2D* graph);
  static void Unregister(Graph2D* graph);
  static BOOL IsGraph2DAlive(const Graph2D* graph, unsigned long long serial);
  static int GetUnitId(const char* name);
  static const char* GetUnitName(int id);

  // Graph.
  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 20; }
  void Paint(CDC* pDC) override;
  BOOL OnIdle() override;
  BOOL OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnLButtonUp(UINT flags, CPoint point) override;

  // Added operations.
  virtual float XFromPixel(int pixel);
  virtual float YFromPixel(int pixel);
  virtual int PixelFromX(float x);
  virtual int PixelFromY(float y);
  virtual int PixelFromYClipped(float y);
  virtual CRect* GetPlotRect();
  virtual void Assign(const Graph2D* other);
  virtual void Layout();
  virtual void ComputeVerticalStep();
  virtual void ComputeHorizontalStep();
  virtual void DrawVerticalScale(CDC* pDC);
  virtual void DrawHorizontalScale(CDC* pDC);
  virtual void DrawMarkers(CDC* pDC);
  virtual void DrawSelection(CDC* pDC);

 protected:
  // The strips' size before a font is measured: the system's scroll-bar width and height.
  static constexpr int kScrollBarWidth = 17;
  static constexpr int kScrollBarHeight = 17;

  // Layer mode: 0 draw everything directly, 1 compose from the scale layer, 2 render it.
  int layerMode_ = 0;
  CRect plot_;
  // The scale font (8-point "Courier New" for the graph's context); null until measured.
  CFont* GetScaleFont() const { return font_.get(); }
  // ANDs the scale layer (made when missing) over pDC at the area's place: its white leaves
  // what is drawn unchanged, its frame, lines and labels darken it.
  void ComposeScaleLayer(CDC* pDC);
  // Makes a layer of the given size, white: a memory context like the window's and its bitmap.
  // A layer of that size already there is cleared and kept (a bitmap is costly to allocate).
  static bool MakeLayer(Graph* graph, int width, int height, std::unique_ptr<CDC>& dc,
                        std::unique_ptr<CBitmap>& bitmap);
  // Renders a layer of the rectangle where: filled white, drawn in layout coordinates.
  static void RenderLayer(CDC* layerDC, CBitmap* bitmap, const CRect& where, const std::function<void(CDC*)>& draw);
  // Copies a layer onto pDC at where's top-left corner with a raster operation.
  static void CopyLayer(CDC* pDC, CDC* layerDC, CBitmap* bitmap, const CRect& where, DWORD rop);

  // A cached picture of a plot whose data are costly to draw (curves, signals): rendered again
  // only when missing or when the graph is flagged for a whole redraw, otherwise copied.
  class PlotCache {
   public:
    // How the graph's Draw runs: 0 everything directly, 1 the picture copied under the rest,
    // 2 the data alone, into the picture.
    int Mode() const { return mode_; }
    // The picture of a plot of that size (for a graph in a window).
    void Make(Graph* graph, const CRect& plot);
    void Drop();
    // A plot of another size drops the picture: the next paint makes one of the new size.
    void Fit(const CRect& plot);
    // A paint with the picture: `drawData` renders it when needed (in mode 2), then `paint`
    // composes the graph (in mode 1).
    void Paint(Graph* graph, const CRect& plot, const std::function<void(CDC*)>& drawData,
               const std::function<void()>& paint);
    void CopyTo(CDC* pDC, const CRect& plot) const;

   private:
    std::unique_ptr<CDC> dc_;
    std::unique_ptr<CBitmap> bitmap_;
    int mode_ = 0;
  };

 private:
  struct Segment {
    CPoint from, to;
  };
  void InitMembers();
  void MeasureText();
  // The line of one tick: the zero line, a grid line or a short tick, by the scale flags.
  void DrawScaleMark(CDC* pDC, bool zero, const Segment& zeroLine, const Segment& grid, const Segment& tick);
  CDC* CreateLayer();
  void DropLayer();
  void RenderLayer();

  std::string xUnit_;
  int xUnitId_ = -1;
  float x0_, x1_;
  float xLimit0_, xLimit1_;
  float xStep_ = 0;
  std::string name_;
  std::string yUnit_;
  int yUnitId_ = -1;
  float y0_, y1_;
  float yLimit0_, yLimit1_;
  float yDefault0_, yDefault1_;
  float yStep_ = 0;
  CRect vStrip_, hStrip_, topStrip_;
  std::unique_ptr<CFont> font_;
  int fontSize_ = 8;
  std::string fontFace_ = "Courier New";
  int textHeight_ = 0;
  int charWidth_ = 0;
  int scaleFlags_ = 7;
  BOOL stepsDirty_ = TRUE;
  std::unique_ptr<CDC> layerDC_;
  std::unique_ptr<CBitmap> layerBitmap_;
  BOOL selectable_ = FALSE;
  COLORREF scaleColor_ = kBlackScale;
  unsigned long long serial_ = 0;
};
