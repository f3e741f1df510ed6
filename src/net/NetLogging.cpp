/*
 * Defines the lcNet logging category with info as its lowest default level.
 */
#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(lcNet, "zintar.net", QtInfoMsg)
