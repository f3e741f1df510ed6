#pragma once

#include <QList>
#include <QString>

#include <optional>

// What every benchmark prints: one figure a line on stdout,
//   name value unit ratio-to-baseline goal as user|root
// ("-" where the baseline has no such figure, or the figure has no goal;
// "as root" where the benchmark, and with it the programs it measures, ran as
// root, with the engine's sandbox off), and notes on stderr, prefixed with
// the program's name.
void Print(const char* name, double value, const char* unit, std::optional<double> ratio = std::nullopt,
           const char* goal = nullptr);
void Note(const QString& strText);
// A line on stdout among the figures, "# " first: what the figures leave out, and why.
void Remark(const QString& strText);

// The wall clock, in milliseconds: the one clock the pages
// (performance.timeOrigin + performance.now()) share with the benchmark.
double NowMs();
double Median(QList<double> values);
