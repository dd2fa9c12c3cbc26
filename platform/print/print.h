// Printing: the platform's print job on QPrinter. The application keeps one printer, chosen in
// Print Setup and used by every job; with no printer installed it prints to the PDF file named
// in the print dialog. A view prints through the framework's loop (CView::OnFilePrint):
// OnPreparePrinting (which calls DoPreparePrinting for the dialog), OnBeginPrinting, then for
// each page OnPrepareDC and OnPrint, and OnEndPrinting.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/win/types.h"

class CWnd;
class QPainter;
class QPrinter;

constexpr DWORD PD_ALLPAGES = 0x0000;
constexpr DWORD PD_PRINTSETUP = 0x0040;
constexpr DWORD PD_RETURNDC = 0x0100;

namespace win {
// The application's printer: the one Print Setup chose, else the default (PDF when none is
// installed).
QPrinter& AppPrinter();
// Automation: the next print dialog is answered with printing to this PDF file.
void QueuePrintToFile(const std::string& path);
std::optional<std::string> TakeQueuedPrintFile();
}  // namespace win

// A device context on a printer: StartDoc begins the document, EndPage ends a page (the next
// one starts with the next drawing), EndDoc finishes the file or the job.
class CPrinterDC : public CDC {
  public:
    explicit CPrinterDC(QPrinter* printer);
    ~CPrinterDC() override;

    int StartDoc(LPCSTR name);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

  private:
    QPrinter* m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_pageOpen = false;
    bool m_anyPage = false;
};

// The print dialog over the application's printer; in set-up mode (PD_PRINTSETUP) it only
// chooses the printer.
class CPrintDialog {
  public:
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES, CWnd* parent = nullptr);
    virtual ~CPrintDialog() = default;

    virtual INT_PTR DoModal();
    QPrinter* GetPrinter() const;

    // The pages the job may print and the range the user chose.
    UINT m_minPage = 1, m_maxPage = 0xFFFF;
    UINT m_fromPage = 1, m_toPage = 0xFFFF;

  private:
    bool m_setupOnly;
    CWnd* m_pParentWnd;
};

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();

    void SetMinPage(UINT page) { m_pPD->m_minPage = page; }
    void SetMaxPage(UINT page) { m_pPD->m_maxPage = page; }
    UINT GetMinPage() const { return m_pPD->m_minPage; }
    UINT GetMaxPage() const { return m_pPD->m_maxPage; }
    UINT GetFromPage() const { return m_pPD->m_fromPage; }
    UINT GetToPage() const { return m_pPD->m_toPage; }

    std::unique_ptr<CPrintDialog> m_pPD;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    RECT m_rectDraw = {};
};
