/*
 * Compiles the shared chunk tree's members for DataChunk nodes here.
 */
#include "DataChunk.h"

#include "RiffChunkTreeImpl.h"

template class torvi::riff::ChunkTree<chunkel::DataChunk>;
