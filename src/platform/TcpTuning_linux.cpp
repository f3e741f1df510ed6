#include "platform/TcpTuning.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace TcpTuning {

void AcknowledgeNow(qintptr nDescriptor)
{
    if (nDescriptor < 0)
        return;
    // Sends an acknowledgement that is pending at once, and the next few too.
    const int nOn = 1;
    ::setsockopt(int(nDescriptor), IPPROTO_TCP, TCP_QUICKACK, &nOn, sizeof nOn);
}

} // namespace TcpTuning
