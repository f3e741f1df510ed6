#include "web/PagePrinting.h"

#include "app/Logging.h"
#include "app/Strings.h"
#include "platform/MessageBox.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

PagePrinting::PagePrinting(QWebEnginePage* pPage)
    : QObject(pPage)
    , m_page(pPage)
{
    connect(pPage, &QWebEnginePage::printRequested, this, [this] { Ask(Frame()); });
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Without this a window.print() inside an iframe would open nothing:
    // the engine no longer reports it as printRequested.
    connect(pPage, &QWebEnginePage::printRequestedByFrame, this, &PagePrinting::OnFramePrintRequested);
#endif
    // A page process that ends takes its print with it, and the engine then
    // says nothing of the file (Qt 6.8; Qt 6.4's engine does not live
    // through it): the print is over, not written. Queued: the engine
    // reports the end from inside its own bookkeeping, which the failure
    // box's event loop must not run in.
    connect(pPage, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_writing)
            OnPrintFinished(false);
    }, Qt::QueuedConnection);
}

PagePrinting::~PagePrinting() = default;

void PagePrinting::Ask()
{
    Ask(Frame());
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void PagePrinting::OnFramePrintRequested(const QWebEngineFrame& frame)
{
    Ask(frame);
}
#endif

void PagePrinting::Ask(Frame frame)
{
    QWebEngineView* pView = QWebEngineView::forPage(m_page);
    // A page that asks again while its print runs, or that no view shows,
    // is not printed twice or blind.
    if (!pView || m_printer)
        return;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(m_page->title());
    auto* pDialog = new QPrintDialog(m_printer.get(), pView->window());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not hold up the program: other windows go on while
    // the user chooses.
    connect(pDialog, &QDialog::finished, this,
            [this, frame, pView = QPointer<QWebEngineView>(pView)](int nResult) {
                if (nResult != QDialog::Accepted || !pView)
                    m_printer.reset();
                else
                    Print(pView, frame);
            });
    pDialog->open();
}

void PagePrinting::Print(QWebEngineView* pView, const Frame& frame)
{
    m_writing = true;
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()) {
        PrintToFile(m_printer->outputFileName(), frame);
        return;
    }
    // The engine puts only whole pages on a printer; a frame's print there
    // is of the page around it, as window.print() in any frame was before
    // Qt 6.8.
    m_done = connect(pView, &QWebEngineView::printFinished, this, &PagePrinting::OnPrintFinished);
    pView->print(m_printer.get());
}

void PagePrinting::PrintToFile(const QString& strFile, const Frame& frame)
{
    // A PDF file the engine writes itself keeps the page's text as text
    // (searchable, sharp at any size); through the printer the pages would
    // be pictures.
    m_done = connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
                     [this](const QString&, bool bOk) { OnPrintFinished(bOk); });
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (frame) {
        // A frame prints on A4 (the engine takes no layout for a frame).
        QWebEngineFrame(*frame).printToPdf(strFile);
        return;
    }
#else
    Q_UNUSED(frame);
#endif
    m_page->printToPdf(strFile, m_printer->pageLayout(), m_printer->pageRanges());
}

void PagePrinting::OnPrintFinished(bool bOk)
{
    if (!m_writing)
        return;
    m_writing = false;
    disconnect(m_done);
    m_printer.reset();
    Q_EMIT Finished(bOk);
    if (bOk)
        return;
    qCWarning(lcWeb) << "printing failed:" << m_page->url().toString();
    ShowMessageBox(Strings::PrintFailed());
}
