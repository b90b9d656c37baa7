// The acquisition board of the workstation: finds and initialises the first installed board,
// runs continuous analog input into 200 driver buffers copied into a pool of 100 demultiplexed
// buffers, plays two-channel analog output and writes the front end's control byte. Every call
// of the data-acquisition library is checked: a failure shows the library's text and ends the
// process (or, where the message loop can end cleanly, the loop) with -1.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DaqLibrary.h"
#include "DTBoardBuffer.h"

class DTBoard {
 public:
  static constexpr int kPoolSize = 100;
  static constexpr int kDriverBuffers = 200;
  // The re-posted board messages carry it as lParam, so the application tells them from the
  // library's own.
  static constexpr LPARAM kRepostMarker = static_cast<LPARAM>(0xCAFECAFEu);

  // Detection: the first installed board that initialises. An unsupported driver or no board
  // shows its box and leaves the board absent.
  DTBoard();
  ~DTBoard();
  DTBoard(const DTBoard&) = delete;
  DTBoard& operator=(const DTBoard&) = delete;

  // The type of the board found (0 DT9800, 1 DT3000, 2 DT3010, 3 DT9803, 4 DT9804; -1 none).
  static int GetBoardType();
  static int GetExtRouting();
  static void SetExtRouting(int flag);
  // The board's channel-list size (16 for types 1, 3 and 4, 32 otherwise) and driver buffer size.
  static int GetChannelListSize();
  static long GetDriverBufferSamples();
  // The type a board and driver name give (compared in upper case); -1 for an unsupported driver.
  static int RecogniseBoardType(const std::string& boardName, const std::string& driverName);

  bool IsPresent() const { return present_; }
  std::string GetBoardName() const { return boardName_; }

  // ---- Analog input -----------------------------------------------------------------------
  // 1 while another process holds the input, or without a board (the recorder then refuses to
  // acquire), else 0.
  int OpenInput();
  // Rate 0 is the board's default clock.
  int ConfigureInput(HWND window, double rate);
  int StartInput();
  // Board messages 1124 to 1135 of the input; 0 for a message left to the caller.
  int OnInputMessage(UINT message);
  int StopInput();

  int GetPendingCount() const { return static_cast<int>(pending_.size()); }
  DTBoardBuffer* GetPendingBuffer(int i) const;
  int DropPendingBuffer();
  void ReleaseBuffer(DTBoardBuffer* buffer);
  // Fills the first free pool buffer; null (and one more lost buffer) when the pool is full.
  DTBoardBuffer* StoreBuffer(long n, const std::int16_t* samples);
  // Buffers lost to a full pool since the input was configured.
  long GetLostBufferCount() const { return lost_; }
  long GetReceivedBufferCount() const { return received_; }
  void AllocateBufferPool();
  void FreeBufferPool();

  // ---- Analog output ----------------------------------------------------------------------
  // 0 while an output runs; otherwise configures both channels and queues the first buffer.
  int ConfigureOutput(HWND window, double rate, long n, const std::int16_t* samples1, const std::int16_t* samples2);
  int StartOutput();
  // 0 for no samples; a null second channel plays the first on both.
  int QueueOutput(long n, const std::int16_t* samples1, const std::int16_t* samples2);
  // Board messages of the output; 0 for a message it does not handle.
  int OnOutputMessage(UINT message);
  void AbortOutput();
  int StopOutput();
  // Samples played so far, -1 when no output runs.
  int GetOutputPosition();
  bool IsOutputRunning() const { return daRunning_; }

  // ---- Digital output (the front end's control byte) -----------------------------------------
  int OpenDigitalOutput();
  int ConfigureDigitalOutput();
  void WriteDigitalOutput(int value);
  int CloseDigitalOutput();

  // ---- Errors -------------------------------------------------------------------------------
  void ShowError(torvi::daq::DaqStatus status);
  // A failure shows its text, releases the input, terminates the board and ends the process.
  void CheckStatus(torvi::daq::DaqStatus status);
  // The same, but ends the message loop with -1 and answers 1 (0 on success).
  int CheckStatusQuit(torvi::daq::DaqStatus status);
  torvi::daq::DaqStatus GetLastStatus() const { return status_; }

 private:
  static int OnBoardFound(const char* boardName, const char* driverName, void* context);
  // Subsystem, clock, list and the 200 driver buffers; false when the board failed.
  bool SetUpInput(double rate);
  // Gives back the released input's driver buffers.
  void FreeDriverBuffers();
  void ReleaseInputSubsystem();
  void Abandon();
  void PostToMainWindow(UINT message, WPARAM wParam);

  torvi::daq::DeviceHandle device_ = 0;
  torvi::daq::SubsystemHandle ad_ = 0, da_ = 0, dout0_ = 0, dout1_ = 0;
  torvi::daq::DaqStatus status_ = torvi::daq::kStatusOk;
  torvi::daq::DaqStatus initStatus_ = torvi::daq::kStatusOk;
  std::string boardName_, driverName_;
  HWND window_ = 0;
  bool present_ = false;
  bool abort_ = false;
  double rangeLow_ = 0.0, rangeHigh_ = 0.0;
  int encoding_ = 0, resolution_ = 0;
  bool adRunning_ = false, daRunning_ = false;
  int daQueued_ = 0;
  int lastPosition_ = -1;
  std::uint32_t daStart_ = 0;
  double daRate_ = 0.0;
  std::list<DTBoardBuffer*> pending_;
  long received_ = 0;
  long lost_ = 0;
  std::vector<std::unique_ptr<DTBoardBuffer>> pool_;
  std::vector<torvi::daq::BufferHandle> driverBuffers_;
};

// An analog output sample as the board's converter takes it: v / 16 + 2048 (toward zero) on the
// 12-bit DT3000, offset binary (v + 0x8000, modulo 16 bits) on the others.
std::uint16_t DaqDacSample(std::int16_t v, int boardType);
