#pragma once

#include <QString>
#include <QStringList>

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
    explicit CheckReport(const QString& strStartUrl);
    void Add(const QString& strLabel, const QString& strValue);
    void AddEngine();
    void AddDesktop();
    void AddInputMethod();
    void AddSettings();
    // True when the start page gave an HTTP answer below 400 within 5 s.
    bool AddStartPage();
    void AddAutoStart();
    QString Text() const;

    QString m_startUrl;
    QStringList m_lines;
};
