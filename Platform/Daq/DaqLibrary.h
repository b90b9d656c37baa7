// The data-acquisition library that the board driver calls: one operation per call the driver
// makes, each answering a status (0 is success). It is served in process by a simulated board
// (DaqSimulation.h): boards come from "daq.ini" in the configuration folder, input samples from
// functions of time, analog output goes into a WAV file and digital output into a log.
//
// Every status number, capability code and mode value the driver passes or reads is defined
// here with its meaning; the driver relies only on the effects stated beside each operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WindowMessage.h"

namespace torvi::daq {

// ---- Status numbers -------------------------------------------------------------------------
using DaqStatus = int;
constexpr DaqStatus kStatusOk = 0;
constexpr DaqStatus kStatusGeneralError = 1;       // an injected failure with no number of its own
constexpr DaqStatus kStatusBadHandle = 2;          // no live device, subsystem or buffer by that handle
constexpr DaqStatus kStatusNullArgument = 3;       // a required out-pointer or name is null
constexpr DaqStatus kStatusNoSuchBoard = 4;        // no installed board has that name
constexpr DaqStatus kStatusNoSuchSubsystem = 5;    // the board has no subsystem of that type and element
constexpr DaqStatus kStatusBadCapability = 6;      // a capability code this library does not know
constexpr DaqStatus kStatusOutOfRange = 7;         // list entry or channel past the size, clock above
                                                   // capability 61, a size, gain or mode not allowed
constexpr DaqStatus kStatusWrongState = 8;         // not configured, already running, wrong data flow
constexpr DaqStatus kStatusBufferInUse = 9;        // the buffer is queued to (or being filled by) a subsystem
constexpr DaqStatus kStatusNoMemory = 10;          // a buffer could not be allocated
constexpr DaqStatus kStatusBoardLost = 11;         // the board stopped answering
constexpr DaqStatus kStatusInitFailed = 12;        // the board could not be initialised
constexpr DaqStatus kStatusSubsystemInUse = 20;    // another process (or handle) holds the subsystem

// The text of a status, as error-text query gives it.
std::string StatusText(DaqStatus status);

// The simulated board's set-up ("daq.ini"): each input entry it could not use as written, and
// why; empty when all were used (or there is no such file).
std::vector<std::string> ConfigurationProblems();

// ---- Values -----------------------------------------------------------------------------------
enum SubsystemType : int { kAnalogInput = 0, kAnalogOutput = 1, kDigitalOutput = 3 };

// Integer capabilities (GetCapability).
constexpr int kCapSingleEndedChannels = 6;   // 1: the inputs can be read single-ended (else 0)
constexpr int kCapGainList = 32;             // nonzero: each list entry has a gain of its own
constexpr int kCapChannelCount = 57;         // the number of physical channels of the subsystem
// Floating-point capability (GetCapabilityDouble).
constexpr int kCapMaxClock = 61;             // the highest clock frequency in Hz

// SetChannelType: 0 differential, 1 single-ended (at most capability 6).
constexpr int kChannelDifferential = 0;
constexpr int kChannelSingleEnded = 1;

// SetDataFlow.
constexpr int kFlowContinuous = 800;
constexpr int kFlowSingleValue = 801;
// SetWrapMode: 1000 every buffer is used once, 1001 buffers are queued again by the driver.
constexpr int kWrapNone = 1000;
constexpr int kWrapMultiple = 1001;

// GetEncoding.
constexpr int kEncodingOffsetBinary = 0;
constexpr int kEncodingTwosComplement = 1;

// ---- Board messages, posted to the notification window (wParam: the subsystem) ---------------
constexpr UINT kMessageBoardError = 1124;       // the board reported an error: acquisition halted
constexpr UINT kMessageDriverError = 1125;      // an error inside the library (injected only)
constexpr UINT kMessageOverrun = 1126;          // input: no queued buffer to fill, acquisition halted
constexpr UINT kMessageBufferDone = 1127;       // a buffer was filled (input) or played (output)
constexpr UINT kMessageQueueDone = 1128;        // output: the last queued buffer was played
constexpr UINT kMessageBufferReused = 1129;     // a buffer was taken again without the driver
constexpr UINT kMessageQueueStopped = 1130;     // output halted with buffers left (injected only)
constexpr UINT kMessageFirstOther = 1131;       // 1131 to 1135: trigger, event and measure
constexpr UINT kMessageLast = 1135;             // notices this library never posts on its own

// ---- Handles (0 is none) ----------------------------------------------------------------------
using DeviceHandle = std::uint32_t;
using SubsystemHandle = std::uint32_t;
using BufferHandle = std::uint32_t;

// Called once per installed board; answers nonzero to go on with the next.
using BoardCallback = int (*)(const char* boardName, const char* driverName, void* context);

// ---- Boards -----------------------------------------------------------------------------------
DaqStatus EnumerateBoards(BoardCallback callback, void* context);
DaqStatus InitializeBoard(const char* boardName, DeviceHandle* device);
// Releases every subsystem still held through the device.
DaqStatus TerminateBoard(DeviceHandle device);

// ---- Subsystems -------------------------------------------------------------------------------
// Exclusive per user across processes: kStatusSubsystemInUse while another holds it.
DaqStatus RequestSubsystem(DeviceHandle device, int type, int element, SubsystemHandle* subsystem);
// Stops it when running; the buffers queued to it come back to the driver, unqueued.
DaqStatus ReleaseSubsystem(SubsystemHandle subsystem);
DaqStatus GetCapability(SubsystemHandle subsystem, int capability, int* value);
DaqStatus GetCapabilityDouble(SubsystemHandle subsystem, int capability, double* value);
DaqStatus SetChannelType(SubsystemHandle subsystem, int channelType);
DaqStatus SetChannelGain(SubsystemHandle subsystem, int entry, double gain);
DaqStatus GetEncoding(SubsystemHandle subsystem, int* encoding);
DaqStatus GetResolution(SubsystemHandle subsystem, int* bits);
DaqStatus GetRange(SubsystemHandle subsystem, double* lowVolts, double* highVolts);
DaqStatus SetClockFrequency(SubsystemHandle subsystem, double hz);
DaqStatus SetChannelListSize(SubsystemHandle subsystem, int size);
DaqStatus SetChannelListEntry(SubsystemHandle subsystem, int entry, int channel);
// The share of transfers made by DMA, in percent (0 to 100); the simulation only checks it.
DaqStatus SetDmaUsage(SubsystemHandle subsystem, int percent);
DaqStatus SetNotificationWindow(SubsystemHandle subsystem, HWND window, LPARAM unused);
DaqStatus SetWrapMode(SubsystemHandle subsystem, int mode);
DaqStatus SetDataFlow(SubsystemHandle subsystem, int flow);
// Applies the settings made; checks them against each other.
DaqStatus Configure(SubsystemHandle subsystem);
DaqStatus Start(SubsystemHandle subsystem);
// Input: halts at once; the buffer being filled goes back to the queue. Output: halts at the end
// of the buffer being played.
DaqStatus Stop(SubsystemHandle subsystem);
// Output: halts at once, mid-buffer.
DaqStatus Abort(SubsystemHandle subsystem);
DaqStatus PutSingleValue(SubsystemHandle subsystem, int value, int channel, double gain);
// The next completed buffer, 0 when none.
DaqStatus GetBuffer(SubsystemHandle subsystem, BufferHandle* buffer);
DaqStatus PutBuffer(SubsystemHandle subsystem, BufferHandle buffer);
// Moves every queued buffer to the completed queue.
DaqStatus FlushBuffers(SubsystemHandle subsystem);
// The text of a status, cut to fit `size` bytes with its terminating NUL.
DaqStatus GetErrorText(DaqStatus status, char* text, int size);

// ---- Buffers (two-byte samples) -----------------------------------------------------------------
DaqStatus AllocateBuffer(int reserved1, int reserved2, long samples, int sampleBytes, BufferHandle* buffer);
DaqStatus FreeBuffer(BufferHandle buffer);
DaqStatus GetBufferPointer(BufferHandle buffer, std::int16_t** data);
DaqStatus GetValidSamples(BufferHandle buffer, long* samples);
DaqStatus SetValidSamples(BufferHandle buffer, long samples);

}  // namespace torvi::daq
