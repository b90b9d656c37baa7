/*
 * Explicitly instantiates the shared chunk tree for DataRiff nodes.
 */
#include "DataRiff.h"

#include "RiffChunkTreeImpl.h"

template class torvi::riff::ChunkTree<DataRiff>;
