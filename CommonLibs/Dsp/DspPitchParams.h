// The F0 detector's parameter record and the frame layout its AMDF and cycle-marking passes share.
#pragma once

#include <cstdint>

struct PitchParams {
  std::int32_t VxMode = 0;          // voicing: 0 absolute energy threshold, 1 relative to the largest frame
  float zcrWeight = 0.5f;           // weight of the zero-crossing criterion
  float energyWeight = 0.5f;        // weight of the energy criterion
  float frameStep = 10.0f;          // ms
  std::int32_t detectionMode = 1;   // 0 voicing, 1 AMDF frames, 2..4 cycle marking by method 0..2
  float f0Min = 50.0f;              // Hz
  float f0Max = 500.0f;             // Hz
  std::int16_t framesPerWindow = 3; // AMDF window, in frames
};

struct FrameGrid {
  float windowLength = 0;       // ms
  float frameStep = 0;          // ms
  std::int32_t frameCount = 0;
};
