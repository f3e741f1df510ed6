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
        } else if (arg == QLatin1String("--check")) {
            result.bCheck = true;
        } else if (arg == QLatin1String("--start-url") || arg.startsWith(startUrlEq)) {
            const bool bJoined = arg != QLatin1String("--start-url");
            if (!bJoined && i + 1 < arguments.size())
                result.strStartUrl = arguments[++i];
            else if (bJoined)
                result.strStartUrl = arg.mid(startUrlEq.size());
            // "--start-url" last, or "--start-url=" with nothing after it.
            if (result.strStartUrl.isEmpty() && result.strError.isEmpty())
                result.strError = Strings::MissingValue(QStringLiteral("--start-url"));
        } else if (result.strError.isEmpty()) {
            result.strError = Strings::UnknownOption(arg);
        }
    }
    return result;
}
