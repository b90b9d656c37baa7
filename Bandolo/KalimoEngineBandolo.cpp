/*
 * Runs a panel that records speech onto tracks and plays them back. Live blocks enter through
 * OnRealtimeBlock, which hands them to OnSpeechBlock for the level meter and, during a recording,
 * for queue_; OnIdle later empties that queue into trackFile_. recording_ and playing_ are never
 * both true, and selected_ names the track that both work on. paths_ holds the file of each track,
 * empty for a free one, until SaveSignals brings the files beside the document. BuildPages makes
 * the graphs once the display manager has a page, and DeleteGraphs must run before that page goes.
 */
#include "KalimoEngineBandolo.h"

#include <algorithm>
#include <cstdlib>

#include "CCmdUI.h"
#include "CMenu.h"
#include "Clock.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "FileIo.h"
#include "GraphText.h"
#include "GraphVUMeter.h"
#include "GraphWnd.h"
#include "MessageBeep.h"
#include "Trace.h"
#include "UserMessage.h"

using namespace torvi::engine;

namespace {

const FOURCC kSpeech = FourCC("wave");
// Rows of page 0 in the order BuildPages adds them. The transport row has four columns: buttons in
// 0 to 2, the meter in 3. DeleteGraphs looks for the graphs in these same cells, so both must
// change together.
constexpr int kTitleRow = 0;
constexpr int kTrackRow = 1;
constexpr int kTransportRow = 2;
constexpr int kMeterColumn = 3;

constexpr int kTrackText = 16010;
constexpr int kRecordedOnText = 16011;
constexpr int kFreeTrackText = 16012;
constexpr int kSelectFirstText = 16490;
constexpr int kEraseText = 16491;
constexpr int kWarningCaption = 4523;
constexpr int kWriteFailedText = 16492;
constexpr int kCreateFailedText = 16493;
// Track i takes text 16510 + i, so index 2 reads text 16512; the numbers that follow this one
// belong to the other tracks.
constexpr int kFirstTrackMenuText = 16510;
constexpr int kRecordMenuText = 4911;
constexpr int kPlayMenuText = 4912;
constexpr int kStopMenuText = 4913;

// Both arrays follow the order of the Transport enum, whose values index transport_: entry 2 is
// kRecord, with image 16120 and kCmdStartRecording. Reordering one alone would put the wrong
// picture or command on a button.
constexpr UINT kTransportImages[3] = {16100, 16110, 16120};
constexpr UINT kTransportCommands[3] = {kCmdPlay, kCmdStop, kCmdStartRecording};

// GetTrackPath returns a reference, so its answer for a bad index must be an object that outlives
// the call.
const std::string kNoPath;

// selected_ is -1 while no track is chosen, so this test also tells whether there is a selection.
bool ValidTrack(int track) { return track >= 0 && track < KalimoEngineBandolo::kTrackCount; }

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineBandolo(); }

KalimoEngineBandolo::KalimoEngineBandolo() {
  SetDocType("KIP", LoadText(16000).c_str());
  // The suite's table 17000 is the digital tape's.
  SetKeyTable(kDigitalTapeKeyTable);
}

// Stopping comes while the panel still exists, because it releases the transport buttons and
// refreshes the title. Inside a destructor the virtual OnStop resolves to this class's version.
KalimoEngineBandolo::~KalimoEngineBandolo() {
  // A recording in progress keeps what it has: the queue is written and the file closed.
  StopActivity();
  DeleteGraphs();
}

// ---- the panel ----

const std::string& KalimoEngineBandolo::GetTrackPath(int track) const {
  return ValidTrack(track) ? paths_[track] : kNoPath;
}

// A graph that is no longer registered reads as null here, as in the other getters, so callers
// must check the result.
GraphText* KalimoEngineBandolo::GetTitle() const { return Graph::IsRegistered(title_) ? title_ : nullptr; }

CButton* KalimoEngineBandolo::GetTrackButton(int track) const {
  if (!ValidTrack(track) || !Graph::IsRegistered(tracks_[track])) return nullptr;
  return tracks_[track]->GetButton();
}

CButton* KalimoEngineBandolo::GetTransportButton(Transport which) const {
  if (!Graph::IsRegistered(transport_[which])) return nullptr;
  return transport_[which]->GetButton();
}

GraphVUMeter* KalimoEngineBandolo::GetLevelMeter() const { return Graph::IsRegistered(meter_) ? meter_ : nullptr; }

void KalimoEngineBandolo::SetButtonState(CButton* button, BOOL pushed) {
  if (button != nullptr) button->SetState(pushed);
}

// Empties the page's cells, then deletes the graphs. A cell is cleared only if it still holds the
// graph stored here, so a graph put there by other code stays.
void KalimoEngineBandolo::DeleteGraphs() {
  DisplayManager* dm = GetDisplayManager();
  // The cells let go first: the page does not own these graphs.
  if (dm != nullptr && dm->GetPageCount() > 0) {
    // The page may have fewer rows than the panel, so a cell is looked up only when its row
    // exists.
    const int rows = dm->GetRowCount(0);
    if (rows > kTitleRow && dm->GetGraph(0, kTitleRow, 0) == title_ && title_ != nullptr)
      SetGraph(0, kTitleRow, 0, nullptr, nullptr, -1, -1, dm);
    for (int i = 0; i < kTrackCount; ++i)
      if (rows > kTrackRow && tracks_[i] != nullptr && dm->GetGraph(0, kTrackRow, i) == tracks_[i])
        SetGraph(0, kTrackRow, i, nullptr, nullptr, -1, -1, dm);
    for (int i = 0; i < 3; ++i)
      if (rows > kTransportRow && transport_[i] != nullptr && dm->GetGraph(0, kTransportRow, i) == transport_[i])
        SetGraph(0, kTransportRow, i, nullptr, nullptr, -1, -1, dm);
    if (rows > kTransportRow && meter_ != nullptr && dm->GetGraph(0, kTransportRow, kMeterColumn) == meter_)
      SetGraph(0, kTransportRow, kMeterColumn, nullptr, nullptr, -1, -1, dm);
  }
  // Deletes a graph only while it is registered, and nulls the pointer either way, so a second
  // DeleteGraphs finds nothing left to delete.
  auto drop = [](auto*& graph) {
    if (graph != nullptr && Graph::IsRegistered(graph)) delete graph;
    graph = nullptr;
  };
  drop(title_);
  for (GraphWnd*& g : tracks_) drop(g);
  for (GraphWnd*& g : transport_) drop(g);
  drop(meter_);
}

// Forgets the paths but leaves the files on disk. The panel is gone until BuildPages makes it
// again.
void KalimoEngineBandolo::ResetTracks() {
  DeleteGraphs();
  for (std::string& path : paths_) path.clear();
}

void KalimoEngineBandolo::BuildPages() {
  DisplayManager* dm = GetDisplayManager();
  // Without a page there are no cells to fill, so only the base class runs.
  if (dm == nullptr || dm->GetPageCount() == 0) {
    KalimoEngineMeasure::BuildPages();
    return;
  }
  // The old graphs go first: the assignments below would otherwise overwrite their pointers and
  // leak them.
  DeleteGraphs();
  SetPage(0, "", 0, 1, TRUE, dm);
  AddRow(0, 1, FALSE, dm);
  AddRow(0, kTrackCount, FALSE, dm);
  AddRow(0, 4, FALSE, dm);
  title_ = new GraphText("", "Times New Roman", 10, GraphText::kLeft, GraphText::kCentre);
  SetGraph(0, kTitleRow, 0, title_, nullptr, 0.1f, 0, dm);
  const std::string track = LoadText(kTrackText);
  for (int i = 0; i < kTrackCount; ++i) {
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s %d", track.c_str(), i + 1);
    tracks_[i] = new GraphWnd(new CButton, caption, kFirstTrackButton + i);
    SetGraph(0, kTrackRow, i, tracks_[i], nullptr, 0.25f, 0, dm);
  }
  for (int i = 0; i < 3; ++i) {
    transport_[i] = new GraphWnd(new CButton, kTransportImages[i], kTransportCommands[i]);
    SetGraph(0, kTransportRow, i, transport_[i], nullptr, 0, 0, dm);
  }
  meter_ = new GraphVUMeter(1);
  SetGraph(0, kTransportRow, kMeterColumn, meter_, nullptr, 0, 0, dm);
  // The buttons are new: the state they show comes again at their first drawing.
  firstIdle_ = false;
  // selected_ survives a rebuild but the pressed look does not, so it is given to the new button.
  if (ValidTrack(selected_)) SetButtonState(GetTrackButton(selected_), TRUE);
  KalimoEngineMeasure::BuildPages();
  UpdateTrackLabel();
}

void KalimoEngineBandolo::UpdateTrackLabel() {
  GraphText* title = GetTitle();
  if (title == nullptr || !ValidTrack(selected_)) return;
  SYSTEMTIME start;
  // A track that cannot be read, or holds no header, is a free track.
  if (paths_[selected_].empty() || !TapeTrackFile::ReadStartTime(paths_[selected_], &start)) {
    title->SetText("%s", LoadText(kFreeTrackText).c_str());
  } else {
    // Day, month, year without padding: a track started on 5 March 2001 shows 5/3/2001.
    title->SetText("%s %d/%d/%d", LoadText(kRecordedOnText).c_str(), start.wDay, start.wMonth, start.wYear);
  }
  title->Repaint(TRUE);
}

void KalimoEngineBandolo::SelectTrack(int track) {
  // Refusing a change while busy keeps selected_ on the track being recorded or played, which the
  // label and the file paths rely on.
  if (!ValidTrack(track) || recording_ || playing_) return;
  // The old button is released before the new one is pressed. In the other order, choosing the
  // same track again would leave its button up.
  if (ValidTrack(selected_)) SetButtonState(GetTrackButton(selected_), FALSE);
  selected_ = track;
  SetButtonState(GetTrackButton(track), TRUE);
  UpdateTrackLabel();
}

// ---- the live feed and the track writer ----

short KalimoEngineBandolo::BlockLevel(const short* samples, int count) {
  int level = 0;
  // Each sample is widened to int before abs, since 32768, the size of -32768, does not fit a
  // short. That block gives 32768 here and 32767 after the limit below.
  for (int i = 0; samples != nullptr && i < count; ++i) level = std::max(level, std::abs(static_cast<int>(samples[i])));
  return static_cast<short>(std::min(level, 32767));
}

void KalimoEngineBandolo::OnSpeechBlock(const short* samples, int count) {
  if (samples == nullptr || count <= 0) return;
  if (GraphVUMeter* meter = GetLevelMeter()) meter->SetLevel(BlockLevel(samples, count));
  // The samples are copied, so the queue does not depend on the feed's buffer after this call.
  if (recording_) queue_.emplace_back(samples, samples + count);
}

int KalimoEngineBandolo::OnRealtimeBlock() {
  int count = 0;
  const short* samples = GetRealtimeBuffer(kSpeech, &count);
  OnSpeechBlock(samples, count);
  return KalimoEngineMeasure::OnRealtimeBlock();
}

// Writes blocks oldest first until the queue is empty. On a failure it does the whole clean-up
// itself, so a caller that gets false has nothing left to close.
bool KalimoEngineBandolo::WriteQueue() {
  while (!queue_.empty()) {
    const std::vector<short>& block = queue_.front();
    // With no open file, written is false too, and the blocks take the same path as a failed
    // write.
    const bool written = trackFile_ && trackFile_->Append(block.data(), block.size());
    // block refers to the front element, so it may be removed only after Append and must not be
    // used below.
    queue_.pop_front();
    if (written) continue;
    // A full disk: the track keeps what it holds and the recording ends.
    queue_.clear();
    // The flag, button and file are settled before the message appears, so code that runs while it
    // is open finds no recording in progress.
    recording_ = false;
    SetButtonState(GetTransportButton(kRecord), FALSE);
    if (trackFile_) trackFile_->Close();
    trackFile_.reset();
    // The label reads the start time back from the file, so this follows the closing.
    UpdateTrackLabel();
    torvi::ShowUserMessage(LoadText(kWriteFailedText), GetAppTitle(), torvi::MB_OK);
    return false;
  }
  return true;
}

void KalimoEngineBandolo::FinishTrack() {
  // After a failed write the user has been told and the file is gone; going on would report the
  // same failure twice.
  if (!WriteQueue()) return;
  if (trackFile_) {
    // Close also reports failures the file remembered, so the track counts as complete only when
    // this returns true.
    if (!trackFile_->Close())
      torvi::ShowUserMessage(LoadText(kWriteFailedText), GetAppTitle(), torvi::MB_OK);
    trackFile_.reset();
  }
}

int KalimoEngineBandolo::OnIdle() {
  int more = KalimoEngineMeasure::OnIdle();
  if (!firstIdle_) {
    // The button keeps its state until its window is made: a print shows it as the view will.
    CButton* record = GetTransportButton(kRecord);
    // Until BuildPages has made the button, firstIdle_ stays false and the next idle call tries
    // again.
    if (record != nullptr) {
      // monitoring_ is 0 when LaunchRecorder returned 0 or has not run yet; Record is then greyed.
      if (monitoring_ == 0) record->EnableWindow(FALSE);
      firstIdle_ = true;
    }
  }
  if (!recording_) {
    // Blocks or a file left over after a recording has ended are finished here.
    if (!queue_.empty() || trackFile_) FinishTrack();
  } else if (!queue_.empty()) {
    const std::uint32_t now = torvi::TickCountMs();
    // Unsigned subtraction survives the tick counter's wrap: with lastWrite_ 50 ms before the wrap
    // and now at 60, the difference is 110, above 100, so the queue is written.
    if (now - lastWrite_ > kWritePeriodMs) {
      // Every queued block, not one: blocks come every 68 ms and the queue must not grow.
      if (WriteQueue()) lastWrite_ = now;
    }
    // Blocks still waiting are written on time even when the feed pauses.
    if (!queue_.empty()) more = 1;
  }
  return more;
}

// ---- transport ----

void KalimoEngineBandolo::OnStartRecording() {
  if (recording_ || playing_) {
    torvi::ui::MessageBeep();
    return;
  }
  if (!ValidTrack(selected_)) {
    torvi::ShowUserMessage(LoadText(kSelectFirstText), GetAppTitle(), torvi::MB_OK);
    return;
  }
  // Only a track with a path needs the erase question; a free one has nothing to lose.
  const bool free = paths_[selected_].empty();
  if (!free && torvi::ShowUserMessage(LoadText(kEraseText), LoadText(kWarningCaption), torvi::MB_OKCANCEL) !=
                   torvi::IDOK)
    return;
  SYSTEMTIME now;
  torvi::GetLocalTime(&now);
  const LONG rate = static_cast<LONG>(GetRealtimeSpeechRate());
  // The new file stays local until it is created, so on failure trackFile_, paths_ and recording_
  // keep their values.
  auto file = std::make_unique<TapeTrackFile>();
  // A track not saved yet is recorded again in the private temporary folder, as the first time.
  const bool temporary = free || TapeTrackFile::IsTemporaryTrack(paths_[selected_]);
  const bool created =
      temporary ? file->CreateTemporary(selected_, rate, now) : file->Create(paths_[selected_], rate, now);
  if (!created) {
    torvi::ShowUserMessage(LoadText(kCreateFailedText), GetAppTitle(), torvi::MB_OK);
    return;
  }
  // A track that already had a path keeps it; only a free one learns its temporary file here.
  if (free) paths_[selected_] = file->Path();
  trackFile_ = std::move(file);
  // Old blocks are dropped before recording_ is set, so the track begins with sound that arrives
  // from now on.
  queue_.clear();
  lastWrite_ = torvi::TickCountMs();
  recording_ = true;
  SetButtonState(GetTransportButton(kRecord), TRUE);
  SetModified(1);
}

void KalimoEngineBandolo::OnStop() {
  if (recording_) {
    // Clearing the flag first stops OnSpeechBlock from queueing; FinishTrack then writes what is
    // waiting and closes the file, and the label can read the finished track.
    recording_ = false;
    SetButtonState(GetTransportButton(kRecord), FALSE);
    FinishTrack();
    UpdateTrackLabel();
  }
  if (playing_) {
    AbortPlayback();
    playing_ = false;
    SetButtonState(GetTransportButton(kPlay), FALSE);
  }
}

void KalimoEngineBandolo::StopActivity() {
  // An open file counts as activity even with both flags off: OnStop then does nothing and
  // FinishTrack closes it. After a normal stop the second FinishTrack finds no work.
  if (recording_ || playing_ || trackFile_) {
    OnStop();
    FinishTrack();
  }
}

void KalimoEngineBandolo::OnPlay() {
  if (recording_ || playing_) {
    torvi::ui::MessageBeep();
    return;
  }
  if (!ValidTrack(selected_)) {
    torvi::ShowUserMessage(LoadText(kSelectFirstText), GetAppTitle(), torvi::MB_OK);
    return;
  }
  if (paths_[selected_].empty()) return;
  LONG rate = 0;
  std::vector<short> samples;
  // A track that cannot be read, or holds no sample, plays nothing.
  if (!TapeTrackFile::ReadSamples(paths_[selected_], &rate, &samples) || samples.empty() || rate <= 0) return;
  DataSignal signal;
  if (!signal.InitSamples(static_cast<unsigned>(rate), static_cast<unsigned>(samples.size()), samples.data())) return;
  // Without a playback server the track would go nowhere: the user hears why at once.
  if (!CanStartHearServer()) return;
  // The request is written before PlaySignal returns: the signal may go right after.
  if (!PlaySignal(&signal, 0, signal.GetDuration())) return;
  // Set only after every step has succeeded, so an early return above leaves the transport idle.
  playing_ = true;
  SetButtonState(GetTransportButton(kPlay), TRUE);
}

int KalimoEngineBandolo::OnHearStop(int status) {
  // Cleared before the base class runs, so recording, playing and track selection are allowed
  // again from there on.
  playing_ = false;
  SetButtonState(GetTransportButton(kPlay), FALSE);
  return KalimoEngineMeasure::OnHearStop(status);
}

// ---- commands ----

int KalimoEngineBandolo::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The command id is the low 16 bits of wParam; 1502 gives track 2.
  const UINT id = static_cast<UINT>(wParam & 0xFFFF);
  if (id >= kFirstTrackButton && id < kFirstTrackButton + kTrackCount) {
    SelectTrack(static_cast<int>(id - kFirstTrackButton));
    return 1;
  }
  return KalimoEngineMeasure::OnCommand(wParam, lParam);
}

void KalimoEngineBandolo::OnProgramCommand(int index) {
  if (index >= 0 && index < kTrackCount) {
    // The menu's track commands take the same path as the track buttons, so both follow the rules
    // of SelectTrack.
    OnCommand(kFirstTrackButton + index, 0);
    return;
  }
  KalimoEngineMeasure::OnProgramCommand(index);
}

void KalimoEngineBandolo::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  const bool selected = ValidTrack(selected_);
  const bool busy = recording_ || playing_;
  if (id == kCmdStartRecording || id == kCmdPlay) {
    state->Enable(selected && !busy ? TRUE : FALSE);
  } else if (id == kCmdStop) {
    state->Enable(selected && busy ? TRUE : FALSE);
  } else if (id >= kCmdProgramFirst && id < kCmdProgramFirst + kTrackCount) {
    // Track items stay enabled during a recording or playback; SelectTrack ignores them then.
    state->Enable(TRUE);
    state->SetCheck(static_cast<int>(id - kCmdProgramFirst) == selected_ ? 1 : 0);
  } else {
    KalimoEngineMeasure::OnUpdateCommandUI(state);
  }
}

void KalimoEngineBandolo::GetMenuFlags(DWORD* out) {
  if (out) *out = 45;
}

void KalimoEngineBandolo::AddFileMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdStartRecording, LoadText(kRecordMenuText).c_str());
    menu->AppendMenu(MF_STRING, kCmdStop, LoadText(kStopMenuText).c_str());
    menu->AppendMenu(MF_STRING, kCmdPlay, LoadText(kPlayMenuText).c_str());
  }
  KalimoEngineMeasure::AddFileMenuItems(menu);
}

void KalimoEngineBandolo::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr)
    for (int i = 0; i < kTrackCount; ++i)
      menu->AppendMenu(MF_STRING, kCmdProgramFirst + i, LoadText(kFirstTrackMenuText + i).c_str());
  KalimoEngineMeasure::AddActionMenuItems(menu);
}

void KalimoEngineBandolo::GetFrameLayout(int* showCommand, CRect* window, CPoint* maxSize, CPoint* maxPosition,
                                         CPoint* minTrackSize, CPoint* maxTrackSize) {
  KalimoEngineMeasure::GetFrameLayout(showCommand, window, maxSize, maxPosition, minTrackSize, maxTrackSize);
  // A fixed panel of 500 x 300.
  if (showCommand) *showCommand = SW_SHOWNORMAL;
  // 532 - 32 = 500 and 332 - 32 = 300, the same size as the limits below; changing the panel means
  // changing all four.
  if (window) *window = CRect(32, 32, 532, 332);
  if (maxSize) *maxSize = CPoint(500, 300);
  if (minTrackSize) *minTrackSize = CPoint(500, 300);
  if (maxTrackSize) *maxTrackSize = CPoint(500, 300);
}

// ---- initialisation and documents ----

void KalimoEngineBandolo::Initialize(DisplayManager* dm) {
  KalimoEngineMeasure::Initialize(dm);
  // The servers are launched once per engine, even if Initialize is called again.
  if (launched_) return;
  launched_ = true;
  LaunchHearServer();
  // The level meter follows the input from the start: the recorder runs in block mode.
  monitoring_ = LaunchRecorder("wave /minimize", 2);
  firstIdle_ = false;
}

int KalimoEngineBandolo::DetachDisplayManager(DisplayManager* dm) {
  // The graphs must leave the page while this manager is still the engine's, because DeleteGraphs
  // finds the page through GetDisplayManager.
  if (dm != nullptr && dm == GetDisplayManager()) DeleteGraphs();
  return KalimoEngineMeasure::DetachDisplayManager(dm);
}

int KalimoEngineBandolo::OpenDocument(const char* path, int) {
  // Activity ends before the paths are cleared, since finishing a track still uses its path for
  // the label. A null path then leaves an empty document with every track free.
  StopActivity();
  ResetTracks();
  selected_ = -1;
  if (path == nullptr) return 1;
  // The tracks live beside the document, whose own file holds only its keys.
  if (!CheckDocumentFile(path, false)) return 0;
  for (int i = 0; i < kTrackCount; ++i) {
    const std::string track = TapeTrackFile::TrackPath(path, i);
    if (!track.empty() && torvi::io::Exists(track)) paths_[i] = track;
  }
  return 1;
}

// Copies the file whole, header included, so rate and start time carry over. track must be a valid
// index; it is not checked here.
bool KalimoEngineBandolo::CopyTrack(int track, const std::string& to) {
  std::string contents;
  if (!torvi::io::ReadAll(paths_[track], contents)) return false;
  return torvi::io::WriteAllAtomic(to, contents);
}

int KalimoEngineBandolo::SaveSignals(const char* path, int take) {
  if (path == nullptr) return 0;
  // A track still being written is finished first: it is saved whole.
  StopActivity();
  for (int i = 0; i < kTrackCount; ++i) {
    if (paths_[i].empty()) continue;
    const std::string final = TapeTrackFile::TrackPath(path, i);
    // A track already at its final name needs no work, which is the usual case when saving again
    // under the same name.
    if (final.empty() || final == paths_[i]) continue;
    if (TapeTrackFile::IsTemporaryTrack(paths_[i])) {
      // The older file at the final name is replaced only once the new one is complete there.
      if (!torvi::io::Move(paths_[i], final)) {
        SetError(1, "%s", LoadText(16494).c_str());
        torvi::TraceFormat("Bandolo : cannot move %s to %s\n", paths_[i].c_str(), final.c_str());
        return 0;
      }
    } else if (!CopyTrack(i, final)) {
      // Saved under another name: the old document keeps its own tracks.
      SetError(1, "%s", LoadText(16494).c_str());
      torvi::TraceFormat("Bandolo : cannot copy %s to %s\n", paths_[i].c_str(), final.c_str());
      return 0;
    }
    // Updated track by track: if track 3 fails, tracks 0 to 2 already point at their new files and
    // another save to this path skips them.
    paths_[i] = final;
  }
  return KalimoEngineMeasure::SaveSignals(path, take);
}

int KalimoEngineBandolo::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  // Read for the files' sake; they change nothing.
  float ignoredFloat = 0;
  int ignoredInt = 0;
  GetDocFloat("ApplicationVariable1", &ignoredFloat);
  GetDocInt("ApplicationVariable2", &ignoredInt);
  firstIdle_ = false;
  return result;
}

int KalimoEngineBandolo::StoreDocument(DataArchive& archive) {
  // Both keys get fixed values; LoadDocument reads them back and drops them.
  SetDocFloat("ApplicationVariable1", 3.0f);
  SetDocInt("ApplicationVariable2", 2);
  return KalimoEngineMeasure::StoreDocument(archive);
}

int KalimoEngineBandolo::CloseDocument() {
  StopActivity();
  ResetTracks();
  selected_ = -1;
  trackFile_.reset();
  return KalimoEngineMeasure::CloseDocument();
}

// ---- the framework's own sheets and menus ----

int KalimoEngineBandolo::AddPropertyPages(CDlgKalimoPropertySheet*, int, int, int) { return 1; }

// This and the three methods below call KalimoEngine directly, so any version in
// KalimoEngineMeasure is passed over.
int KalimoEngineBandolo::OnOptionsClosed(int result) { return KalimoEngine::OnOptionsClosed(result); }

int KalimoEngineBandolo::OnPropertiesApply(int page, int row, int column) {
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineBandolo::OnPropertiesClosed(int result, int page, int row, int column) {
  return KalimoEngine::OnPropertiesClosed(result, page, row, column);
}

int KalimoEngineBandolo::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                             DisplayManager* dm) {
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}
