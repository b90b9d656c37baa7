/*
 * Gives the engine tests a working engine, generated recordings and an archive held in memory.
 * TestEngine logs realtime and thread callbacks in public vectors and builds page 0 from the
 * loaded signals. It lists the graphs it made in graphs_, so that DropGraphs can remove them
 * before a rebuild, a close or destruction. MakeSignal turns a channel code into a ramp, which
 * WriteSignalFile saves to disk. CreateEngine, outside the namespace, returns a TestEngine.
 */
#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DisplayManager.h"
#include "GraphSignal.h"

namespace torvi::test {

TestEngine::TestEngine() : KalimoEngine("Kalimo", 1) {
  AddChannel(FourCC("wave"), 1);
  AddChannel(FourCC("f0  "), 0);
  AddChannel(FourCC("int "), 0);
  SetDocType("kta", "Test files  (*.kta)|*.kta||");
}

int TestEngine::ReportError(int code, const char* text) {
  ++reported;
  return KalimoEngine::ReportError(code, text);
}

int TestEngine::OnRealtimeValue(FOURCC code, float value) {
  realtime.emplace_back(code, value);
  return 1;
}

int TestEngine::OnBeginOfThread(int id, LPARAM data) {
  begins.emplace_back(id, data);
  return 1;
}

int TestEngine::OnEndOfThread(int id, LPARAM data) {
  ends.emplace_back(id, data);
  return 1;
}

// DropGraphs calls into the base class and the display manager, so it runs before the base
// destructor, and the manager must outlive the engine.
TestEngine::~TestEngine() { DropGraphs(); }

void TestEngine::DropGraphs() {
  // The page forgets the graphs before they go; the engine deletes only those still live.
  if (GetDisplayManager() && GetDisplayManager()->GetPageCount() > 0) GetDisplayManager()->SetPage(0, "", 0, 1, FALSE);
  for (Graph* graph : graphs_) {
    // The list may hold pointers to graphs already deleted elsewhere, so the registry is asked
    // before the pointer is used.
    if (Graph::IsRegistered(graph)) {
      UnlinkGraph(graph);
      delete graph;
    }
  }
  graphs_.clear();
}

int TestEngine::CloseDocument() {
  DropGraphs();
  return KalimoEngine::CloseDocument();
}

void TestEngine::BuildPages() {
  DropGraphs();
  const int count = std::min(GetSignalCount(), 10);
  if (count == 0 || !GetDisplayManager()) return KalimoEngine::BuildPages();
  GetDisplayManager()->SetPage(0, "Signals", count, 1, TRUE);
  for (int row = 0; row < count; ++row) {
    DataSignal* signal = GetSignalAt(row);
    auto* graph = new GraphSignal(signal, FALSE);
    graphs_.push_back(graph);
    SetRowGraph(0, row, graph, signal, -1.0f);
    SetRowLabel(0, row, "%s", signal->GetTypeName());
  }
  GetDisplayManager()->LayoutPage(0);
  KalimoEngine::BuildPages();
}

DataSignal* MakeSignal(FOURCC code, unsigned count) {
  // The channel's own unit and full-scale value, and codes that stay within what the channel
  // measures: a ramp over half the full scale around zero, an F0 from 100 to 250 Hz, an
  // intensity from 50 to 80 dB.
  float low = -1;
  float high = 1;
  const char* unit = DataSignal::GetTypeDefaults(code, &low, &high);
  if (std::strcmp(unit, "?") == 0) unit = "";
  const float fullScale = std::max(std::fabs(low), std::fabs(high));
  float first = -0.5f;
  float last = 0.5f;
  if (code == FourCC("f0  ")) {
    first = 100;
    last = 250;
  } else if (code == FourCC("int ")) {
    first = 50;
    last = 80;
  } else {
    first *= fullScale;
    last *= fullScale;
  }
  SignalDescriptor descriptor;
  descriptor.size = SignalDescriptor::kSize;
  descriptor.type = code;
  std::strcpy(descriptor.name, DataSignal::GetTypeName(code));
  std::snprintf(descriptor.unit, sizeof descriptor.unit, "%s", unit);
  descriptor.sampleCount = count;
  descriptor.samplingRate = 10000;
  descriptor.fullScaleCode = 32767;
  descriptor.rangeInteger = static_cast<LONG>(fullScale);
  std::vector<short> samples(count);
  for (unsigned i = 0; i < count; ++i) {
    // The index steps by 37 and wraps at 2000. For F0, i = 10 gives 370 / 2000 = 0.185, so 100 +
    // 150 * 0.185 = 127.75 Hz; i = 55 gives 2035, which wraps to 35 and starts the ramp again.
    const float value = first + (last - first) * static_cast<float>((i * 37) % 2000) / 2000.0f;
    samples[i] = static_cast<short>(value / fullScale * 32767);
  }
  return new DataSignal("generated", &descriptor, nullptr, samples.data());
}

bool WriteSignalFile(FOURCC code, const std::string& path, const char* comment) {
  std::unique_ptr<DataSignal> signal(MakeSignal(code));
  signal->SetInfo("content", comment);
  return signal->WriteWSIGFile(path.c_str()) == 0;
}

std::size_t MemoryArchive::Read(void* buffer, std::size_t count) {
  // Reading stops at the end of the text and then returns 0. at_ cannot pass the end, because
  // Write only appends, so the subtraction cannot wrap.
  const std::size_t n = std::min(count, text_.size() - at_);
  std::memcpy(buffer, text_.data() + at_, n);
  at_ += n;
  return n;
}

bool MemoryArchive::Write(const void* data, std::size_t count) {
  text_.append(static_cast<const char*>(data), count);
  return true;
}

}  // namespace torvi::test

KalimoEngine* CreateEngine() { return new torvi::test::TestEngine(); }
