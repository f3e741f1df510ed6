#include "app/CommandLine.h"

#include "app/Strings.h"

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine result;
    const QString startUrlEq = QStringLiteral("--start-url=");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.bHelp = true;
        } else if (arg == QLatin1String("--version")) {
            result.bVersion = true;
        } else if (arg == QLatin1String("--start-url") && i + 1 < arguments.size()) {
            result.strStartUrl = arguments[++i];
        } else if (arg.startsWith(startUrlEq)) {
            result.strStartUrl = arg.mid(startUrlEq.size());
        } else if (result.strError.isEmpty()) {
            result.strError = Strings::UnknownOption(arg);
        }
    }
    return result;
}
