// Text: drawing, measuring and metrics in the selected font.
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

#include "platform/gdi/dc_paint.h"
#include "platform/gdi/font.h"

namespace {

// Removes the mnemonic markers: "&x" draws "x", "&&" draws "&".
QString StripPrefixes(const QString& text) {
    // A marker is skipped and the character after it copied unread, so a doubled marker leaves
    // one. "A&&B&" becomes "A&B": the last marker has nothing after it and is dropped.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

// Breaks a line at blanks so that each piece fits `width`; a word wider than the width stands
// alone on its line.
QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width) {
    // Words are added while the joined text fits. With every character 10 pixels wide and a width
    // of 60, "ab cd ef" keeps "ab cd" at 50, finds the whole at 80 too wide and starts a new line
    // with "ef". An empty line gives one empty piece, so blank lines keep their height.
    QStringList out;
    QString current;
    for (const QString& word : line.split(QLatin1Char(' '))) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            out << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    out << current;
    return out;
}

}  // namespace

namespace {
// Drawing calls measure and paint with the font returned here, so the measured widths belong to
// the glyphs that are drawn.
QFont FontFor(const CFont* font, bool onSurface) {
    QFont f = font->ToQFont();
    // An 8-bit surface takes whole pixels only.
    if (onSurface)
        f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
}  // namespace

BOOL CDC::TextOut(int x, int y, LPCSTR text, int length) {
    if (!HasTarget() || !text)
        return FALSE;
    const QString s = gdi::TextFromAnsi(text, length);
    if (s.isEmpty())
        return TRUE;
    const QFont font = FontFor(GetCurrentFont(), GetSurface() != nullptr);
    const QFontMetrics fm(font);
    // The cell is the advance width by the font height and is what opaque mode fills. Glyphs may
    // reach beyond it, as slanted ones do, so the drawing bounds also take in the ink rectangle.
    const QRect cell(x, y, fm.horizontalAdvance(s), fm.height());
    const QRect ink = fm.boundingRect(s).translated(x, y + fm.ascent());
    return Draw(cell.united(ink).adjusted(-2, -2, 2, 2),
                [&](QPainter& p, bool) {
                    if (m_bkMode == OPAQUE)
                        p.fillRect(cell, ToColor(m_bkColor));
                    p.setFont(font);
                    p.setPen(ToColor(m_textColor));
                    // Qt places text by its baseline, so the ascent is added: a cell top of 10 and
                    // an ascent of 12 put the baseline at 22.
                    p.drawText(QPoint(x, y + fm.ascent()), s);
                })
               ? TRUE
               : FALSE;
}

// Works in three stages: split the text into lines, measure them, then place and paint them.
// DT_CALCRECT leaves after the second stage.
int CDC::DrawText(LPCSTR text, int length, LPRECT rect, UINT format) {
    if (!HasTarget() || !text || !rect)
        return 0;
    QString s = gdi::TextFromAnsi(text, length);
    if (!(format & DT_NOPREFIX))
        s = StripPrefixes(s);
    const QFont font = FontFor(GetCurrentFont(), GetSurface() != nullptr);
    const QFontMetrics fm(font);
    const int width = rect->right - rect->left;

    QStringList lines;
    if (format & DT_SINGLELINE) {
        s.remove(QLatin1Char('\r'));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << s;
    } else {
        // Dropping the carriage returns first makes a "\r\n" pair one line break. Empty text still
        // gives one empty line and so the height of one line.
        s.remove(QLatin1Char('\r'));
        for (const QString& line : s.split(QLatin1Char('\n')))
            lines << ((format & DT_WORDBREAK) ? WrapLine(line, fm, width) : QStringList{line});
    }
    const int lineHeight = fm.height();
    const int textHeight = lineHeight * int(lines.size());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));

    if (format & DT_CALCRECT) {
        // The right edge follows the widest line, so it may shrink, or grow past the given width
        // when a single word is wider than that.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    const QRect box(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    QRect bounds = box;
    // Unclipped text may stick out on either side, depending on its alignment, by no more than the
    // widest line. With a width of 40 and a line of 100, centred text runs from -30 to 70 relative
    // to the left edge, within the -100 to 140 allowed here.
    if (format & DT_NOCLIP)
        bounds = bounds.united(QRect(rect->left - widest, top, width + 2 * widest, textHeight));
    const bool drawn = Draw(bounds.adjusted(-2, -2, 2, 2), [&](QPainter& p, bool) {
        // The clip must be intersected, not replaced, or the context's own clip set by Draw would
        // be lost.
        if (!(format & DT_NOCLIP))
            p.setClipRect(box, Qt::IntersectClip);
        p.setFont(font);
        int y = top;
        for (const QString& line : lines) {
            const int w = fm.horizontalAdvance(line);
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - w;
            // The background covers just the width of this line, not the whole rectangle, so a
            // caller wanting a clean box has to fill it first.
            if (m_bkMode == OPAQUE)
                p.fillRect(QRect(x, y, w, lineHeight), ToColor(m_bkColor));
            p.setPen(ToColor(m_textColor));
            p.drawText(QPoint(x, y + fm.ascent()), line);
            y += lineHeight;
        }
    });
    if (!drawn)
        return 0;
    // In a rectangle 40 high with a line of 16, centred text returns 12 + 16 = 28 and bottom text
    // 24 + 16 = 40.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top + textHeight;
    return textHeight;
}

SIZE CDC::GetTextExtent(LPCSTR text, int length) const {
    if (!HasTarget() || !text)
        return {0, 0};
    // The height is that of the font, whatever the text, so an empty string has width 0 but a full
    // line height. Line breaks are not interpreted here; DrawText with DT_CALCRECT measures
    // several lines.
    const QFontMetrics fm(GetCurrentFont()->ToQFont());
    return {fm.horizontalAdvance(gdi::TextFromAnsi(text, length)), fm.height()};
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
    if (!HasTarget() || !metrics)
        return FALSE;
    const QFont font = GetCurrentFont()->ToQFont();
    const QFontMetrics fm(font);
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = fm.height();
    metrics->tmAscent = fm.ascent();
    metrics->tmDescent = fm.descent();
    // The part of the cell height beyond the font's pixel size: a height of 19 at 16 pixels gives
    // 3. It is held at 0 for fonts whose cell is smaller than that size.
    metrics->tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    metrics->tmExternalLeading = std::max(0, fm.leading());
    metrics->tmAveCharWidth = fm.averageCharWidth();
    metrics->tmMaxCharWidth = fm.maxWidth();
    metrics->tmWeight = font.weight();
    metrics->tmItalic = font.italic() ? 1 : 0;
    metrics->tmUnderlined = font.underline() ? 1 : 0;
    metrics->tmStruckOut = font.strikeOut() ? 1 : 0;
    LOGFONT lf;
    // If the font cannot describe itself, the character set stays at the zero set when the
    // structure was cleared, and the call still succeeds.
    if (GetCurrentFont()->GetLogFont(&lf))
        metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}
