// The shared base of the measurement programs' engines (rhinomanometry, glottal efficiency,
// maximal phonation time, velum leakage, vital capacity, digital tape): the application title,
// references to the loaded signals of the program's rows, their stored vertical scales, their
// graphs on page 0, the measure readout, the scale pages of the Options sheet, the "Begin" and
// "End" cursors, delayed actions run from the idle passes, and the end of a real-time session the
// engine started when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChannelScale.h"
#include "DelayedAction.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"

class CPropertyPage;
class GraphLabelledCursor;
class GraphSignal;
class cUnitConverter;

class KalimoEngineMeasure : public KalimoEngine {
 public:
  // A channel of page 0: its code, its row (-1: a stored scale without a row of its own), the
  // caption of its row label and scale page, the unit of its vertical scale (empty for speech),
  // and whether it keeps a stored scale (a scale page in Options).
  struct SignalRow {
    FOURCC code;
    int row;
    int captionId;
    const char* unit;
    bool scaled;
  };
  enum Boundary { kBegin, kEnd };

  // The base constructor with the instance "Kalimo" and the program registered in the list.
  KalimoEngineMeasure();
  // Ends a real-time session that this engine started (never an ordinary recording, which the
  // recorder finishes on its own).
  ~KalimoEngineMeasure() override;

  // The first line of string 128: the caption of the program's own message boxes.
  const std::string& GetAppTitle() const { return appTitle_; }
  const std::vector<SignalRow>& GetSignalRows() const { return rows_; }
  // The loaded signal of a row's channel (owned by the base engine), its graph and stored scale;
  // null when the channel has none.
  DataSignal* GetRowSignal(FOURCC code) const;
  GraphSignal* GetRowGraph(FOURCC code) const;
  ChannelScale* GetRowScale(FOURCC code);
  int GetResultsRow() const { return resultsRow_; }
  cUnitConverter* GetNoteNames() const { return noteNames_.get(); }

  // "Begin" and "End": labelled cursors on every graph of unit "ms". Setting one deletes the
  // previous one of that role first; a cursor is touched only while it is still live.
  GraphLabelledCursor* SetBoundary(Boundary which, float x);
  GraphLabelledCursor* GetBoundary(Boundary which) const;
  void DeleteBoundary(Boundary which);

  // Delayed actions: run once from the first idle pass more than their delay after their last
  // stamp. Returns the action's index for StampAction.
  int AddDelayedAction(std::uint32_t delayMs, std::function<void()> run);
  void StampAction(int index);
  void CancelAction(int index);
  const DelayedAction* GetAction(int index) const;

  // The pages the Options sheet holds while it is open.
  std::size_t GetOptionPageCount() const { return optionPages_.size(); }

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  int OpenDocument(const char* path, int multi) override;
  int CloseDocument() override;
  void BuildPages() override;
  void UpdateTitles() override;
  int OnIdle() override;
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override;
  int OnOptionsClosed(int result) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;
  void OnMeasures() override;
  int OnCursorActivated(GraphMarker* marker, int on) override;
  int OnCursorMoved(GraphMarker* marker) override;

 protected:
  // The commands that work on the shown take: the view's moves and scales, the manual zone and a
  // new, saved or printed document. A program enables them only while its main channel is loaded.
  static bool IsTakeCommand(UINT id);

  // Called by the program's constructor: the channels of page 0, the row whose label reads
  // "Results" (-1: none), the note-name converter (F0 readouts with note names).
  void SetSignalRows(std::vector<SignalRow> rows);
  void SetResultsRow(int row) { resultsRow_ = row; }
  // The rows of page 0 set up by the initialisation (0: the base's single cell).
  void SetPageRows(int rows) { pageRows_ = rows; }
  void UseNoteNames();
  // The program's key table: its own entries for that id, with the view keys added when asked.
  void UseKeyTable(int table, std::vector<torvi::engine::KeyEntry> own, bool viewKeys);

  // Reads every row's stored scale again (construction and each page building).
  void LoadRowScales();
  // One graph per loaded channel of a row, in its row of page 0, scaled by its stored scale.
  void BuildSignalRows();
  void FreeSignalRows();
  void ShowMeasureReadout();

  // The program's own parts: its graphs, cursors and references dropped when a document opens or
  // closes; its signals fetched after an open; its items of the right-button menu (before the
  // base's); its part of a shown Options sheet. A program's destructor clears its own part: the
  // base's destructor no longer reaches the program's overrides.
  virtual void ClearProgram() {}
  virtual void FetchSignals() {}
  virtual void AddProgramContextItems(CMenu*, int /*page*/, int /*row*/, int /*column*/) {}
  virtual void AddProgramOptionPages(CDlgKalimoPropertySheet*) {}
  virtual void DeleteProgramPages() {}

 private:
  struct RowState {
    DataSignal* signal = nullptr;
    GraphSignal* graph = nullptr;
    ChannelScale scale;
  };
  struct Action {
    DelayedAction delay;
    std::function<void()> run;
  };
  int IndexOf(FOURCC code) const;
  void ClearDocumentObjects();
  void DeleteOptionPages();

  std::string appTitle_;
  std::vector<SignalRow> rows_;
  std::vector<RowState> state_;
  int resultsRow_ = -1;
  int pageRows_ = 0;
  std::unique_ptr<cUnitConverter> noteNames_;
  GraphLabelledCursor* boundaries_[2] = {nullptr, nullptr};
  unsigned long long boundarySerials_[2] = {0, 0};
  std::vector<Action> actions_;
  std::vector<std::unique_ptr<CPropertyPage>> optionPages_;
};
