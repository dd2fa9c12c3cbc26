/*
 * Checks a help file completely before showing it in a single reusable window. WinHelp passes
 * HELP_CONTENTS to ShowContents, which has ReadHelpFile test size, encoding, HTML head and
 * contents anchor, and only then creates or reuses the window held by TheWindow. The sealed
 * document and browser answer resource requests with nothing, and clicked links go through
 * HelpWindow::Follow, which scrolls within the document or logs a refusal. Failures are reported
 * through the debug log and a FALSE result.
 */
#include "platform/help/help.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cctype>

#include "platform/afx/wnd.h"
#include "platform/win/debug.h"
#include "platform/win/paths.h"

namespace {

constexpr int kWindowWidth = 620;
constexpr int kWindowHeight = 520;

// Whether the text begins, after blanks and a byte-order mark, with an HTML document's head.
bool LooksLikeHtml(const std::string& text) {
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The cast matters here and below: isspace and tolower are undefined for negative char values,
    // which bytes above 127 can be.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    // Only the text is lowered, so the heads passed in must be in lower case. Text that ends
    // before the head does is no match.
    auto startsWith = [&](const char* head) {
        for (std::size_t i = 0; head[i]; ++i)
            if (at + i >= text.size() ||
                std::tolower(static_cast<unsigned char>(text[at + i])) != head[i])
                return false;
        return true;
    };
    return startsWith("<!doctype html") || startsWith("<html");
}

bool HasAnchor(const QTextDocument& document, const QString& name) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's own format is tested as well as its fragments, because an empty block has no
        // fragments to carry the name.
        if (block.charFormat().anchorNames().contains(name))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
    }
    return false;
}

// A document that fetches nothing: every image, style sheet or page it names outside itself
// stays empty. (A plain document reads local files itself when its owner gives it nothing, and
// fetches a style sheet while the HTML is read.)
class SealedDocument : public QTextDocument {
  public:
    using QTextDocument::QTextDocument;

  protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The browser shows a sealed document; it loads no page of its own either.
class HelpBrowser : public QTextBrowser {
  public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
        // Both classes override loadResource: the document's answers requests made while HTML is
        // parsed and laid out, the browser's those made by the browser itself.
        setDocument(new SealedDocument(this));
    }
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The help window: the browser, following only the document's own fragment links.
class HelpWindow : public QWidget {
  public:
    explicit HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
        // Closing deletes the window, so outside code must hold it through a QPointer, as
        // TheWindow does.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("HelpWindow");
        m_browser = new HelpBrowser(this);
        // With link opening off, the browser still emits anchorClicked but does not navigate,
        // which leaves the decision to Follow.
        m_browser->setOpenLinks(false);
        m_browser->setOpenExternalLinks(false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_browser);
        // The browser is the connection's context object, so the lambda's captured window pointer
        // is dropped with the browser, a child of that window.
        QObject::connect(m_browser, &QTextBrowser::anchorClicked, m_browser,
                         [this](const QUrl& url) { Follow(url); });
        resize(kWindowWidth, kWindowHeight);
    }

    void Show(const QString& html) {
        m_browser->setHtml(html);
        QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
        show();
        raise();
        activateWindow();
        // setHtml replaces the document, so a reused window must be brought to the contents page
        // again after each load.
        m_browser->scrollToAnchor(QString::fromLatin1(win::kHelpContentsAnchor));
    }

  private:
    void Follow(const QUrl& url) {
        // "#topic" has only a fragment and scrolls; "other.html#topic" also has a path and is
        // refused.
        if (url.scheme().isEmpty() && url.host().isEmpty() && url.path().isEmpty() &&
            url.hasFragment()) {
            m_browser->scrollToAnchor(url.fragment());
            return;
        }
        win::DebugPrintf("help: a link out of the help file is not followed: %s",
                         url.toString().toUtf8().constData());
    }

    HelpBrowser* m_browser = nullptr;
};

QPointer<HelpWindow>& TheWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

QWidget* OwnerWindow(HWND owner) {
    CWnd* wnd = owner ? CWnd::FromHandle(owner) : nullptr;
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    // The top-level window is used, so the help window belongs to the whole frame rather than to a
    // child control. A null result gives a help window without an owner.
    return widget ? widget->window() : nullptr;
}

BOOL ShowContents(HWND owner, LPCSTR file) {
    if (!file) {
        win::DebugPrintf("help: no file named");
        return FALSE;
    }
    std::string html, why;
    // Reading comes before the window is touched, so a bad file leaves an open help window showing
    // what it had.
    if (!win::ReadHelpFile(win::MapPath(file), &html, &why)) {
        win::DebugPrintf("help: %s: %s", file, why.c_str());
        return FALSE;
    }
    QPointer<HelpWindow>& window = TheWindow();
    // The owner counts only when a window is created; a reused one keeps its first owner.
    if (!window)
        window = new HelpWindow(OwnerWindow(owner));
    window->Show(QString::fromStdString(html));
    return TRUE;
}

}  // namespace

bool win::ReadHelpFile(const std::string& realPath, std::string* html, std::string* why) {
    QFile file(QString::fromStdString(realPath));
    if (!file.open(QIODevice::ReadOnly)) {
        *why = "cannot be opened";
        return false;
    }
    if (file.size() > qint64(kMaxHelpFileBytes)) {
        *why = "is too big for a help file";
        return false;
    }
    // Reading one byte past the limit catches a file that grew after the size test or whose
    // reported size was too small: 8388609 bytes back means too big.
    const QByteArray bytes = file.read(qint64(kMaxHelpFileBytes) + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > qint64(kMaxHelpFileBytes)) {
        *why = "cannot be read";
        return false;
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    // The decoder does its work when its result is converted to a QString, so the error flag means
    // something only after that line.
    if (decode.hasError()) {
        *why = "is not UTF-8 text";
        return false;
    }
    const std::string raw = bytes.toStdString();
    if (!LooksLikeHtml(raw)) {
        *why = "is not an HTML document";
        return false;
    }
    // A throwaway document is parsed just to look for the anchor, and being sealed it fetches
    // nothing meanwhile.
    SealedDocument document;
    document.setHtml(text);
    if (!HasAnchor(document, QString::fromLatin1(kHelpContentsAnchor))) {
        *why = "has no contents page";
        return false;
    }
    *html = raw;
    return true;
}

BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD) {
    switch (command) {
        case HELP_CONTENTS:
            return ShowContents(owner, file);
        case HELP_QUIT:
            // Asking to quit with no window open is still a success.
            if (QPointer<HelpWindow>& window = TheWindow())
                window->close();  // deletes it
            return TRUE;
        default:
            win::DebugPrintf("help: command %u is not supported", command);
            return FALSE;
    }
}
