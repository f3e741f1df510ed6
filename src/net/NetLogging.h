#pragma once

#include <QLoggingCategory>

// zintar.net: the push connection. Its failures are warnings and show by
// default, a connection made again after one is told as info; the rest is
// debug output, off unless QT_LOGGING_RULES enables it.
Q_DECLARE_LOGGING_CATEGORY(lcNet)
