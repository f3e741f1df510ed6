#include "BenchOutput.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <unistd.h>

void Print(const char* name, double value, const char* unit, std::optional<double> ratio, const char* goal)
{
    const QByteArray shownRatio = ratio ? QByteArray::number(*ratio, 'f', 3) : QByteArray("-");
    std::printf("%s %.3f %s %s %s %s\n", name, value, unit, shownRatio.constData(), goal ? goal : "-",
                geteuid() == 0 ? "as root" : "as user");
    std::fflush(stdout);
}

void Note(const QString& strText)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(strText));
}

void Remark(const QString& strText)
{
    std::printf("# %s\n", qPrintable(strText));
    std::fflush(stdout);
}

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double Median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
