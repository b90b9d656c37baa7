// The sonagram of the visible time window as an image: time in ms across, frequency in Hz up,
// each point's value as one of a few grey or colour shades (thresholds from the sonagram's
// mean and deviation). It follows the shared time window like every time graph; the image
// belongs to one window, so a window change drops it until the next sonagram arrives. In a view
// the image is rendered once into a layer of the plot's size and copied at each paint; printers
// and pictures get it drawn directly at their resolution.
#pragma once

#include <vector>

#include "GraphTemporal.h"
#include "SonaImage.h"

class cSonaCompute;

class GraphSona : public GraphTemporal {
 public:
  // The sonagram is not owned and may be null; zoom above 0 and grey 0 or more replace the
  // defaults (zoom 1, grey shades).
  GraphSona(cSonaCompute* data, float zoom, int grey);
  ~GraphSona() override;

  // A new sonagram (the same rules for zoom and grey); null shows scales and background only.
  virtual void SetSonaData(cSonaCompute* data, float zoom, int grey);
  virtual BOOL HasSonaData() const { return data_ != nullptr ? TRUE : FALSE; }
  virtual void Assign(const GraphSona* other) { GraphTemporal::Assign(other); }
  using GraphTemporal::Assign;

  // Grey (1) or colour (0) shades; the count is kept within 2 to 63.
  void SetColours(int grey, int shadeCount);
  // The caller sets the vertical scale that goes with it.
  void SetZoom(float zoom);
  cSonaCompute* GetSonaData() const { return data_; }
  float GetZoom() const { return zoom_; }
  int IsGrey() const { return grey_; }
  int GetShadeCount() const { return shades_; }
  const std::vector<float>& GetThresholds() const { return thresholds_; }
  COLORREF GetLevelColour(int level) const;
  // The level of every plot pixel as the next rendering draws it (row 0 at the bottom).
  std::vector<unsigned char> GetLevelImage() const;

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  // True colour everywhere: the image needs no palette.
  CPalette* GetPalette() override { return nullptr; }
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 24; }
  void Paint(CDC* pDC) override;
  void SetTimeWindow(float t0, float t1) override;

 protected:
  // The image of the plot, at its place in pDC's coordinates: on a raster display as runs of
  // each level, on printers and pictures as one image at the target's resolution.
  void DrawImage(CDC* pDC);
  // The runs of each level's pixels in every column, into that plot rectangle of pDC.
  void DrawColumns(CDC* pDC, const CRect& plot);
  void GetSonaWindow(float& t0, float& t1) const { t0 = sonaStart_; t1 = sonaEnd_; }

 private:
  void MakeThresholds();

  float sonaStart_, sonaEnd_;
  cSonaCompute* data_ = nullptr;
  int grey_ = 1;
  PlotCache layer_;
  float zoom_ = 1.0f;
  std::vector<float> thresholds_;
  int shades_ = 12;
  COLORREF colours_[torvi::graph::kSonaTableSize] = {};
};
