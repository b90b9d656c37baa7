#include "CCapturoView.h"

#include "CCapturoApp.h"
#include "CCapturoDoc.h"
#include "CCmdUI.h"
#include "Clock.h"
#include "LibMessageParser.h"
#include "RecordChannel.h"

CCapturoView::CCapturoView() {
  if (auto* app = dynamic_cast<CCapturoApp*>(CWinApp::GetApp())) app->SetCurrentView(this);
}

CCapturoView::~CCapturoView() {
  if (auto* app = dynamic_cast<CCapturoApp*>(CWinApp::GetApp()); app && app->GetCurrentView() == this) {
    app->SetCurrentView(nullptr);
  }
}

CCapturoDoc* CCapturoView::GetDocument() const { return dynamic_cast<CCapturoDoc*>(CView::GetDocument()); }

void CCapturoView::OnInitialUpdate() {
  if (CCapturoDoc* doc = GetDocument()) SetStatusPaneText(GetParentFrame(), 1, "%s", doc->GetBoardName().c_str());
  if (LibMessageParser* parser = LibMessageParser::GetInstance()) parser->ProbeInstance();
  CView::OnInitialUpdate();
}

void CCapturoView::OnUpdate(CView* sender, LPARAM hint, CObject* object) {
  CView::OnUpdate(sender, hint, object);
  // The front end follows the table after every change of it.
  if (CCapturoDoc* doc = GetDocument()) doc->WriteControlByte();
}

BOOL CCapturoView::OnIdle(LONG) { return FALSE; }

BOOL CCapturoView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<UINT>(wParam & 0xFFFF);
  if (id >= capturo::kCmdRegisterLow && id <= capturo::kCmdRegisterSoprano) {
    OnF0Register(static_cast<int>(id - capturo::kCmdRegisterLow));
    return TRUE;
  }
  if (id == capturo::kCmdAirflowCalibration) {
    OnAirflowCalibration();
    return TRUE;
  }
  return CView::OnCommand(wParam, lParam);
}

BOOL CCapturoView::OnUpdateCmdUI(CCmdUI* state) {
  if (!state) return FALSE;
  if (state->m_nID >= capturo::kCmdRegisterLow && state->m_nID <= capturo::kCmdRegisterSoprano) {
    const RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
    state->Enable(f0.enabled ? TRUE : FALSE);
    state->SetRadio(f0.selectedOption == static_cast<int>(state->m_nID - capturo::kCmdRegisterLow));
    return TRUE;
  }
  if (state->m_nID == capturo::kCmdAirflowCalibration) {
    const CCapturoDoc* doc = GetDocument();
    state->Enable(doc && doc->GetAerodynamicCount() > 0);
    return TRUE;
  }
  return FALSE;
}

void CCapturoView::OnF0Register(int reg) {
  if (CCapturoDoc* doc = GetDocument()) doc->SetF0Register(reg);
}

void CCapturoView::OnAirflowCalibration() {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  doc->PulseCalibration();
  // 0 means no request: a clock reading of 0 is taken one millisecond later.
  const std::uint32_t now = torvi::TickCountMs();
  calibrationRequest_ = now == 0 ? 1 : now;
}

void CCapturoView::OnHardwareSetting(FOURCC code, int option) {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  // The range options and their full scales of the rows a setting can change.
  struct Range {
    FOURCC code;
    int row;
  };
  const Range ranges[] = {{FourCC("oaf "), RecordChannel::kOralFlow},
                          {FourCC("naf "), RecordChannel::kNasalFlow},
                          {FourCC("iop "), RecordChannel::kLowPressure},
                          {FourCC("sgp "), RecordChannel::kHighPressure}};
  if (code == FourCC("f0  ")) {
    if (option < 0 || option > 4) return;
    doc->SetF0Register(option);
  } else if (code == FourCC("int ")) {
    if (option < 0 || option > 1) return;
    RecordChannel::At(RecordChannel::kIntensity).selectedOption = option;
  } else if (code == FourCC("oaf ") && option == -1) {
    OnAirflowCalibration();
  } else {
    for (const Range& range : ranges) {
      if (range.code != code) continue;
      if (option < 0 || option > 1) return;
      RecordChannel& row = RecordChannel::At(range.row);
      row.selectedOption = option;
      row.fullScale = row.OptionValue(option);
    }
  }
  ApplyFrontEnd();
}

void CCapturoView::ApplyFrontEnd() {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  doc->UpdateAllViews(nullptr);
}
