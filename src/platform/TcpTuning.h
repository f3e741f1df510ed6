#pragma once

#include <QtGlobal>

// Settings of a connected TCP socket that the server connection depends on
// for its latency; the socket is named by its system descriptor.
namespace TcpTuning {

// The system acknowledges what has arrived now rather than up to 40 ms
// later. It falls back to delayed acknowledgements by itself whenever the
// connection looks interactive (after every send of ours), so this is asked
// again after each read.
void AcknowledgeNow(qintptr nDescriptor);

} // namespace TcpTuning
