/*
 * Edits the width and step of a distribution, or the width of a plot's scale as a percentage
 * around its mean. The constructors take the start values from a graph or a caller's record, and
 * Start copies them into width_ and step_. Controls, defaults and reset work on these two copies,
 * and OnOK writes them to the record and the graph. A step of 0 marks a page without a step: its
 * row is hidden and the plot's own profile key is used.
 */
#include "KalimoDlgSettingsDistrib.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "DataExchange.h"
#include "DataSignal.h"
#include "DebugAssert.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "KalimoDialog.h"
#include "KalimoLib.h"
#include "LibProfileRecord.h"
#include "TextCopy.h"

namespace {

// A limit at the extreme of float means an open scale, from which no mean or width can be
// computed.
bool Finite(float y0, float y1) { return y0 > -FLT_MAX && y1 < FLT_MAX; }

// Stored under "<name> <key>": a distribution's width and step, a plot's width alone.
using Field = LibProfileField<DistribSettings>;
// Its limits of 1 and 1000 also check the typed width in DoDataExchange, so the stored and the
// typed range agree.
constexpr Field kWidthField = ProfileNumber("WidthDistrib", &DistribSettings::width, 1, 1000);
constexpr Field kDistribFields[] = {kWidthField, ProfileNumber("StepDistrib", &DistribSettings::step)};
// Leaves out the step, so reading, resetting or saving a plot never touches it.
constexpr Field kPlotFields[] = {ProfileNumber("WidthPlot", &DistribSettings::width, 1, 1000)};

DistribSettings Factory() {
  DistribSettings factory;
  factory.width = 20;
  factory.step = 2;
  return factory;
}

}  // namespace

CKalimoDlgSettingsDistrib::CKalimoDlgSettingsDistrib(Graph2D* graph, int captionId)
    : CKalimoOptionPage(IDD_SETTINGS_DISTRIB, static_cast<UINT>(captionId)),
      graph_(graph),
      owned_(std::make_unique<DistribSettings>()) {
  // Pointing settings_ at the page's own record lets the remaining code treat both constructors
  // alike.
  settings_ = owned_.get();
  if (auto* distrib = dynamic_cast<GraphDistrib*>(graph)) {
    kind_ = 1;
    settings_->width = static_cast<int>(distrib->GetWidth());
    settings_->step = static_cast<int>(distrib->GetStep());
    if (const ChannelType* type = ChannelTypeTable::Find(distrib->GetChannelCode())) {
      torvi::CopyText(settings_->unit, type->unit);
      torvi::CopyText(settings_->name, type->name);
    }
  } else if (graph != nullptr) {
    // Any graph that is not a GraphDistrib is handled as a plot. A scale from 80 to 120 has the
    // mean 100 and the half range 20, so the width shown is 20 percent.
    kind_ = 2;
    int unitId = 0;
    float y0 = 0, y1 = 0;
    graph->GetVerticalScale(unitId, y0, y1);
    const float mean = (y0 + y1) / 2;
    // The range is symmetric around the mean; a negative mean measures it by its size.
    if (Finite(y0, y1) && mean != 0)
      settings_->width = static_cast<int>(100 * ((y1 - y0) / 2) / std::fabs(mean) + 0.5f);
    torvi::CopyText(settings_->unit, Graph2D::GetUnitName(unitId));
    torvi::CopyText(settings_->name, graph->GetName());
  }
  Start();
}

CKalimoDlgSettingsDistrib::CKalimoDlgSettingsDistrib(DistribSettings* settings, int captionId)
    : CKalimoOptionPage(IDD_SETTINGS_DISTRIB, static_cast<UINT>(captionId)),
      settings_(settings) {
  Start();
}

// Starts from the whole record so that unit and name are kept, then overlays the current width and
// step.
DistribSettings CKalimoDlgSettingsDistrib::Values() const {
  DistribSettings values;
  if (settings_ != nullptr) values = *settings_;
  values.width = width_;
  values.step = step_;
  return values;
}

// Without a record both members keep their initial values.
void CKalimoDlgSettingsDistrib::Start() {
  if (settings_ == nullptr) return;
  width_ = settings_->width;
  step_ = settings_->step;
}

BOOL CKalimoDlgSettingsDistrib::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  SetUpDownRange(1062, 1, 1000);
  SetUpDownRange(1065, 1, 32000);
  SetDlgItemText(1061, CommonString(3450).c_str());
  SetDlgItemText(1064, CommonString(3455).c_str());
  SetDlgItemText(1067, CommonString(3458).c_str());
  SetDlgItemText(1068, settings_ != nullptr ? settings_->unit : "");
  std::string title = CommonString(3420);
  if (kind_ == 2) title += " && " + CommonString(3410);
  SetDlgItemText(1060, title.c_str());
  // The up-down, the edit and both texts go together, so nothing of the step row is left on
  // screen.
  if (settings_ != nullptr && settings_->step == 0) {
    for (int id : {1066, 1067, 1068, 1065}) ShowDlgItem(id, FALSE);
  }
  return TRUE;
}

void CKalimoDlgSettingsDistrib::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  DDX_Text(pDX, 1063, width_);
  DDV_MinMaxInt(pDX, width_, kWidthField.min, kWidthField.max);
  DDX_Text(pDX, 1066, step_);
}

BOOL CKalimoDlgSettingsDistrib::OnCommand(UINT id, UINT code) {
  if (code == EN_CHANGE && (id == 1063 || id == 1066)) {
    SetModified(TRUE);
    return TRUE;
  }
  return CKalimoOptionPage::OnCommand(id, code);
}

void CKalimoDlgSettingsDistrib::OnDefaults() {
  const bool named = settings_ != nullptr && settings_->name[0] != '\0';
  ASSERT(named);
  if (named) {
    // Starting from the current values means that a plot, whose field list has only the width,
    // gets its step back unchanged.
    DistribSettings stored = Values();
    if (step_ != 0) {
      ReadProfileFields(*registry_, stored, kDistribFields, Factory(), settings_->name);
    } else {
      ReadProfileFields(*registry_, stored, kPlotFields, Factory(), settings_->name);
    }
    width_ = stored.width;
    step_ = stored.step;
  }
  // Runs even when no name was found, in which case the controls show the current values again.
  Refill();
  SetModified(TRUE);
}

// Unlike OnDefaults this needs no name, because the factory values come from the code: width 20,
// and step 2 where a step is in use.
void CKalimoDlgSettingsDistrib::OnReset() {
  DistribSettings values = Values();
  if (step_ != 0) {
    CopyProfileFields(values, kDistribFields, Factory());
  } else {
    CopyProfileFields(values, kPlotFields, Factory());
  }
  width_ = values.width;
  step_ = values.step;
  Refill();
  SetModified(TRUE);
}

void CKalimoDlgSettingsDistrib::OnOK() {
  if (settings_ != nullptr) {
    settings_->width = width_;
    settings_->step = step_;
    if (kind_ == 1) {
      // The static cast holds because kind_ is 1 only after the constructor's dynamic cast to
      // GraphDistrib succeeded.
      static_cast<GraphDistrib*>(graph_)->SetWidthAndStep(static_cast<unsigned>(width_), static_cast<unsigned>(step_),
                                                          TRUE);
    } else if (kind_ == 2) {
      int unitId = 0;
      float y0 = 0, y1 = 0;
      // The mean is taken from the graph's current scale. The new range is symmetric around it, so
      // applying again keeps the centre, apart from rounding.
      graph_->GetVerticalScale(unitId, y0, y1);
      const float mean = (y0 + y1) / 2;
      if (Finite(y0, y1) && mean != 0) {
        // Measured by the mean's size, so a negative mean still gives lower < upper.
        const float half = std::fabs(mean) * static_cast<float>(width_) / 100;
        // With a mean of -100 and a width of 20, half is 20 and the range runs from -120 to -80.
        // Both axes receive this same range.
        const float lower = mean - half, upper = mean + half;
        if (auto* curve = dynamic_cast<GraphCurve*>(graph_)) {
          curve->SetHorizontalScale(settings_->unit, lower, upper);
          curve->SetVerticalScale(settings_->unit, lower, upper);
        } else {
          graph_->SetHorizontalScale(settings_->unit, lower, upper);
          graph_->SetVerticalScale(settings_->unit, lower, upper);
        }
      }
    }
  }
  // Comes after the values are applied, and stores the same width and step under the record's
  // name.
  if (keepAsDefault) {
    SaveDefaults();
    DefaultsStored();
  }
}

void CKalimoDlgSettingsDistrib::SaveDefaults() {
  // The name is part of the profile key, so a record without one has no place to be stored.
  if (settings_ == nullptr || settings_->name[0] == '\0') return;
  if (step_ != 0) {
    WriteProfileFields(*registry_, Values(), kDistribFields, settings_->name);
  } else {
    WriteProfileFields(*registry_, Values(), kPlotFields, settings_->name);
  }
}
