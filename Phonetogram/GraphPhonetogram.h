// The voice range profile: a logarithmic frequency axis over five octaves (G1 to G6) against a
// level axis in dB. Per whole Hz it keeps the softest and loudest level reached and how often each
// whole-dB level was reached, and draws the reached classes as grey boxes, the lower and upper
// contours with their centroid, a short trail of the latest points, note or Hz labels and an
// optional piano under the plot whose keys play their note. Grid, scales and piano change only
// with the layout or a range: they are kept as an image, ANDed over the classes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "DspUnitConv.h"
#include "Graph2D.h"

namespace phonetogram {

// The units of cUnitConverter the phonetogram converts between: Hz and semitones above C1.
inline constexpr int kUnitHz = 1;
inline constexpr int kUnitSemitones = 2;

}  // namespace phonetogram

// Who plays a note when a piano key is clicked (the phonetogram engine).
class PhonetogramNotePlayer {
 public:
  virtual ~PhonetogramNotePlayer() = default;
  // semitone: above C1 (7 is G1, 67 is G6).
  virtual void PlayNoteAtSemitone(int semitone) = 0;
};

class GraphPhonetogram : public Graph2D {
  DECLARE_RUNTIME_CLASS(GraphPhonetogram, Graph2D)

 public:
  // One cell per whole Hz. Entry 0 is the used flag, 1 the minimum and 2 the maximum level (whole
  // dB), entry k the number of points reached at k dB: levels run from 3 to 110 dB, so a point at
  // exactly 110 dB has an entry of its own.
  static constexpr int kCellCount = 2000;
  static constexpr int kHighestCell = kCellCount - 1;
  static constexpr int kCellEntries = 111;
  static constexpr float kLowestLevel = 3;
  static constexpr float kHighestLevel = 110;
  // The trail's ring; a trail of n slots shows n - 1 points.
  static constexpr int kTrailSlots = 12;
  static constexpr int kShortestTrail = 2;
  // The notes of the frequency axis: the G, A, C and E of each octave from G1 to G6.
  static constexpr int kTickCount = 21;
  static constexpr int kTickSemitones[kTickCount] = {7,  9,  12, 16, 19, 21, 24, 28, 31, 33, 36,
                                                     40, 43, 45, 48, 52, 55, 57, 60, 64, 67};
  // The piano's keys: G1 to G6.
  static constexpr int kLowestKey = 7;
  static constexpr int kHighestKey = 67;

  static constexpr COLORREF kClassColor = RGB(192, 192, 192);
  static constexpr COLORREF kContourColor = RGB(127, 0, 0);
  static constexpr COLORREF kGridColor = RGB(128, 128, 128);
  static constexpr COLORREF kOnTargetColor = RGB(255, 0, 0);
  static constexpr COLORREF kTrailColor = RGB(0, 0, 127);

  // player: told the semitone of a clicked key (may be null). noteStyle: 1 solfège names, other
  // values letter names. Ranges G1 to G6 and 40 to 110 dB, no point, free mode.
  GraphPhonetogram(PhonetogramNotePlayer* player, int noteStyle, int piano, int noteNames, int trailLength);
  ~GraphPhonetogram() override;

  // Points.
  void AddPoint(float frequency, float level);
  void AddTrailPoint(float frequency, float level);
  // from -1 clears every cell; otherwise the cells from `from` up to, not including, `to`, both
  // kept within 1 to 1999 (so 1999 itself is cleared with `to` 2000).
  void ClearCells(int from, int to);
  void ResetTrail();
  // The cell of a frequency (kept within 1 to 1999): minimum and maximum level as they were given
  // (a level read from a document keeps its tenths), 0 when unused. The classes and contours are
  // drawn at whole dB.
  void GetCell(int frequency, float* minLevel, float* maxLevel) const;
  // The count of points at a whole-dB level in a cell (0 outside the cell's entries).
  int GetCount(int frequency, int level) const;
  // Over the frequencies shown: lowest and highest frequency with a reached class, lowest minimum
  // and highest maximum level as given (120 and 0 without any).
  void GetProfileRanges(float* lowFrequency, float* highFrequency, float* lowLevel, float* highLevel) const;
  // The centroid of the contour points of the last drawing, in layout pixels; FALSE without any.
  BOOL GetCentroid(CPoint* centroid) const;
  // 1 when a new class appeared or a cell's minimum or maximum moved since the last call.
  int TestAndClearChanged();

  // Options.
  void SetFree(int free);
  int IsFree() const { return free_; }
  void SetTarget(int frequency);
  int GetTarget() const { return target_; }
  void SetPiano(int piano);
  int HasPiano() const { return piano_; }
  void SetNoteNames(int noteNames);
  int HasNoteNames() const { return noteNames_; }
  // Kept within 2 to 12 slots; the trail is emptied.
  void SetTrailLength(int length);
  int GetTrailLength() const { return trailLength_; }
  // The trail from the oldest point to the newest: (frequency, level) pairs.
  std::vector<std::pair<float, float>> GetTrail() const;

  // Layout read-outs.
  const CRect& GetPianoRect() const { return pianoRect_; }
  // The strip a click on the piano reaches: the keys' strip widened by half a key on each side.
  CRect GetPianoClickRect();
  CSize GetClassBoxSize() const { return classBox_; }
  float GetLevelStep() const { return levelStep_; }
  // The label of a tick note as drawn (note name or whole Hz).
  std::string GetTickLabel(int tick) const;
  float GetTickFrequency(int tick) const;
  // The left and right edge, in layout pixels, of the key of a semitone; FALSE when the key is
  // not shown.
  BOOL GetKeySpan(int semitone, int* left, int* right);
  // The semitone under a layout point of the piano; -1 when none.
  int KeyAt(CPoint point);

  // Graph.
  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 20; }
  void Paint(CDC* pDC) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;

  // Graph2D.
  float XFromPixel(int pixel) override;
  float YFromPixel(int pixel) override;
  int PixelFromX(float frequency) override;
  int PixelFromY(float level) override;
  CRect* GetPlotRect() override;
  void Layout() override;
  void ComputeVerticalStep() override;
  void ComputeHorizontalStep() override;
  void DrawVerticalScale(CDC* pDC) override;
  void DrawHorizontalScale(CDC* pDC) override;

  // Ranges: given in either order. Frequencies are kept within (0, 1999] Hz and levels within 3 to
  // 110 dB; a range that is empty or not finite once kept there is refused (FALSE, unchanged).
  virtual BOOL SetFrequencyRange(float lower, float upper);
  virtual BOOL SetLevelRange(float lower, float upper);
  virtual void GetFrequencyRange(float* lower, float* upper) const;
  virtual void GetLevelRange(float* lower, float* upper) const;
  // Copies the Graph2D part of another phonetogram graph (area, scales and so ranges) and lays
  // this one out again.
  void Assign(const Graph2D* other) override;

 private:
  using Cell = std::array<int, kCellEntries>;
  // A cell's softest and loudest level as given, beside their whole dB in the cell.
  struct Extent {
    float low = 0, high = 0;
  };
  struct TrailPoint {
    float frequency = 0, level = 0;
  };

  void DrawClasses(CDC* pDC);
  void DrawStatic(CDC* pDC);
  void DrawPiano(CDC* pDC);
  void DrawContours(CDC* pDC);
  void DrawTrail(CDC* pDC);
  void DrawBox(CDC* pDC, int x, int y, COLORREF color);
  // Offset along the frequency axis without the range test (a piano key half off the plot).
  double FrequencyOffset(double frequency) const;
  double LevelOffset(double level) const;
  double SemitoneFromOffset(double offset) const;
  bool OnTarget(float frequency) const;
  void Restatic();

  PhonetogramNotePlayer* player_;
  int noteStyle_;
  int piano_;
  int noteNames_;
  int trailLength_ = 7;
  std::unique_ptr<cUnitConverter> converter_;
  std::array<std::string, kTickCount> tickNames_;
  std::array<float, kTickCount> tickFrequencies_{};
  float lowerFrequency_ = 49, upperFrequency_ = 1568;
  float lowerLevel_ = 40, upperLevel_ = 110;
  float levelStep_ = 10;
  CRect topBand_, bottomBand_, pianoRect_;
  CSize classBox_{1, 1};
  std::array<TrailPoint, kTrailSlots> trail_{};
  int head_ = -1, tail_ = -1;
  int free_ = 1;
  int target_ = 0;
  int changed_ = 0;
  CPoint centroid_;
  BOOL hasCentroid_ = FALSE;
  std::unique_ptr<CDC> staticDC_;
  std::unique_ptr<CBitmap> staticBitmap_;
  bool staticDirty_ = true;
  std::vector<Cell> cells_;
  std::vector<Extent> extents_;
};
