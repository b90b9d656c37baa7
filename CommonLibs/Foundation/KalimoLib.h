// The foundation library of the suite: configuration, patients, paths, sessions, versions and
// the inter-program messages of acquisition.
#pragma once

#include "LibFilePath.h"
#include "LibMessageParser.h"
#include "LibPatientInfo.h"
#include "LibRecorderClaim.h"
#include "LibRecordingSession.h"
#include "LibRegistry.h"
#include "LibVersionInfo.h"
