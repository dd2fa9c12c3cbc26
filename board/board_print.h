// The board view's print job: numbered text lines in a fixed-pitch font, centred on the page.
#pragma once

// How the lines fall on the pages: a page holds its height less seven line heights (at least
// one line, however short the page), and a job at least one page.
struct PrintLayout {
    int linesPerPage = 1;
    int pages = 1;
};
PrintLayout ComputePrintLayout(int lineHeight, int pageHeight, int lineCount);

// The first and last line (inclusive) of page `page` (from 1); last < first when none.
void PrintPageRange(const PrintLayout& layout, int lineCount, int page, int* first, int* last);
