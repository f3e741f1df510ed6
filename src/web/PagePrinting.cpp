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
    , m_pPage(pPage)
{
    connect(pPage, &QWebEnginePage::printRequested, this, &PagePrinting::OnPrintRequested);
}

PagePrinting::~PagePrinting() = default;

void PagePrinting::OnPrintRequested()
{
    QWebEngineView* pView = QWebEngineView::forPage(m_pPage);
    // A page that asks again while its print runs, or that no view shows,
    // is not printed twice or blind.
    if (!pView || m_pPrinter)
        return;
    m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_pPrinter->setDocName(m_pPage->title());
    auto* pDialog = new QPrintDialog(m_pPrinter.get(), pView->window());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not hold up the program: other windows go on while
    // the user chooses.
    connect(pDialog, &QDialog::finished, this, [this, pView = QPointer<QWebEngineView>(pView)](int nResult) {
        if (nResult != QDialog::Accepted || !pView)
            m_pPrinter.reset();
        else
            Print(pView);
    });
    pDialog->open();
}

void PagePrinting::Print(QWebEngineView* pView)
{
    if (m_pPrinter->outputFormat() == QPrinter::PdfFormat && !m_pPrinter->outputFileName().isEmpty()) {
        // A PDF file the engine writes itself keeps the page's text as text
        // (searchable, sharp at any size); through the printer the pages
        // would be pictures.
        connect(m_pPage, &QWebEnginePage::pdfPrintingFinished, this,
                [this](const QString&, bool bOk) { OnPrintFinished(bOk); }, Qt::SingleShotConnection);
        m_pPage->printToPdf(m_pPrinter->outputFileName(), m_pPrinter->pageLayout(), m_pPrinter->pageRanges());
        return;
    }
    connect(pView, &QWebEngineView::printFinished, this, &PagePrinting::OnPrintFinished, Qt::SingleShotConnection);
    pView->print(m_pPrinter.get());
}

void PagePrinting::OnPrintFinished(bool bOk)
{
    m_pPrinter.reset();
    if (bOk)
        return;
    qCWarning(lcWeb) << "printing failed:" << m_pPage->url().toString();
    AfxMessageBox(Strings::PrintFailed());
}
