/*
 * Shares one QPrinter between the print dialog and the printer context. CPrintDialog::DoModal
 * configures it, first pointing it at a queued output file if there is one, and CPrinterDC paints
 * on the printer it is given. A document runs StartDoc, then StartPage and EndPage for each sheet,
 * then EndDoc or AbortDoc; calls made without an active painter return -1.
 */
#include "platform/print/print.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <deque>
#include <mutex>

#include "platform/afx/msgbox.h"
#include "platform/afx/wnd.h"

namespace win {

namespace {
// Guards queuedFiles; hold it for every access, so that paths can be queued and taken on different
// threads.
std::mutex queueLock;
std::deque<std::string> queuedFiles;
}  // namespace

QPrinter& AppPrinter() {
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        // The page's own coordinates: the printing code centres on the paper itself.
        p->setFullPage(true);
        // Without an installed printer the output goes to a PDF file, whose relative name places
        // it in the current directory.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName("kestrix.pdf");
        }
        return p;
    }();
    return *printer;
}

void QueuePrintToFile(const std::string& path) {
    std::lock_guard<std::mutex> g(queueLock);
    queuedFiles.push_back(path);
}

std::optional<std::string> TakeQueuedPrintFile() {
    std::lock_guard<std::mutex> g(queueLock);
    // The test must come before front(), which is undefined on an empty deque. Paths leave in the
    // order they were queued.
    if (queuedFiles.empty())
        return std::nullopt;
    std::string path = std::move(queuedFiles.front());
    queuedFiles.pop_front();
    return path;
}

}  // namespace win

// ---- CPrinterDC
// ----------------------------------------------------------------------------------

CPrinterDC::CPrinterDC(QPrinter* printer) : m_printer(printer) {}

// Covers a document that was started but never ended.
CPrinterDC::~CPrinterDC() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

int CPrinterDC::StartDoc(LPCSTR name) {
    if (!m_printer)
        return -1;
    // The name is set before begin(), which starts the print job.
    if (name)
        m_printer->setDocName(QString::fromLatin1(name));
    m_painter = std::make_unique<QPainter>();
    // After a failed begin() the painter exists but is inactive, which is why the later calls test
    // isActive() as well as the pointer.
    if (!m_painter->begin(m_printer))
        return -1;
    Attach(m_printer);
    SetActivePainter(m_painter.get());
    return 1;
}

int CPrinterDC::StartPage() {
    if (!m_painter || !m_painter->isActive())
        return -1;
    // The first page is the one the document began with; each later one is a new sheet.
    if (m_anyPage && !m_printer->newPage())
        return -1;
    m_pageOpen = true;
    m_anyPage = true;
    return 1;
}

int CPrinterDC::EndPage() {
    if (!m_pageOpen)
        return -1;
    // Only the flag changes here; the sheet is finished by the next newPage() or by end().
    m_pageOpen = false;
    return 1;
}

int CPrinterDC::EndDoc() {
    if (!m_painter || !m_painter->isActive())
        return -1;
    // The context lets go of the painter before it ends, so it is not left drawing through a
    // finished one.
    SetActivePainter(nullptr);
    const bool ok = m_painter->end();
    DeleteDC();
    return ok ? 1 : -1;
}

int CPrinterDC::AbortDoc() {
    // Aborting precedes EndDoc because ending the painter would otherwise complete the job.
    if (m_printer)
        m_printer->abort();
    return EndDoc();
}

// ---- CPrintDialog
// --------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD, CWnd* parent)
    : m_setupOnly(printSetupOnly != FALSE), m_pParentWnd(parent) {}

QPrinter* CPrintDialog::GetPrinter() const {
    // Every dialog object hands out the same printer, so accepted settings carry over to later
    // jobs.
    return &win::AppPrinter();
}

INT_PTR CPrintDialog::DoModal() {
    QPrinter& printer = win::AppPrinter();
    if (std::optional<std::string> file = win::TakeQueuedPrintFile()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*file));
    }
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    QPrintDialog dialog(&printer, parent ? parent->window() : nullptr);
    if (m_setupOnly) {
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
    } else {
        // The upper page is capped for the dialog only: a m_maxPage of 65535 is offered as 32767,
        // while m_maxPage itself is unchanged.
        dialog.setMinMax(int(m_minPage), int(std::min<UINT>(m_maxPage, 0x7FFF)));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // The dialog's choices stay with the application's printer.
    printer.setFullPage(true);
    // A chosen range of 2 to 5 gives those pages; any other choice, and print setup, gives
    // m_minPage to m_maxPage.
    if (!m_setupOnly && printer.printRange() == QPrinter::PageRange) {
        m_fromPage = UINT(printer.fromPage());
        m_toPage = UINT(printer.toPage());
    } else {
        m_fromPage = m_minPage;
        m_toPage = m_maxPage;
    }
    return IDOK;
}

// ---- CPrintInfo
// ----------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() : m_pPD(std::make_unique<CPrintDialog>(FALSE)) {}

// Releases the CPrintDialog made by the constructor.
CPrintInfo::~CPrintInfo() = default;
