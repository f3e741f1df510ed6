#include "app/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "zintar.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPacket, "zintar.packet", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWeb, "zintar.web", QtWarningMsg)

namespace Logging {

void SetQuietDefaults()
{
    // QT_LOGGING_RULES is applied after these rules and so still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "qt.webenginecontext.debug=false"));
}

} // namespace Logging
