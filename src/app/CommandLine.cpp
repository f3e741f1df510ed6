#include "app/CommandLine.h"

#include "app/Strings.h"

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine result;
    const QString startUrlEq = QStringLiteral("--start-url=");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if (arg == QLatin1String("--version")) {
            result.version = true;
        } else if (arg == QLatin1String("--check")) {
            result.check = true;
        } else if (arg == QLatin1String(kInTrayOption)) {
            result.inTray = true;
        } else if (arg == QLatin1String("--start-url") || arg.startsWith(startUrlEq)) {
            const bool bJoined = arg != QLatin1String("--start-url");
            if (!bJoined && i + 1 < arguments.size())
                result.startUrl = arguments[++i];
            else if (bJoined)
                result.startUrl = arg.mid(startUrlEq.size());
            // "--start-url" last, or "--start-url=" with nothing after it.
            if (result.startUrl.isEmpty() && result.error.isEmpty())
                result.error = Strings::MissingValue(QStringLiteral("--start-url"));
        } else if (result.error.isEmpty()) {
            result.error = Strings::UnknownOption(arg);
        }
    }
    return result;
}
