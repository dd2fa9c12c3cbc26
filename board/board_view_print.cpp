// The board view's printing operations: a print job of the board prints the numbered lines
// "Line number: %d", one a line, in 10-point Courier New (Liberation Mono where it is missing)
// centred on the page, five line heights below its top. No command routes printing to the
// board; the job starts only through the framework's print call.
#include <algorithm>
#include <cstdio>

#include "board/board_print.h"
#include "board/board_view.h"
#include "platform/gdi/font.h"
#include "platform/print/print.h"

namespace {

constexpr char kRuler[] =
    "---------1---------2---------3---------4---------5---------6---------7---------8-";

}  // namespace

PrintLayout ComputePrintLayout(int lineHeight, int pageHeight, int lineCount) {
    PrintLayout layout;
    if (lineHeight > 0)
        layout.linesPerPage = std::max(1, (pageHeight - 7 * lineHeight) / lineHeight);
    layout.pages = std::max(1, (lineCount + layout.linesPerPage - 1) / layout.linesPerPage);
    return layout;
}

void PrintPageRange(const PrintLayout& layout, int lineCount, int page, int* first, int* last) {
    *first = (page - 1) * layout.linesPerPage;
    *last = std::min(lineCount - 1, *first + layout.linesPerPage - 1);
}

BOOL CChessBdView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

void CChessBdView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
    delete m_pPrintFont;
    m_pPrintFont = new CFont;
    m_pPrintFont->CreateFont(-(dc->GetDeviceCaps(LOGPIXELSY) * 10 / 72), 0, 0, 0, 400, FALSE, FALSE,
                             FALSE, 1, 2, 1, 0, 0, "Courier New");
    CFont* old = dc->SelectObject(m_pPrintFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    m_printLineHeight = tm.tmHeight + tm.tmExternalLeading;
    m_printRulerWidth = dc->GetTextExtent(kRuler).cx;
    dc->SelectObject(old);
    const PrintLayout layout =
        ComputePrintLayout(m_printLineHeight, dc->GetDeviceCaps(VERTRES), m_printLineCount);
    m_printLinesPerPage = layout.linesPerPage;
    info->SetMaxPage(UINT(layout.pages));
    m_printLeftMargin = (dc->GetDeviceCaps(HORZRES) - m_printRulerWidth) / 2;
}

void CChessBdView::OnPrint(CDC* dc, CPrintInfo* info) {
    PrintPageLines(dc, int(info->m_nCurPage));
}

void CChessBdView::OnEndPrinting(CDC*, CPrintInfo*) {
    delete m_pPrintFont;
    m_pPrintFont = nullptr;
}

void CChessBdView::PrintPageLines(CDC* dc, int page) {
    if (m_printLineCount == 0 || !m_pPrintFont)
        return;
    PrintLayout layout;
    layout.linesPerPage = m_printLinesPerPage;
    int first = 0, last = 0;
    PrintPageRange(layout, m_printLineCount, page, &first, &last);
    CFont* old = dc->SelectObject(m_pPrintFont);
    for (int i = first; i <= last; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Line number: %d", i);
        dc->TextOut(m_printLeftMargin, (i - first + 5) * m_printLineHeight, text);
    }
    dc->SelectObject(old);
}
