/*
 * Each send and receive passes its own name to restartRecordPending and returns that call's
 * result, leaving the tag, channel and broker arguments unused.
 */
#include "analysis/Graph.h"

#include "domain/RestartPending.h"

// Graph records are not part of any restart file.
int Vertex::sendSelf(int, Channel&) { return restartRecordPending("Vertex::sendSelf"); }
int Vertex::receiveSelf(int, Channel&, FEM_ObjectBroker&) { return restartRecordPending("Vertex::receiveSelf"); }
int Graph::sendSelf(int, Channel&) { return restartRecordPending("Graph::sendSelf"); }
int Graph::receiveSelf(int, Channel&, FEM_ObjectBroker&) { return restartRecordPending("Graph::receiveSelf"); }
