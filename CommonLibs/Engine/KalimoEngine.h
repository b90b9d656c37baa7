// The engine of an analysis program: one per process, reached through KalimoEngine::Get(). The
// application, document, frame and view forward everything about the program's content to it
// (documents, idle time, menus, printing, commands, the inter-program messages); a program
// derives its own engine, overrides the virtual operations it needs and defines CreateEngine.
#pragma once

#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CMenu.h"
#include "CPoint.h"
#include "CPrintInfo.h"
#include "CRect.h"
#include "ChannelDeclaration.h"
#include "DataArchive.h"
#include "DataExperiment.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "RecordingInfo.h"
#include "SignalEntry.h"
#include "WindowMessage.h"

class CCmdUI;
class CDC;
class CDlgKalimoPropertySheet;
class CPropertyPage;
class ClipboardPicture;
class cUnitConverter;
struct ChannelScale;
struct DistribSettings;
class CKalimoMFCDoc;
class CKalimoMFCView;
class CMainFrame;
class CMenu;
class CWnd;
class DisplayManager;
class Graph;
class Graph2D;
class GraphCursor;
class GraphMarker;
class PlaybackClient;
class RecorderClient;
namespace torvi::sys {
class WindowEndpoint;
}  // namespace torvi::sys

class KalimoEngine;
// Each program defines it: allocates and constructs the program's engine.
KalimoEngine* CreateEngine();

class KalimoEngine {
 public:
  // The inter-program and worker-thread messages the engine registers, in registration order.
  enum Message {
    kEndOfAcquisition,      // "UVOEOA"
    kAbortAcquisition,      // "UVOABORTACQ"
    kEndOfThread,           // "TORVIENDOFTHREAD"
    kBeginOfThread,         // "TORVIBEGINOFTHREAD"
    kHearStart,             // "TORVIHEARSTART"
    kHearStop,              // "TORVIHEARSTOP"
    kHearPoll,              // "TORVIHEARPOLL"
    kHearAbort,             // "TORVIHEARABORT"
    kRecordPoll,            // "TORVIRECORDPOLL"
    kRecordEndPoll,         // "TORVIRECORDENDPOLL"
    kRecordBringToTop,      // "TORVIRECORDBRINGTOTOP"
    kRecordHardwareSetting, // "TORVIRECORDHARDWARESETTING"
    kIntensityCalibrated,   // "TORVIRECORDINTENSITYCALIBRATEENDED"
    kHearRestart,           // "TORVIHEARRESTART"
    kMessageCount
  };
  static constexpr int kMaxErrorText = 256;
  static constexpr int kMaxDocText = 512;
  static constexpr int kFirstThreadId = 40000;

  KalimoEngine(const char* registryInstance, int registerApplication);
  virtual ~KalimoEngine();
  KalimoEngine(const KalimoEngine&) = delete;
  KalimoEngine& operator=(const KalimoEngine&) = delete;
  // The process's engine, or null.
  static KalimoEngine* Get();
  // True while no user is there to answer (a print from the command line): a question the engine
  // would ask takes the answer of a cancelled dialog, and no recorder or playback server starts
  // (it would outlive the print with nobody to serve).
  static void SetUnattended(bool unattended);
  static bool IsUnattended();

  // Channels and document type (called by the derived constructor).
  int AddChannel(FOURCC code, int state);
  void SetDocType(const char* extension, const char* filter);
  int IsChannelUsed(FOURCC code) const;
  const std::vector<ChannelDeclaration>& GetChannels() const { return channels_; }
  const char* GetDocExtension();
  const char* GetDocFilter();

  // Signals of the document; a take of 0 is the last take.
  int GetSignalCount(int take = 0) const;
  DataSignal* GetSignalAt(int index, int take = 0, int* id = nullptr) const;
  DataSignal* GetSignal(FOURCC code, int take = 0) const;
  DataSignal* GetGraphSignal(const Graph* graph) const;
  // The engine owns the signal once an id is returned; on -1 it stays the caller's.
  int AddSignal(const char* name, DataSignal* signal, int take = 0);
  int RemoveSignal(int id, int take = 0);
  void LinkGraph(const DataSignal* signal, Graph* graph);
  void UnlinkGraph(const Graph* graph);
  const char* GetSignalFileExtension(FOURCC code);
  int SetRowGraph(int page, int row, Graph* graph, DataSignal* signal, float heightFraction,
                  DisplayManager* dm = nullptr);
  int SetGraph(int page, int row, int column, Graph* graph, DataSignal* signal, float rowHeightFraction,
               float columnWidthFraction, DisplayManager* dm = nullptr);
  int GetLastTake() const { return nextTake_ - 1; }
  int GetNextSignalId() const { return nextId_; }
  const char* GetSignalPath(int index, int take = 0) const;

  // Pages of a display manager (the view's current one by default).
  int GetPageCount(DisplayManager* dm = nullptr) const;
  int GetCurrentPage(DisplayManager* dm = nullptr) const;
  int GetRowCount(int page, DisplayManager* dm = nullptr) const;
  int AddPage(const char* title, int rows, int columns, BOOL withLabels, DisplayManager* dm = nullptr);
  int AddRow(int page, int columns, BOOL withLabels, DisplayManager* dm = nullptr);
  void SetPage(int page, const char* title, int rows, int columns, BOOL withLabels, DisplayManager* dm = nullptr);
  void SetRowLabel(int page, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void SetLabel(int page, int row, int column, const char* format, ...) __attribute__((format(printf, 5, 6)));
  DisplayManager* GetDisplayManager() const;

  // Errors: the last one recorded, and its report.
  void SetError(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  const char* GetErrorText() const { return errorText_; }
  int GetErrorCode() const { return errorCode_; }

  // Services.
  const char* LoadResString(int id);
  // The program's text of that id as a string of its own (LoadResString's buffer is overwritten by
  // the next call); empty when the table lacks it.
  static std::string LoadText(int id);
  // A loaded string with the argument in place of its first "%s".
  static std::string FillPattern(const char* pattern, const char* argument);
  int GetNextId() { return idCounter_++; }
  CKalimoMFCView* GetView() const { return view_; }
  CMainFrame* GetMainFrame() const { return mainFrame_; }
  CKalimoMFCDoc* GetDocument() const { return document_; }
  void SetDocument(CKalimoMFCDoc* document) { document_ = document; }
  void GetPatient(LibPatientInfo* out) const;
  void SetPatient(const LibPatientInfo* patient);
  void SetModified(int modified);
  int IsModified() const { return modified_; }
  LibRegistry* GetRegistry() const { return registry_.get(); }
  UINT GetMessageNumber(Message which) const { return messages_[which]; }
  DWORD GetMenuFlagsStored() const { return menuFlags_; }
  int IsRecordingForbidden() const { return recordingForbidden_; }
  int IsRecorderActive() const { return recorderActive_; }
  // The mode the active recorder was started in (0 ordinary, 1 real-time values, 2 blocks); -1
  // while none is active.
  int GetRecorderMode() const { return recorderActive_ ? recorderMode_ : -1; }
  // 1 when Initialize captured joystick 1 for the program (it is lent to the recorder while one
  // records); 0 without a joystick or when another program held it.
  int IsJoystickCaptured() const { return joystickCaptured_; }
  void SetRecorderActive(int active) { recorderActive_ = active; }
  int LaunchHearServer();
  // The program's title: the first line of string 128.
  static std::string GetProgramTitle();
  // Whether the recorder, or the playback server, that the user asks for can be started. When its
  // program is not installed the user is told which one is missing and where it was looked for,
  // and the answer is false, before anything (the open document) is given up for it.
  bool CanStartRecorder();
  // A playback server that is not running is started again (as at start-up) and waited for; the
  // user is told when it cannot be.
  static constexpr unsigned kHearServerStartMs = 10000;
  bool CanStartHearServer();

  // Recorders (KalimoEngineRecorder.cpp): mode 0 an ordinary recording, 1 real-time values,
  // any other value real-time blocks. The recorder's state lives in one RecorderClient. A
  // recorder that cannot be started, or whose board or files another program holds, is reported
  // to the user (naming that program); 0 then. EndRecorderSession ends this program's live
  // recorder whenever it still runs; it answers whether a session was active.
  int LaunchRecorder(const char* arguments, int mode);
  int EndRecorderSession();
  int ReadRecordMap();
  static int GetRealtimeSlot(FOURCC code);
  // The slot buffer of the code and its count; null when no recorder is active or no slot.
  const short* GetRealtimeBuffer(FOURCC code, int* count);
  int SendRecorderHardwareSetting(FOURCC code, int option);
  // The rate of the "wave" and "wav2" blocks of the real-time feed: the record map carries no
  // rate, and the two recorders differ (22050 Hz for the sound-card recorder, 25000 Hz for the
  // board recorder). Answered from the recorder this engine last started, or, before any start,
  // from the one the registry names.
  static constexpr unsigned kSoundCardSpeechRate = 22050;
  static constexpr unsigned kBoardSpeechRate = 25000;
  unsigned GetRealtimeSpeechRate();
  // The rate of the recorder with that file name ("Tapiro.exe" in any case, with or without
  // ".exe", is the sound-card recorder; any other is the board recorder).
  static unsigned SpeechRateOfRecorder(const std::string& recorderFile);
  // The record command as the user gives it (command 5001, joystick button 1): through the
  // view's save prompt into a new document named "Record" when there is a view.
  void RecordIntoNewDocument();

  // Playback (KalimoEnginePlayback.cpp).
  int PlaySignal(DataSignal* signal, float fromMs, float toMs);
  int AbortPlayback();
  int IsPlaying() const;
  // The playback cursor while it exists (it is checked against the marker registry), else null.
  GraphCursor* GetPlaybackCursor() const;

  // The handle other programs address this program by (the recorders' "rtv"/"rtb" client, the
  // playback request's window); made on first use, it also receives the suite's broadcasts.
  HWND GetMainWindowHandle();

  // Document keys. Numbers are written and read in the C locale, whatever the user's locale.
  void SetDocFloat(const char* key, float value);
  void SetDocInt(const char* key, int value);
  void SetDocText(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int GetDocFloat(const char* key, float* value) const;
  int GetDocInt(const char* key, int* value) const;
  // Copies at most outSize - 1 characters.
  int GetDocText(const char* key, char* out, std::size_t outSize) const;
  // Takes the key out of the document (which is then modified); 1 when it was there.
  int RemoveDocKey(const char* key);
  void GetRecordingInfo(RecordingInfo* out) const;
  // The document file beside a signal path: its extension replaced by the document extension.
  std::string DocumentFilePath(const char* path);
  // Whether the file named for opening may be a document of this program: a path that names no
  // file (a recording's take, a document whose own file is missing), an experiment file, or, when
  // `signalFiles` and the program declares channels, a signal file. Otherwise the error is set
  // ("File %s is invalid"): an empty or foreign file never opens as an empty document.
  bool CheckDocumentFile(const char* path, bool signalFiles = true);

  // Virtual operations, in the order of the engine's table.
  virtual void Initialize(DisplayManager* dm);
  virtual void OnInitialUpdate(DisplayManager* dm);
  virtual void BuildPages();
  virtual int DetachDisplayManager(DisplayManager* dm);
  virtual int HasMenus();
  virtual void GetMenuFlags(DWORD* out);
  virtual void AddFileMenuItems(CMenu* menu);
  virtual void AddEditMenuItems(CMenu* menu);
  virtual void AddViewMenuItems(CMenu* menu);
  virtual void AddActionMenuItems(CMenu* menu);
  virtual void AddToolsMenuItems(CMenu* menu);
  virtual void GetFrameLayout(int* showCommand, CRect* window, CPoint* maxSize, CPoint* maxPosition,
                              CPoint* minTrackSize, CPoint* maxTrackSize);
  virtual int OpenDocument(const char* path, int multi);
  virtual int SaveSignals(const char* path, int take);
  virtual int LoadDocument(DataArchive& archive);
  virtual int StoreDocument(DataArchive& archive);
  virtual int CloseDocument();
  virtual int OnIdle();
  virtual int SelectGraph(int page, int row, int column, int select, DisplayManager* dm);
  virtual int OnCurrentPageChanged(int page, DisplayManager* dm);
  virtual int OnViewRangeChanged(float start, float end);
  virtual int OnCursorActivated(GraphMarker* marker, int on);
  virtual int OnCursorMoved(GraphMarker* marker);
  virtual int OnSelectionChanged(Graph2D* graph, float start, float end);
  virtual int OnEndOfAcquisition();
  virtual int OnRealtimeValue(FOURCC code, float value);
  virtual int OnRealtimeBlock();
  virtual int OnIntensityCalibrationEnded();
  virtual int OnBeginOfThread(int id, LPARAM data);
  virtual int OnEndOfThread(int id, LPARAM data);
  virtual int OnHearStart();
  virtual int OnHearPoll(float ms);
  virtual int OnHearStop(int status);
  virtual int ReportError(int code, const char* text);
  virtual int OnContextMenu(int page, int row, int column, int x, int y, DisplayManager* dm);
  virtual int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm);
  // Fills the print headers: title and page text of 80 characters, patient text of 256.
  virtual int OnPrint(char* title, char* pageText, char* patientText, CPrintInfo* info);
  virtual int OnJoystickButton(int button, int pressed);
  virtual int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column);
  virtual int OnPropertiesClosed(int result, int page, int row, int column);
  virtual int EndProperties(int result, int page, int row, int column, DisplayManager* dm);
  virtual int OnPropertiesApply(int page, int row, int column);
  virtual int OnPropertiesOK(int page, int row, int column);
  virtual int AddOptionPages(CDlgKalimoPropertySheet* sheet);
  virtual int OnOptionsClosed(int result);
  virtual int OnOptionsApply();
  virtual int OnCommand(WPARAM wParam, LPARAM lParam);
  virtual void OnSize(UINT type, int cx, int cy, DisplayManager* dm);
  virtual int OnSetCursor(DisplayManager* dm, UINT hitTest, UINT message);
  virtual void OnRecord();
  virtual void OnPlayback();
  virtual void StartRealtimeRecorder();
  virtual void StopRealtimeRecorder();
  virtual void ZoomIn();
  virtual void ZoomOut();
  virtual void FullPage();
  virtual void MoveLeft();
  virtual void MoveRight();
  virtual void MoveUp();
  virtual void MoveDown();
  virtual void ScaleIn();
  virtual void ScaleOut();
  virtual void FullScale();
  virtual void ShowPage1();
  virtual void ShowPage2();
  virtual void ShowPage3();
  virtual void OnMeasures();
  virtual void OnInformation();
  virtual void OnProperties();
  virtual void OnOptions();
  virtual void UpdateTitles();
  virtual void OnStop();
  virtual void OnStartRecording();
  virtual void OnStopRecording();
  virtual void OnPlay();
  virtual void OnCalibrateIntensity();
  virtual void OnRecallCalibration();
  virtual int OnManualZone();
  // Commands 5200 to 5232 of the program: index 0 to 32.
  virtual void OnProgramCommand(int index);
  virtual void OnUpdateCommandUI(CCmdUI* state);
  virtual void OnUpdatePageSwitchUI(CCmdUI* state);
  virtual void OnCopy();
  virtual int PreTranslateMessage(MSG* msg);

  // The recording information dialog, shown modally on the block (IDOK or IDCANCEL). The
  // common dialogs install it: the engine itself holds no widgets.
  using InformationDialogRunner = int (*)(RecordingInfo* info, CWnd* parent);
  static void SetInformationDialogRunner(InformationDialogRunner runner);
  // Where the patient, date and modified state are shown (the main frame's status bar).
  struct StatusPanes {
    virtual ~StatusPanes() = default;
    virtual void SetPatientPane(const char* text) = 0;
    virtual void SetDatePane(const char* text) = 0;
    virtual void SetModifiedPane(BOOL modified) = 0;
    // Pane 4: the cursor or selection position; pane 5: the selection length or zone width.
    virtual void SetCursorPane(const char*) {}
    virtual void SetSelectionPane(const char*) {}
  };
  // Where Record goes when a view shows the document (the view itself): the open document is
  // offered for saving, emptied as "Record", and the recorder starts.
  struct RecordTarget {
    virtual ~RecordTarget() = default;
    virtual void RecordIntoNewDocument() = 0;
  };
  void AttachFrame(CMainFrame* frame, StatusPanes* panes, CKalimoMFCView* view, CWnd* viewWindow);

  // The graph-properties and Options sheets. The common dialogs install the runner (the engine
  // itself holds no widgets); without one, Properties and Options do nothing.
  struct PropertySheetRunner {
    virtual ~PropertySheetRunner() = default;
    // A new sheet titled `caption` for that cell of the engine's pages (page -1: Options).
    virtual CDlgKalimoPropertySheet* CreateSheet(const char* caption, KalimoEngine* engine, int page, int row,
                                                 int column, CWnd* parent) = 0;
    // The common vertical scale page and distribution page on a graph, added to the sheet; the
    // engine keeps them until EndProperties.
    virtual CPropertyPage* AddScalePage(CDlgKalimoPropertySheet* sheet, Graph2D* graph, int captionId) = 0;
    // The scale page on a channel's stored scale (no graph shows the channel).
    virtual CPropertyPage* AddScalePage(CDlgKalimoPropertySheet* sheet, ChannelScale* record, int captionId) = 0;
    virtual CPropertyPage* AddDistribPage(CDlgKalimoPropertySheet* sheet, Graph2D* graph, int captionId) = 0;
    // The distribution page on a stored distribution block (no graph shows it yet).
    virtual CPropertyPage* AddDistribPage(CDlgKalimoPropertySheet*, DistribSettings*, int) { return nullptr; }
    // Shows the sheet modally: IDOK or IDCANCEL.
    virtual int ShowSheet(CDlgKalimoPropertySheet* sheet) = 0;
    virtual void DeleteSheet(CDlgKalimoPropertySheet* sheet) = 0;
  };
  static void SetPropertySheetRunner(PropertySheetRunner* runner);
  // The sheet shown by Properties or Options, null when none.
  CDlgKalimoPropertySheet* GetOpenPropertySheet() const { return openSheet_; }

  // A channel's vertical scale from the channel table and the program profile ("<name>
  // MaxScale", "<name> MinScale": "Auto" or a number); the default pair is left as it is.
  void GetChannelScale(FOURCC code, ChannelScale* out);
  // How a signal's graph takes its vertical scale: the stored ends win; an automatic end takes
  // the graph's default range (kGraphDefault, the engine's pages), or the channel's range fitted
  // to the signal's own (kSignalRange: a curve keeps a tenth to spare, so that its highest values
  // stay clear of the frame; an empty range becomes -1 to 1).
  enum class ScalePolicy { kGraphDefault, kSignalRange };
  static void ScaleSignalGraph(Graph2D* graph, FOURCC code, const DataSignal* signal, const ChannelScale* stored,
                               const char* unit, ScalePolicy policy);
  // A signal's graph in its row of a page (column 0), linked to the signal, scaled by the policy
  // for the channel with that unit and stored scale (null: none stored), with the selection band
  // on: the one way a program places a signal row. A height fraction below 0 keeps the row's
  // height.
  struct RowScale {
    FOURCC code;
    const char* unit;
    const ChannelScale* stored;
    ScalePolicy policy;
  };
  int SetSignalRow(int page, int row, Graph2D* graph, DataSignal* signal, float heightFraction, const RowScale& scale,
                   DisplayManager* dm = nullptr);
  // One scale page per channel for an Options sheet: on the channel's graph when it is shown and
  // still registered, else on its stored scale; each added to the sheet (none without the common
  // dialogs). The caller keeps the pages until the sheet has closed.
  struct ScalePageSource {
    Graph2D* graph;
    ChannelScale* record;
    int captionId;
  };
  std::vector<std::unique_ptr<CPropertyPage>> AddChannelScalePages(CDlgKalimoPropertySheet* sheet,
                                                                   const std::vector<ScalePageSource>& sources);
  // One distribution page per source for an Options sheet: on its graph when the graph is still
  // registered and, for a distribution graph, holds values; else on its stored block. The caller
  // keeps the pages until the sheet has closed.
  struct DistribPageSource {
    Graph2D* graph;
    DistribSettings* record;
    int captionId;
  };
  std::vector<std::unique_ptr<CPropertyPage>> AddDistribPages(CDlgKalimoPropertySheet* sheet,
                                                              const std::vector<DistribPageSource>& sources);
  // The measure readout: each row's label replaced by its signal's value at the cursor's time,
  // formatted for its channel ("%s = %.3f" speech, "%s = %.2f Hz [%s]" F0 with the note name,
  // "%s = %.1f dB" intensity, "%s = %.3f dm3/s" airflows, "%s = %.3f hPa" pressures, "%s = %.4f" closed quotients). Rows
  // without a signal keep their label; a cursor other than the measure cursor changes nothing.
  struct ReadoutRow {
    int row;
    FOURCC code;
    const DataSignal* signal;
    std::string caption;
  };
  void ShowReadout(GraphMarker* cursor, int page, const std::vector<ReadoutRow>& rows, cUnitConverter* noteNames);
  static std::string FormatReadout(FOURCC code, const char* caption, float value, const char* noteName);
  // The grey measure cursor of Measures, or null.
  GraphCursor* GetMeasureCursor() const;
  // Copies of a cell's graph (the current display manager by default); 1 when something was put
  // on the clipboard. The clipboard OnCopy opens takes them all at once.
  int CopyGraphMetafile(int page, int row, int column, DisplayManager* dm = nullptr);
  int CopyGraphBitmap(int page, int row, int column, DisplayManager* dm = nullptr);
  int CopyPalette(int page, int row, int column, DisplayManager* dm = nullptr);
  int CopyTableText(int page, int row, int column, DisplayManager* dm = nullptr);
  int CopyDistributionText(int page, int row, int column, DisplayManager* dm = nullptr);
  int CopyGraphText(int page, int row, int column, DisplayManager* dm = nullptr);

  // Menus: the popups are built whatever the flags say; the bar holds those whose flag is set.
  // Returns the bar, null when the engine builds no menus.
  CMenu* BuildMenus(CWnd* frame = nullptr);
  CMenu* GetMenuBar() { return menuBar_.IsCreated() ? &menuBar_ : nullptr; }
  // The key table the main frame translates (15999; the digital tape program loads 17000, the
  // other programs may load their own in Initialize).
  int GetKeyTable() const { return keyTable_; }
  void SetKeyTable(int table) { keyTable_ = table; }
  // The main frame's toolbar (resource 128): the program's own list of commands (0 a separator)
  // when it gave one, else empty and the frame shows the analysis programs' list.
  const std::vector<UINT>& GetToolBar() const { return toolBar_; }
  void SetToolBar(std::vector<UINT> commands) { toolBar_ = std::move(commands); }
  // The command a button of the suite's toolbar (named by its usual command) sends in this
  // program, whose menu words that action with a command of its own; 0 when none was set.
  void SetToolBarCommand(UINT button, UINT command) { toolBarCommands_[button] = command; }
  UINT GetToolBarCommand(UINT button) const {
    const auto found = toolBarCommands_.find(button);
    return found != toolBarCommands_.end() ? found->second : 0;
  }
  enum MenuFlag : DWORD {
    kMenuFile = 0x1,
    kMenuEdit = 0x2,
    kMenuView = 0x4,
    kMenuAction = 0x8,
    kMenuTools = 0x10,
    kMenuAbout = 0x20,
    kMenuRecorder = 0x100,
    kMenuPlayback = 0x200,
    kMenuZoom = 0x400,
    kMenuScale = 0x800,
    kMenuMeasures = 0x1000,
  };

 protected:
  // The record command with the program's own recorder arguments (null: the declared channels):
  // refused with a beep while recording is forbidden, else the guarded start below.
  void RecordWith(const char* arguments);
  // The recorder comes to the front while one this engine started is active, else starts with
  // those arguments (null: the declared channels). Never a second recorder: the sound-card
  // recorder holds no single-instance lock of its own.
  void StartRecorder(int mode, const char* arguments = nullptr);

 private:
  std::vector<const SignalEntry*> EntriesOfTake(int take) const;
  int ResolveTake(int take) const;
  int KeepSignal(std::unique_ptr<DataSignal> signal, const char* path, int take);
  void DeleteAllSignals();
  void UpdatePanes();
  DisplayManager* ManagerOrDefault(DisplayManager* dm) const;
  DisplayManager* FirstManager(DisplayManager* dm) const;
  // The graph in the cell, null outside the grid.
  Graph* CellGraph(int page, int row, int column, DisplayManager* dm) const;

  std::vector<std::unique_ptr<SignalEntry>> entries_;
  int nextId_ = 1;
  int nextTake_ = 1;
  std::vector<ChannelDeclaration> channels_;
  char errorText_[kMaxErrorText] = {};
  int errorCode_ = 0;
  DWORD menuFlags_ = 0;
  int currentGraphRow_ = -1;
  int currentGraphColumn_ = -1;
  int currentPage_ = -1;
  std::vector<DisplayManager*> displayManagers_;
  int initialised_ = 0;
  DisplayManager* currentDisplayManager_ = nullptr;
  float trackedStart_ = -FLT_MAX;
  float trackedEnd_ = FLT_MAX;
  DataExperiment keys_;
  int menusBuilt_ = 1;
  std::unique_ptr<LibRegistry> registry_;
  LibPatientInfo patient_;
  int noPatientShown_ = 1;
  int recorderActive_ = 0;
  int recorderMode_ = 0;
  int joystickCaptured_ = 0;
  // Captures joystick 1 for the main window (100 ms, no change notification); 1 when it did.
  int CaptureJoystick();
  UINT messages_[kMessageCount] = {};
  CMainFrame* mainFrame_ = nullptr;
  CKalimoMFCDoc* document_ = nullptr;
  CKalimoMFCView* view_ = nullptr;
  StatusPanes* panes_ = nullptr;
  RecordTarget* recordTarget_ = nullptr;
  CWnd* viewWindow_ = nullptr;
  std::string docExtension_;
  std::string docFilter_;
  std::string resString_;
  int idCounter_ = kFirstThreadId;
  int acousticOnly_ = 0;
  int recordingForbidden_ = 0;
  int modified_ = 0;
  CMenu popups_[6];
  CMenu menuBar_;
  int keyTable_ = 15999;
  std::vector<UINT> toolBar_;
  std::map<UINT, UINT> toolBarCommands_;
  // The dragged marker and the selection band seen at the last idle pass; serials tell a live
  // object from a new one that took a freed address.
  GraphMarker* trackedCursor_ = nullptr;
  unsigned long long trackedCursorSerial_ = 0;
  float trackedCursorX_ = 0;
  float trackedCursorY_ = 0;
  Graph2D* trackedSelection_ = nullptr;
  float trackedSelectionStart_ = -FLT_MAX;
  float trackedSelectionEnd_ = FLT_MAX;
  // Recorder and playback state (KalimoEngineRecorder.cpp, KalimoEnginePlayback.cpp).
  RecorderClient& Recorder();
  PlaybackClient& Playback();
  // The message filter's part for the recording and playback messages; 1 when consumed.
  int FilterClientMessage(const MSG& msg);
  // Run from every idle pass: the playback time-out and a due restart of the playback server.
  void CheckPlaybackIdle();
  // Run from every idle pass: a recorder that ended without a word (killed, crashed) frees the
  // program, and the user learns what of its recording was kept, and where.
  void CheckRecorderIdle();
  // The program's live recorder (still running, its session active or not) hears the end, and
  // its playback in progress is aborted.
  void EndLiveSessionsOnExit();
  // While a recorder or a playback server is awaited, a slow timer on the main window keeps the
  // idle passes coming, so that one that ends without a word is noticed without the user's help.
  static constexpr UINT kWatchTimerId = 0x4B57;
  void WatchClients();
  bool watching_ = false;
  // The temporary folder, ending with '/'.
  std::string TemporaryFolderSlash();
  // Why no recorder of the mode can start now, naming the program that holds what it needs (the
  // board recorder, or for an ordinary recording the exchange files); empty when one can.
  std::string RecorderBusyReason(int mode);
  static constexpr unsigned kRecorderEndMs = 3000;
  void ReportRecorderBusy(const std::string& text);
  unsigned recorderCheckedAt_ = 0;
  void RestartHearServer();
  // The server ended this program's request without playing it: the user learns why.
  void ReportPlaybackRefused();
  void DropPlaybackCursor();
  // Set while the time-out tells the program that nothing plays: the cursor is kept.
  bool hearTimedOut_ = false;
  std::unique_ptr<RecorderClient> recorder_;
  std::unique_ptr<PlaybackClient> playback_;
  std::unique_ptr<torvi::sys::WindowEndpoint> messageWindow_;
  GraphCursor* playCursor_ = nullptr;
  unsigned long long playCursorSerial_ = 0;
  // The channels of the running recording: only their "record.*" files join the new document.
  std::vector<FOURCC> recordedChannels_;
  // The file name (no folder) of the recorder LaunchRecorder last started; empty before.
  std::string launchedRecorder_;
  // The graph the view commands act on: column 0 of the selected row of the shown page.
  Graph2D* CurrentGraph2D() const;
  void ShowMarkerPanes(GraphMarker* marker);

  // Gives a signal's graph (curve or oscillogram) its channel's unit and stored scale.
  void ApplyChannelScale(Graph* graph, const DataSignal* signal);
  // Draws the cell's graph laid out in rect on a picture context, then gives it back its window
  // and rectangle.
  static void DrawGraphInto(Graph* graph, CDC* pDC, const CRect& rect);
  // Runs a copy into the clipboard OnCopy opened, or into one of its own.
  int CopyInto(const std::function<int(ClipboardPicture&, std::string&)>& copy);
  void DeleteMeasureCursor();

  // Markers go with the last two-dimensional graph: the cursor is deleted only while still live.
  GraphCursor* measureCursor_ = nullptr;
  unsigned long long measureCursorSerial_ = 0;
  int measureCursorShown_ = 0;
  CDlgKalimoPropertySheet* openSheet_ = nullptr;
  std::unique_ptr<CPropertyPage> scalePage_;
  std::unique_ptr<CPropertyPage> distribPage_;
  ClipboardPicture* openClipboard_ = nullptr;
  std::string* openClipboardText_ = nullptr;
};
