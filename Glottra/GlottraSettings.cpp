/*
 * Fills the EGG part and the three distribution blocks of the settings from the profile. A
 * distribution block gets its built-in values, unit and name first, and the profile is read over
 * them under that name.
 */
#include "GlottraSettings.h"

#include "DataSignal.h"
#include "TextCopy.h"

namespace glottra {

void ReadEggSettings(LibRegistry& registry, EggSettings& settings) {
  ReadProfileFields(registry, settings, kLevelFields);
  ReadProfileFields(registry, settings, kPhaseFields);
}

namespace {

using DistribField = LibProfileField<DistribSettings>;
// The scatterplot table below has no step, so its 0 stays whatever the profile holds.
constexpr DistribField kDistribFields[] = {ProfileNumber("WidthDistrib", &DistribSettings::width),
                                           ProfileNumber("StepDistrib", &DistribSettings::step)};
constexpr DistribField kPlotFields[] = {ProfileNumber("WidthPlot", &DistribSettings::width)};

void ReadBlock(LibRegistry* registry, DistribSettings& block, FOURCC code, bool plot) {
  block = DistribSettings();
  block.width = 20;
  block.step = plot ? 0 : 2;
  torvi::CopyText(block.unit, DataSignal::GetTypeUnit(code));
  torvi::CopyText(block.name, DataSignal::GetTypeName(code));
  if (registry == nullptr) return;
  // The fallbacks are a copy because the read writes into the block itself. Without a registry, 20
  // and 2 (or 0) stand.
  const DistribSettings builtIn = block;
  if (plot) {
    ReadProfileFields(*registry, block, kPlotFields, builtIn, block.name);
  } else {
    ReadProfileFields(*registry, block, kDistribFields, builtIn, block.name);
  }
}

}  // namespace

void ReadDistribSettings(LibRegistry* registry, GlottraSettings& settings) {
  ReadBlock(registry, settings.f0Distrib, FourCC("f0  "), false);
  ReadBlock(registry, settings.f0Plot, FourCC("f0  "), true);
  ReadBlock(registry, settings.intensityDistrib, FourCC("int "), false);
}

}  // namespace glottra
