// A second program holding a subsystem of the simulated board: it initialises the first board of
// "daq.ini", requests the subsystem named by its arguments (type, element), prints
// "status <n>" and holds it until its input closes or it is killed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DaqLibrary.h"

using namespace torvi::daq;

namespace {

int KeepFirst(const char* boardName, const char*, void* context) {
  *static_cast<std::string*>(context) = boardName;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int type = argc > 1 ? std::atoi(argv[1]) : kAnalogInput;
  const int element = argc > 2 ? std::atoi(argv[2]) : 0;
  std::string board;
  EnumerateBoards(KeepFirst, &board);
  DeviceHandle device = 0;
  DaqStatus status = InitializeBoard(board.c_str(), &device);
  SubsystemHandle subsystem = 0;
  if (status == kStatusOk) status = RequestSubsystem(device, type, element, &subsystem);
  std::printf("status %d\n", status);
  std::fflush(stdout);
  for (int c; (c = std::getchar()) != EOF;) {
  }
  if (subsystem) ReleaseSubsystem(subsystem);
  if (device) TerminateBoard(device);
  return 0;
}
