#pragma once

#include <QObject>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEngineFrame>
#endif

#include <memory>
#include <optional>

class QPrinter;
class QWebEnginePage;
class QWebEngineView;

// Printing for one page: window.print() in any of its frames, or Ctrl+P,
// opens the print dialog for the page (a printer or a PDF file), and the
// page is printed with its print styles. A print that fails is reported to
// the user.
class PagePrinting : public QObject
{
    Q_OBJECT
public:
    explicit PagePrinting(QWebEnginePage* pPage);
    ~PagePrinting() override;

    // Opens the print dialog for the whole page, as window.print() in its
    // top frame does. Nothing happens while a print of the page is under
    // way (its dialog open or its output being written).
    void Ask();
    // True from the dialog's answer until the engine has written the print
    // (or failed to): the page must live until then, or the print is lost.
    bool IsWriting() const { return m_writing; }

Q_SIGNALS:
    // The print under way is done, written or not.
    void Finished(bool bOk);

private:
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 on the engine tells a sub-frame's window.print() apart
    // from the top frame's: such a print is of that frame.
    using Frame = std::optional<QWebEngineFrame>;
    void OnFramePrintRequested(const QWebEngineFrame& frame);
#else
    using Frame = std::optional<int>;  // always the whole page
#endif
    void Ask(Frame frame);
    // On the chosen printer, or into the chosen PDF file.
    void Print(QWebEngineView* pView, const Frame& frame);
    void PrintToFile(const QString& strFile, const Frame& frame);
    void OnPrintFinished(bool bOk);

    QWebEnginePage* m_page;
    // The printer of the print under way; one at a time.
    std::unique_ptr<QPrinter> m_printer;
    bool m_writing = false;
    // What tells of the print under way's end: the engine's report for a
    // file, the view's for a printer.
    QMetaObject::Connection m_done;
};
