// The engine of the digital tape recorder and player: five tracks of speech recorded from the
// recorder's real-time blocks and played back. It declares no channel: its tracks live in track
// files named after the document, and a track recorded before the document has a name waits in
// the temporary folder until the document is saved. The window is a small fixed panel: a title,
// five track buttons, the Play, Stop and Record buttons and a level meter that follows the live
// input from the program's start.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "KalimoEngineMeasure.h"
#include "TapeTrackFile.h"

class GraphText;
class GraphVUMeter;
class GraphWnd;
class CButton;

class KalimoEngineBandolo : public KalimoEngineMeasure {
 public:
  static constexpr int kTrackCount = TapeTrackFile::kTrackCount;
  static constexpr UINT kFirstTrackButton = 1500;
  // Queued blocks are written once this long has passed since the last write.
  static constexpr std::uint32_t kWritePeriodMs = 100;
  enum Transport { kPlay, kStop, kRecord };

  KalimoEngineBandolo();
  ~KalimoEngineBandolo() override;

  // State.
  int GetSelectedTrack() const { return selected_; }
  bool IsRecordingTrack() const { return recording_; }
  bool IsPlayingTrack() const { return playing_; }
  const std::string& GetTrackPath(int track) const;
  std::size_t GetQueuedBlockCount() const { return queue_.size(); }
  // The panel's parts while the page holds them, else null.
  GraphText* GetTitle() const;
  CButton* GetTrackButton(int track) const;
  CButton* GetTransportButton(Transport which) const;
  GraphVUMeter* GetLevelMeter() const;
  // The largest |sample| of a block, held at 32767 (a full-scale negative sample lights the clip
  // lamp instead of wrapping).
  static short BlockLevel(const short* samples, int count);

  // A block of the live speech feed: the level shown, and the block queued while recording.
  void OnSpeechBlock(const short* samples, int count);
  // Track selection (the track buttons, and commands 5200 to 5204).
  void SelectTrack(int track);
  void UpdateTrackLabel();
  void ResetTracks();

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
  void AddFileMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  void GetFrameLayout(int* showCommand, CRect* window, CPoint* maxSize, CPoint* maxPosition, CPoint* minTrackSize,
                      CPoint* maxTrackSize) override;
  void BuildPages() override;
  int OpenDocument(const char* path, int multi) override;
  int SaveSignals(const char* path, int take) override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int CloseDocument() override;
  int OnIdle() override;
  int OnRealtimeBlock() override;
  int OnHearStop(int status) override;
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnProgramCommand(int index) override;
  void OnStartRecording() override;
  void OnStop() override;
  void OnPlay() override;
  void OnUpdateCommandUI(CCmdUI* state) override;
  // The digital tape has no sheets of its own and no right-button items: the framework's own.
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnOptionsClosed(int result) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;

 private:
  // Writes every queued block to the track file; false (the recording stopped, the user told)
  // when the file took fewer bytes than asked.
  bool WriteQueue();
  // The queue written and the track file closed.
  void FinishTrack();
  // Ends a recording or a playback in progress (closing, opening, saving, quitting).
  void StopActivity();
  void DeleteGraphs();
  void SetButtonState(CButton* button, BOOL pushed);
  // Save As: the tracks kept under another document's name are copied under the new one.
  bool CopyTrack(int track, const std::string& to);

  int selected_ = -1;
  bool recording_ = false;
  bool playing_ = false;
  int monitoring_ = 0;
  bool launched_ = false;
  bool firstIdle_ = false;
  GraphText* title_ = nullptr;
  GraphWnd* tracks_[kTrackCount] = {};
  GraphWnd* transport_[3] = {};
  GraphVUMeter* meter_ = nullptr;
  std::unique_ptr<TapeTrackFile> trackFile_;
  std::string paths_[kTrackCount];
  std::deque<std::vector<short>> queue_;
  std::uint32_t lastWrite_ = 0;
};
