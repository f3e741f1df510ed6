#pragma once

#include <QString>
#include <QStringList>

class ProxyConfig;

// zintar --check: a short report of what the program depends on, for a user
// or a helpdesk to read, and whether the service's start page answers.
class CheckReport
{
public:
    // Makes its own application object (so it runs instead of the program),
    // prints the report and gives the exit status: 0 when the start page
    // answers, 1 otherwise.
    static int Run(int& argc, char** argv);

private:
    CheckReport(const QString& strStartUrl, const ProxyConfig& proxy);
    void Add(const QString& strLabel, const QString& strValue);
    void AddEngine();
    void AddDesktop();
    void AddInputMethod();
    void AddSettings();
    // The languages checked, each with its dictionary or without, and the
    // folder the engine reads them from.
    void AddSpelling(const QStringList& languages);
    // The sound module the alarms play their sound with, loaded here.
    void AddAlarmSound();
    // True when the start page gave an HTTP answer below 400 within 5 s.
    bool AddStartPage();
    void AddAutoStart();
    QString Text() const;

    QString m_startUrl;
    const ProxyConfig& m_proxy;
    QStringList m_lines;
};
