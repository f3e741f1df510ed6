#pragma once

#include <QLoggingCategory>

// Failures are warnings and show on standard error by default (and so in the
// session's journal), each once per change of state. Diagnosis is debug
// output, off unless enabled with QT_LOGGING_RULES (for example
// "zintar.*.debug=true"); packet contents are logged at debug level only.
// The push connection's category, zintar.net, is net/NetLogging.h.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcPacket)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)

namespace Logging {
// Nothing is written by default: our categories and the engine's start-up
// report stay quiet unless QT_LOGGING_RULES asks for them.
void SetQuietDefaults();
}
