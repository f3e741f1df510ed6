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
    connect(pPage, &QWebEnginePage::printRequested, this, &PagePrinting::OnPrintRequested);
}

PagePrinting::~PagePrinting() = default;

void PagePrinting::OnPrintRequested()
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
    connect(pDialog, &QDialog::finished, this, [this, pView = QPointer<QWebEngineView>(pView)](int nResult) {
        if (nResult != QDialog::Accepted || !pView)
            m_printer.reset();
        else
            Print(pView);
    });
    pDialog->open();
}

void PagePrinting::Print(QWebEngineView* pView)
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()) {
        // A PDF file the engine writes itself keeps the page's text as text
        // (searchable, sharp at any size); through the printer the pages
        // would be pictures.
        connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
                [this](const QString&, bool bOk) { OnPrintFinished(bOk); }, Qt::SingleShotConnection);
        m_page->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(), m_printer->pageRanges());
        return;
    }
    connect(pView, &QWebEngineView::printFinished, this, &PagePrinting::OnPrintFinished, Qt::SingleShotConnection);
    pView->print(m_printer.get());
}

void PagePrinting::OnPrintFinished(bool bOk)
{
    m_printer.reset();
    if (bOk)
        return;
    qCWarning(lcWeb) << "printing failed:" << m_page->url().toString();
    ShowMessageBox(Strings::PrintFailed());
}
