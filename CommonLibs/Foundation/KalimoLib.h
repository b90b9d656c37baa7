// The foundation library of the suite: configuration, patients, paths, sessions and versions.
#pragma once

#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRecordingSession.h"
#include "LibRegistry.h"
#include "LibVersionInfo.h"
