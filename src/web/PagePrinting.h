#pragma once

#include <QObject>

#include <memory>

class QPrinter;
class QWebEnginePage;
class QWebEngineView;

// Printing for one page: window.print() opens the print dialog for the page
// (a printer or a PDF file), and the page is printed with its print styles.
// A print that fails is reported to the user.
class PagePrinting : public QObject
{
    Q_OBJECT
public:
    explicit PagePrinting(QWebEnginePage* pPage);
    ~PagePrinting() override;

private:
    void OnPrintRequested();
    // On the chosen printer, or into the chosen PDF file.
    void Print(QWebEngineView* pView);
    void OnPrintFinished(bool bOk);

    QWebEnginePage* m_page;
    // The printer of the print under way; one at a time.
    std::unique_ptr<QPrinter> m_printer;
};
