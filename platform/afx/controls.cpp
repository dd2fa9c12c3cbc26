/*
 * Implements the platform's standard controls on Qt widgets. A Create method stores the style,
 * lets the base class make the widget through CreateWidget, and then has WireNotifications turn
 * the widget's Qt signals into WM_COMMAND or scroll messages for the parent. Methods that change a
 * control from code hold a QuietChange where the owner must not be told, and the senders check its
 * shared depth counter before they send. Text crosses between the platform's "\r\n" and the "\n"
 * of Qt's documents, and so do character positions. Methods called without a widget return an
 * error value or do nothing.
 */
#include "platform/afx/controls.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include "platform/afx/qt_bridge.h"
#include "platform/afx/resource.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace {

// Number of QuietChange objects alive on this thread. It is a count and not a flag, so that the
// end of an inner scope does not switch notifications back on while an outer one still runs.
thread_local int quietDepth = 0;

// Multi-line edits keep "\n"; the system's texts use "\r\n".
QString ToEditText(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
// Expects bare "\n" line breaks, as toPlainText gives them; text that already held "\r\n" would
// come out with a doubled "\r".
QString FromEditText(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Sends WM_COMMAND with the control id in the low word, the notification code in the high word and
// the control's handle in lParam. The call is synchronous, so the owner's handler runs inside the
// Qt signal.
void Notify(QWidget* widget, UINT id, HWND target, WORD code) {
    if (quietDepth > 0)
        return;
    CWnd* control = CWnd::FromWidget(widget);
    LPARAM handle = reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr);
    ::SendMessage(target, WM_COMMAND, WPARAM(MAKELONG(WORD(id), code)), handle);
}

// The low word carries the scroll code and the high word the position, so a position has 16 bits
// here. The orientation of the bar picks the message.
void NotifyScroll(QScrollBar* bar, HWND target, UINT code, int pos) {
    if (quietDepth > 0)
        return;
    CWnd* control = CWnd::FromWidget(bar);
    LPARAM handle = reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr);
    UINT message = bar->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessage(target, message, WPARAM(MAKELONG(WORD(code), WORD(pos))), handle);
}

// Margins belong to the format of the document's root frame; the format is read, changed and
// written back so that its other properties survive.
void SetDocumentMargins(QTextDocument* doc, UINT left, UINT right) {
    QTextFrame* root = doc->rootFrame();
    QTextFrameFormat f = root->frameFormat();
    f.setLeftMargin(left);
    f.setRightMargin(right);
    root->setFrameFormat(f);
}

// Tries the extensions in order and takes the first file that exists. Both spellings of "bmp" are
// listed because resource paths are case-sensitive. A null pixmap means there is no such picture.
QPixmap LoadNamedBitmap(const std::string& name) {
    if (name.empty() || !AfxGetResourceHandle())
        return QPixmap();
    for (const char* ext : {".bmp", ".png", ".BMP"}) {
        QString path = QString::fromStdString(":/kestrix/bitmaps/" + name + ext);
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}

}  // namespace

namespace win {

bool QuietChangeActive() {
    return quietDepth > 0;
}

// Silences Notify and NotifyScroll on this thread for the lifetime of the object. Qt's own signals
// still fire, so other connections on the widget keep working.
QuietChange::QuietChange() {
    ++quietDepth;
}
QuietChange::~QuietChange() {
    --quietDepth;
}

// Sets the text in the way that suits the kind of widget and returns false for a kind it does not
// know. Multi-line edits and combo boxes change quietly, while a single-line edit notifies.
bool SetControlText(QWidget* w, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);  // a single-line edit reports EN_CHANGE for this, as on the platform
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QuietChange quiet;
        p->setPlainText(ToEditText(text));
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        QuietChange quiet;
        t->setPlainText(ToEditText(text));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QuietChange quiet;
        // A combo box without an edit field can only show one of its items, so the text is looked
        // up without regard to case, and the choice stays as it is when no item matches.
        if (c->isEditable())
            c->setEditText(text);
        else if (int i = c->findText(text, Qt::MatchFixedString); i >= 0)
            c->setCurrentIndex(i);
    } else {
        return false;
    }
    return true;
}

// The counterpart of SetControlText. Multi-line text is returned with "\r\n"; for an unknown kind
// of widget *text is left untouched.
bool GetControlText(const QWidget* w, QString* text) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        *text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        *text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        *text = g->title();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        *text = e->text();
    else if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        *text = FromEditText(p->toPlainText());
    else if (auto* t = qobject_cast<const QTextEdit*>(w))
        *text = FromEditText(t->toPlainText());
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        *text = c->currentText();
    else
        return false;
    return true;
}

// Picks the wrapper class by widget type; check boxes and radio buttons share CButton through
// their common Qt base. The new object is not attached to the widget here, and a type without a
// class of its own gets a plain CWnd.
CWnd* NewControlFor(QWidget* w) {
    if (qobject_cast<QAbstractButton*>(w))
        return new CButton;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QTextEdit*>(w))
        return new CEdit;
    if (qobject_cast<QListWidget*>(w))
        return new CListBox;
    if (qobject_cast<QComboBox*>(w))
        return new CComboBox;
    if (qobject_cast<QScrollBar*>(w))
        return new CScrollBar;
    if (qobject_cast<QProgressBar*>(w))
        return new CProgressCtrl;
    if (qobject_cast<QLabel*>(w))
        return new CStatic;
    return new CWnd;
}

// Gives the size Qt suggests for the present content, or 0 by 0 for a null control or one without
// a widget.
SIZE IdealSize(const CWnd* control) {
    QWidget* w = control ? control->GetWidget() : nullptr;
    if (!w)
        return SIZE{0, 0};
    const QSize size = w->sizeHint();
    return SIZE{size.width(), size.height()};
}

// Must run once per widget, since a second run would send every notification twice. The widget is
// also the context object of its connections, so they end with it. The id and target are captured
// by value and do not follow later changes. Widgets with no branch here, such as labels and
// progress bars, send nothing.
void WireNotifications(QWidget* w, UINT id, HWND target) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(b, &QAbstractButton::clicked, b,
                         [b, id, target] { Notify(b, id, target, BN_CLICKED); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textChanged, e,
                         [e, id, target] { Notify(e, id, target, EN_CHANGE); });
        QObject::connect(e, &QLineEdit::editingFinished, e,
                         [e, id, target] { Notify(e, id, target, EN_KILLFOCUS); });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, p,
                         [p, id, target] { Notify(p, id, target, EN_CHANGE); });
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        QObject::connect(t, &QTextEdit::textChanged, t,
                         [t, id, target] { Notify(t, id, target, EN_CHANGE); });
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        // This signal also fires when code moves the current row, which is why the CListBox
        // methods that change the list hold a QuietChange.
        QObject::connect(l, &QListWidget::currentRowChanged, l,
                         [l, id, target] { Notify(l, id, target, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                         [l, id, target] { Notify(l, id, target, LBN_DBLCLK); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // activated is the user's choice only, as CBN_SELCHANGE is.
        QObject::connect(c, &QComboBox::activated, c, [c, id, target] {
            // One choice by the user sends both codes, with the selection change first.
            Notify(c, id, target, CBN_SELCHANGE);
            Notify(c, id, target, CBN_SELENDOK);
        });
        QObject::connect(c, &QComboBox::editTextChanged, c,
                         [c, id, target] { Notify(c, id, target, CBN_EDITCHANGE); });
    } else if (auto* s = qobject_cast<QScrollBar*>(w)) {
        // A platform scroll bar moves only when its owner sets the position; Qt has already
        // moved the slider when it reports an action, so it is put back first.
        QObject::connect(s, &QAbstractSlider::actionTriggered, s, [s, target](int action) {
            // Read before the slider is put back; only the drag case below uses it.
            int proposed = s->sliderPosition();
            UINT code = SB_ENDSCROLL;
            switch (action) {
                case QAbstractSlider::SliderSingleStepAdd:
                    code = SB_LINEDOWN;
                    break;
                case QAbstractSlider::SliderSingleStepSub:
                    code = SB_LINEUP;
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    code = SB_PAGEDOWN;
                    break;
                case QAbstractSlider::SliderPageStepSub:
                    code = SB_PAGEUP;
                    break;
                case QAbstractSlider::SliderToMinimum:
                    code = SB_TOP;
                    break;
                case QAbstractSlider::SliderToMaximum:
                    code = SB_BOTTOM;
                    break;
                case QAbstractSlider::SliderMove:
                    // During a drag the slider is not put back, so the thumb stays under the mouse
                    // while the owner gets each proposed position.
                    NotifyScroll(s, target, SB_THUMBTRACK, proposed);
                    return;
                default:
                    return;
            }
            // Qt copies the slider position into the value after this handler returns. With the
            // position reset here the value stays as it was, unless the owner sets a new one while
            // handling the message.
            s->setSliderPosition(s->value());
            NotifyScroll(s, target, code, 0);
            NotifyScroll(s, target, SB_ENDSCROLL, 0);
        });
        // The end of a drag reports the final position once, then closes the scroll sequence as
        // the step actions do.
        QObject::connect(s, &QAbstractSlider::sliderReleased, s, [s, target] {
            NotifyScroll(s, target, SB_THUMBPOSITION, s->sliderPosition());
            NotifyScroll(s, target, SB_ENDSCROLL, 0);
        });
    }
}

}  // namespace win

// Takes over the widget of a dialog control from its present wrapper. It succeeds at once if this
// object is that wrapper, and fails if the control has no widget or this object already holds
// another one. These checks come before the old wrapper is destroyed, so a refused call leaves the
// dialog as it was.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* item = parent ? parent->GetDlgItem(id) : nullptr;
    QWidget* w = item ? item->GetWidget() : nullptr;
    if (!w)
        return FALSE;
    if (item == this)
        return TRUE;
    if (m_pWidget)
        return FALSE;
    // The dialog's own wrapper steps aside; the widget and its notifications stay.
    item->DestroyWindow();
    return AttachWidget(w, id);
}

// ---- CButton -----------------------------------------------------------------------------------

QAbstractButton* CButton::Button() const {
    return qobject_cast<QAbstractButton*>(m_pWidget);
}

// Depends on m_dwCreateStyle, which Create stores before it calls the base class. The type bits
// hold one value and not separate flags, so they are masked and compared as a whole.
QWidget* CButton::CreateWidget(QWidget* parent) {
    switch (m_dwCreateStyle & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return new win::BridgeWidget<QCheckBox>(this, parent);
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return new win::BridgeWidget<QRadioButton>(this, parent);
        default: {
            auto* b = new win::BridgeWidget<QPushButton>(this, parent);
            b->setDefault((m_dwCreateStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            return b;
        }
    }
}

// WS_CHILD is added only for the base class; the stored style stays as the caller gave it. A null
// parent leaves the notifications with a null target.
BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_dwCreateStyle = style;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    SetWindowText(text);
    win::WireNotifications(m_pWidget, id, parent ? parent->GetSafeHwnd() : nullptr);
    return TRUE;
}

int CButton::GetCheck() const {
    QAbstractButton* b = Button();
    // The partial state has to be tested first, because Qt's isChecked is also true for a partly
    // checked box.
    if (auto* c = qobject_cast<QCheckBox*>(b); c && c->checkState() == Qt::PartiallyChecked)
        return BST_INDETERMINATE;
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    QAbstractButton* b = Button();
    if (!b)
        return;
    win::QuietChange quiet;
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        // The third state is switched on only when it is asked for, so an ordinary check box keeps
        // its two states.
        if (check == BST_INDETERMINATE)
            c->setTristate(true);
        c->setCheckState(check == BST_CHECKED         ? Qt::Checked
                         : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
        return;
    }
    // Qt refuses to uncheck the checked button of an exclusive group; the platform does not.
    bool exclusive = b->autoExclusive();
    if (!check)
        b->setAutoExclusive(false);
    b->setChecked(check == BST_CHECKED);
    b->setAutoExclusive(exclusive);
}

// ---- CBitmapButton -----------------------------------------------------------------------------

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR down, LPCSTR focus, LPCSTR disabled) {
    LPCSTR names[4] = {up, down, focus, disabled};
    for (int i = 0; i < 4; ++i)
        m_names[i] = names[i] ? names[i] : "";
    if (LoadNamedBitmap(m_names[0]).isNull())
        return FALSE;
    ApplyPictures();
    return TRUE;
}

// Returns TRUE once the widget is attached, whether or not pictures have been named by then.
BOOL CBitmapButton::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    ApplyPictures();
    return TRUE;
}

// Needs both a push button widget and an "up" picture, and otherwise leaves the button alone. The
// "up" picture also sets the icon size, which SizeToContent uses. The button is made flat and its
// text removed so that only the picture shows.
void CBitmapButton::ApplyPictures() {
    auto* b = qobject_cast<QPushButton*>(m_pWidget);
    if (!b)
        return;
    QPixmap up = LoadNamedBitmap(m_names[0]);
    if (up.isNull())
        return;
    QPixmap down = LoadNamedBitmap(m_names[1]);
    QPixmap disabled = LoadNamedBitmap(m_names[3]);
    QIcon icon(up);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    b->setIcon(icon);
    b->setIconSize(up.size());
    b->setFlat(true);
    b->setText(QString());
    if (!down.isNull()) {
        QObject::connect(b, &QPushButton::pressed, b, [b, down] { b->setIcon(QIcon(down)); });
        QObject::connect(b, &QPushButton::released, b, [b, icon] { b->setIcon(icon); });
    }
}

// Useful only after ApplyPictures has set the icon size to that of the picture.
void CBitmapButton::SizeToContent() {
    if (auto* b = qobject_cast<QPushButton*>(m_pWidget))
        b->resize(b->iconSize());
}

// ---- CEdit -------------------------------------------------------------------------------------

QWidget* CEdit::CreateWidget(QWidget* parent) {
    if (m_dwCreateStyle & ES_MULTILINE) {
        auto* e = new win::BridgeWidget<QPlainTextEdit>(this, parent);
        e->setReadOnly(m_dwCreateStyle & ES_READONLY);
        return e;
    }
    auto* e = new win::BridgeWidget<QLineEdit>(this, parent);
    e->setReadOnly(m_dwCreateStyle & ES_READONLY);
    return e;
}

// The style must be stored first, since CreateWidget chooses between the single-line and the
// multi-line widget by it.
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_dwCreateStyle = style;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    win::WireNotifications(m_pWidget, id, parent ? parent->GetSafeHwnd() : nullptr);
    return TRUE;
}

// A negative start removes the selection, and a negative end means the end of the text, so (0, -1)
// selects everything. The last argument has no effect.
void CEdit::SetSel(int start, int end, BOOL) {
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        if (start < 0) {
            e->deselect();
            return;
        }
        int len = int(e->text().size());
        // Both ends are cut to the text: with "abc", (1, 9) becomes start 1 and length 2.
        int to = end < 0 || end > len ? len : end;
        int from = start > len ? len : start;
        e->setSelection(from, to - from);
        return;
    }
    // The changes below go to a copy of the widget's cursor and take effect only when
    // setTextCursor hands it back.
    QTextCursor c;
    auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget);
    auto* t = qobject_cast<QTextEdit*>(m_pWidget);
    if (p)
        c = p->textCursor();
    else if (t)
        c = t->textCursor();
    else
        return;
    if (start < 0) {
        c.clearSelection();
    } else {
        // Positions count "\r\n" as two characters, as the platform's multi-line edit does.
        QString text = FromEditText(p ? p->toPlainText() : t->toPlainText());
        // Turns a caller's position into a document position by taking off the "\r" characters
        // before it. In "a\r\nb" position 3, just before "b", becomes 3 - 1 = 2. Negative or too
        // large positions mean the end of the text.
        auto toDoc = [&](int pos) {
            if (pos < 0 || pos > text.size())
                pos = int(text.size());
            return pos - int(text.left(pos).count(QLatin1Char('\r')));
        };
        c.setPosition(toDoc(start));
        // KeepAnchor leaves the anchor at the start and moves only the caret, which makes the
        // selection.
        c.setPosition(toDoc(end), QTextCursor::KeepAnchor);
    }
    if (p)
        p->setTextCursor(c);
    else
        t->setTextCursor(c);
}

// Without a selection both results are the caret position, and without an edit widget both are 0.
// Multi-line positions count a line break as two characters, so they can be passed back to SetSel.
void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = start + int(e->selectedText().size());
        } else {
            start = end = e->cursorPosition();
        }
        return;
    }
    QTextCursor c;
    QString text;
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        c = p->textCursor();
        text = p->toPlainText();
    } else if (auto* t = qobject_cast<QTextEdit*>(m_pWidget)) {
        c = t->textCursor();
        text = t->toPlainText();
    } else {
        return;
    }
    // The inverse of the conversion in SetSel: each line break before the position adds one. In
    // "a\nb" document position 2 becomes 3.
    auto fromDoc = [&](int pos) { return pos + int(text.left(pos).count(QLatin1Char('\n'))); };
    start = fromDoc(c.selectionStart());
    end = fromDoc(c.selectionEnd());
}

// Replaces the selection, or inserts at the caret when nothing is selected; a null text counts as
// empty. The change is not quiet, so the parent receives EN_CHANGE.
void CEdit::ReplaceSel(LPCSTR text, BOOL) {
    QString q = win::ToQString(text ? text : "");
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        e->insert(q);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        p->insertPlainText(ToEditText(q));
    } else if (auto* t = qobject_cast<QTextEdit*>(m_pWidget)) {
        t->insertPlainText(ToEditText(q));
    }
}

void CEdit::SetMargins(UINT left, UINT right) {
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget))
        e->setTextMargins(int(left), 0, int(right), 0);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget))
        SetDocumentMargins(p->document(), left, right);
    else if (auto* t = qobject_cast<QTextEdit*>(m_pWidget))
        SetDocumentMargins(t->document(), left, right);
}

// Zero or a negative value stands for 32767 characters. A single-line edit has a limit built into
// Qt, which also cuts text that is already too long; QPlainTextEdit has none, so it is watched
// through its textChanged signal.
void CEdit::LimitText(int maxChars) {
    const int limit = maxChars > 0 ? maxChars : 32767;
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        e->setMaxLength(limit);
        return;
    }
    auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget);
    if (!p)
        return;
    // A multi-line edit refuses input that would take it past the limit (a line break counts
    // as two characters): the text goes back to what it was before that input.
    p->setProperty("kestrixTextLimit", limit);
    // A valid kept text shows that the handler below is already connected. A later call then only
    // changes the limit, which the handler reads afresh each time.
    if (p->property("kestrixTextKept").isValid())
        return;
    p->setProperty("kestrixTextKept", p->toPlainText());
    QObject::connect(p, &QPlainTextEdit::textChanged, p, [p] {
        const QString text = p->toPlainText();
        // With a limit of 5, "a\nbc" counts as 5 and is kept, while "ab\ncd" counts as 6 and is
        // undone.
        if (FromEditText(text).size() <= p->property("kestrixTextLimit").toInt()) {
            p->setProperty("kestrixTextKept", text);
            return;
        }
        // Restoring the text would emit textChanged again and re-enter this handler, so the
        // widget's signals are blocked meanwhile.
        const QSignalBlocker quiet(p);
        p->setPlainText(p->property("kestrixTextKept").toString());
        // setPlainText leaves the caret at the start, so it is moved to the end.
        p->moveCursor(QTextCursor::End);
    });
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget))
        e->setReadOnly(readOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget))
        p->setReadOnly(readOnly);
    else if (auto* t = qobject_cast<QTextEdit*>(m_pWidget))
        t->setReadOnly(readOnly);
    else
        return FALSE;
    return TRUE;
}

// Counts the blocks between line breaks, so wrapping adds no lines and an empty document has one.
// A single-line edit has one line, and no widget means 0.
int CEdit::GetLineCount() const {
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget))
        return p->document()->blockCount();
    if (auto* t = qobject_cast<QTextEdit*>(m_pWidget))
        return t->document()->blockCount();
    return m_pWidget ? 1 : 0;
}

CString CEdit::GetLine(int line) const {
    QTextDocument* doc = nullptr;
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget))
        doc = p->document();
    else if (auto* t = qobject_cast<QTextEdit*>(m_pWidget))
        doc = t->document();
    if (!doc)
        return line == 0 ? GetWindowText() : CString();
    QTextBlock b = doc->findBlockByNumber(line);
    return b.isValid() ? CString(win::FromQString(b.text())) : CString();
}

// Removes only the selected text, not the whole content.
void CEdit::Clear() {
    ReplaceSel("");
}

// ---- CListBox ----------------------------------------------------------------------------------

QListWidget* CListBox::List() const {
    return qobject_cast<QListWidget*>(m_pWidget);
}

// Sorting, the frame and the vertical scroll bar are all taken from the stored style. Without
// WS_VSCROLL no vertical bar appears, however long the list is.
QWidget* CListBox::CreateWidget(QWidget* parent) {
    auto* l = new win::BridgeWidget<QListWidget>(this, parent);
    l->setSortingEnabled(m_dwCreateStyle & LBS_SORT);
    if (!(m_dwCreateStyle & WS_BORDER))
        l->setFrameShape(QFrame::NoFrame);
    l->setVerticalScrollBarPolicy((m_dwCreateStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
    return l;
}

// The colours are asked for before the base class handles WM_PAINT, so that they are known when
// the list is drawn.
LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT)
        win::AskColorsAsPainted(*this, List());
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_dwCreateStyle = style;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    win::WireNotifications(m_pWidget, id, parent ? parent->GetSafeHwnd() : nullptr);
    return TRUE;
}

int CListBox::AddString(LPCSTR text) {
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    // Qt may change the current row when an item is added, and the owner must not take that for a
    // choice by the user.
    win::QuietChange quiet;
    auto* item = new QListWidgetItem(win::ToQString(text ? text : ""));
    l->addItem(item);
    return l->row(item);  // a sorted list puts it in its place
}

// A negative index appends, and an index past the end is refused. An index equal to the count is
// still valid and appends too.
int CListBox::InsertString(int index, LPCSTR text) {
    QListWidget* l = List();
    if (!l || index > l->count())
        return LB_ERR;
    win::QuietChange quiet;
    if (index < 0)
        index = l->count();
    l->insertItem(index, win::ToQString(text ? text : ""));
    return index;
}

int CListBox::DeleteString(int index) {
    QListWidget* l = List();
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    win::QuietChange quiet;
    // takeItem gives up ownership of the item, so it must be deleted here. The result is the
    // number of items left.
    delete l->takeItem(index);
    return l->count();
}

// The extent is compared with the width the viewport has at the time of the call: a larger extent
// forces the horizontal bar on, otherwise Qt decides. Negative extents count as 0.
void CListBox::SetHorizontalExtent(int pixels) {
    m_horizontalExtent = pixels < 0 ? 0 : pixels;
    if (QListWidget* l = List())
        l->setHorizontalScrollBarPolicy(m_horizontalExtent > l->viewport()->width()
                                            ? Qt::ScrollBarAlwaysOn
                                            : Qt::ScrollBarAsNeeded);
}

// Measures with the list's present font and adds no margin.
int CListBox::TextWidth(LPCSTR text) const {
    QListWidget* l = List();
    return l ? QFontMetrics(l->font()).horizontalAdvance(win::ToQString(text ? text : "")) : 0;
}

void CListBox::ResetContent() {
    if (QListWidget* l = List()) {
        win::QuietChange quiet;
        l->clear();
    }
}

int CListBox::GetCount() const {
    QListWidget* l = List();
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    int row = l->currentRow();
    // Qt keeps the current row apart from the selection, so a row can be current without being
    // selected; that counts as no selection.
    return row >= 0 && l->item(row)->isSelected() ? row : LB_ERR;
}

int CListBox::SetCurSel(int index) {
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    win::QuietChange quiet;
    // Any index out of range clears the selection, but only a negative one counts as a request to
    // do so and returns 0; one past the end returns LB_ERR.
    if (index < 0 || index >= l->count()) {
        // Both calls are needed, since the current row and the selection are separate states in
        // Qt.
        l->setCurrentRow(-1);
        l->clearSelection();
        return index < 0 ? 0 : LB_ERR;
    }
    l->setCurrentRow(index);
    l->scrollToItem(l->item(index));
    return index;
}

// Returns the length of the CString handed out, or LB_ERR with text left unchanged when the index
// is not valid.
int CListBox::GetText(int index, CString& text) const {
    QListWidget* l = List();
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    text = CString(win::FromQString(l->item(index)->text()));
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const {
    CString t;
    return GetText(index, t);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    QListWidget* l = List();
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    // The value is stored with the item itself, so it moves with the item when rows are inserted,
    // deleted or sorted.
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

// An item whose data was never set gives 0; LB_ERR cast to DWORD_PTR marks a bad index.
DWORD_PTR CListBox::GetItemData(int index) const {
    QListWidget* l = List();
    if (!l || index < 0 || index >= l->count())
        return DWORD_PTR(LB_ERR);
    return DWORD_PTR(l->item(index)->data(Qt::UserRole).toULongLong());
}

// Compares whole texts without regard to case. The search starts after startAfter, wraps round and
// tests startAfter itself last; a negative value starts at the top.
int CListBox::FindStringExact(int startAfter, LPCSTR text) const {
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    QString q = win::ToQString(text ? text : "");
    int n = l->count();
    for (int k = 1; k <= n; ++k) {
        // With 3 items and startAfter 1 the order is 2, 0, 1. An empty list never enters the loop,
        // so there is no division by zero.
        int i = (startAfter + k + n) % n;
        if (startAfter < 0)
            i = k - 1;
        if (l->item(i)->text().compare(q, Qt::CaseInsensitive) == 0)
            return i;
    }
    return LB_ERR;
}

// Selects the first item that begins with the prefix, ignoring case, in the same wrapped order as
// FindStringExact. With no match the selection stays as it is.
int CListBox::SelectString(int startAfter, LPCSTR prefix) {
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    QString q = win::ToQString(prefix ? prefix : "");
    int n = l->count();
    for (int k = 0; k < n; ++k) {
        int i = startAfter < 0 ? k : (startAfter + 1 + k) % n;
        if (l->item(i)->text().startsWith(q, Qt::CaseInsensitive))
            return SetCurSel(i);
    }
    return LB_ERR;
}

// ---- CComboBox ---------------------------------------------------------------------------------

QComboBox* CComboBox::Combo() const {
    return qobject_cast<QComboBox*>(m_pWidget);
}

QWidget* CComboBox::CreateWidget(QWidget* parent) {
    auto* c = new win::BridgeWidget<QComboBox>(this, parent);
    // The low two bits of the style hold the kind of combo box; the simple and drop-down kinds
    // have an edit field.
    UINT kind = m_dwCreateStyle & 0x3;
    c->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
    return c;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_dwCreateStyle = style;
    // A combo box's rectangle includes its drop-down list; the widget takes its own height.
    RECT r = rect;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, r, parent, id))
        return FALSE;
    // The height comes from the widget's size hint and only the width from the caller's rectangle.
    m_pWidget->resize(rect.right - rect.left, m_pWidget->sizeHint().height());
    win::WireNotifications(m_pWidget, id, parent ? parent->GetSafeHwnd() : nullptr);
    return TRUE;
}

int CComboBox::AddString(LPCSTR text) {
    QComboBox* c = Combo();
    if (!c)
        return CB_ERR;
    win::QuietChange quiet;
    QString q = win::ToQString(text ? text : "");
    int index = c->count();
    // Sorting is done here by finding the insertion place. The "<=" puts a new item after those
    // equal to it, so equal items keep the order in which they were added.
    if (m_dwCreateStyle & CBS_SORT) {
        index = 0;
        while (index < c->count() && c->itemText(index).compare(q, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    // Remembered before the insertion, because Qt may change the current index during it.
    int current = c->currentIndex();
    c->insertItem(index, q);
    // A combo box has no selection until one is set; Qt selects the first item it gets.
    c->setCurrentIndex(current < 0 ? -1 : (current >= index ? current + 1 : current));
    return index;
}

int CComboBox::InsertString(int index, LPCSTR text) {
    QComboBox* c = Combo();
    if (!c || index > c->count())
        return CB_ERR;
    win::QuietChange quiet;
    if (index < 0)
        index = c->count();
    int current = c->currentIndex();
    c->insertItem(index, win::ToQString(text ? text : ""));
    // The selection stays on the same item: with item 2 selected, an insertion at 1 moves it to 3,
    // while one at 3 leaves it at 2.
    c->setCurrentIndex(current < 0 ? -1 : (current >= index ? current + 1 : current));
    return index;
}

int CComboBox::DeleteString(int index) {
    QComboBox* c = Combo();
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    win::QuietChange quiet;
    c->removeItem(index);
    return c->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* c = Combo()) {
        win::QuietChange quiet;
        c->clear();
    }
}

int CComboBox::GetCount() const {
    QComboBox* c = Combo();
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    QComboBox* c = Combo();
    return c && c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    QComboBox* c = Combo();
    if (!c)
        return CB_ERR;
    win::QuietChange quiet;
    // An index out of range, -1 included, clears the selection and returns CB_ERR; the list box
    // returns 0 for a negative index instead.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

// Has no error result: a bad index or a missing widget gives an empty string, so callers that must
// tell the two apart use GetLBTextLen.
void CComboBox::GetLBText(int index, CString& text) const {
    QComboBox* c = Combo();
    text = c && index >= 0 && index < c->count() ? CString(win::FromQString(c->itemText(index)))
                                                 : CString();
}

int CComboBox::GetLBTextLen(int index) const {
    QComboBox* c = Combo();
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    CString t;
    GetLBText(index, t);
    return t.GetLength();
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    QComboBox* c = Combo();
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    c->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    QComboBox* c = Combo();
    if (!c || index < 0 || index >= c->count())
        return DWORD_PTR(CB_ERR);
    return DWORD_PTR(c->itemData(index).toULongLong());
}

// Tests each item once, starting after startAfter and wrapping round: with 4 items and startAfter
// 2 the order is 3, 0, 1, 2. Case is ignored.
int CComboBox::FindStringExact(int startAfter, LPCSTR text) const {
    QComboBox* c = Combo();
    if (!c)
        return CB_ERR;
    QString q = win::ToQString(text ? text : "");
    int n = c->count();
    for (int k = 0; k < n; ++k) {
        int i = startAfter < 0 ? k : (startAfter + 1 + k) % n;
        if (c->itemText(i).compare(q, Qt::CaseInsensitive) == 0)
            return i;
    }
    return CB_ERR;
}

// Goes through SetCurSel, so a match is selected without notifying the parent and its index is
// returned.
int CComboBox::SelectString(int startAfter, LPCSTR prefix) {
    QComboBox* c = Combo();
    if (!c)
        return CB_ERR;
    QString q = win::ToQString(prefix ? prefix : "");
    int n = c->count();
    for (int k = 0; k < n; ++k) {
        int i = startAfter < 0 ? k : (startAfter + 1 + k) % n;
        if (c->itemText(i).startsWith(q, Qt::CaseInsensitive))
            return SetCurSel(i);
    }
    return CB_ERR;
}

// ---- CScrollBar --------------------------------------------------------------------------------

QScrollBar* CScrollBar::Bar() const {
    return qobject_cast<QScrollBar*>(m_pWidget);
}

QWidget* CScrollBar::CreateWidget(QWidget* parent) {
    return new win::BridgeWidget<QScrollBar>(
        this, (m_dwCreateStyle & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_dwCreateStyle = style;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    // Starts with an empty range, so the bar cannot move until SetScrollRange is called.
    Bar()->setRange(0, 0);
    win::WireNotifications(m_pWidget, id, parent ? parent->GetSafeHwnd() : nullptr);
    return TRUE;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL) {
    if (QScrollBar* b = Bar()) {
        win::QuietChange quiet;
        b->setRange(minPos, maxPos);
    }
}

// Either pointer may be null when the caller needs only the other value.
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
    QScrollBar* b = Bar();
    if (minPos)
        *minPos = b ? b->minimum() : 0;
    if (maxPos)
        *maxPos = b ? b->maximum() : 0;
}

// Returns the position from before the call, or 0 without a widget.
int CScrollBar::SetScrollPos(int pos, BOOL) {
    QScrollBar* b = Bar();
    if (!b)
        return 0;
    win::QuietChange quiet;
    int old = b->value();
    b->setValue(pos);  // clamped to the range, as on the platform
    return old;
}

int CScrollBar::GetScrollPos() const {
    QScrollBar* b = Bar();
    return b ? b->value() : 0;
}

void CScrollBar::ShowScrollBar(BOOL show) {
    if (m_pWidget)
        m_pWidget->setVisible(show);
}

// ---- CProgressCtrl -----------------------------------------------------------------------------

QProgressBar* CProgressCtrl::Bar() const {
    return qobject_cast<QProgressBar*>(m_pWidget);
}

void CProgressCtrl::SetRange(short lower, short upper) {
    SetRange32(lower, upper);
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (QProgressBar* b = Bar()) {
        b->setRange(lower, upper);
        // A Qt progress bar that has been reset holds a value below its minimum, so it is raised
        // to the new lower end.
        if (b->value() < lower)
            b->setValue(lower);
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    QProgressBar* b = Bar();
    lower = b ? b->minimum() : 0;
    upper = b ? b->maximum() : 0;
}

int CProgressCtrl::SetPos(int pos) {
    QProgressBar* b = Bar();
    if (!b)
        return 0;
    int old = GetPos();
    // Qt ignores a value outside the range, so it is clamped to let the bar reach its end instead
    // of staying where it was.
    b->setValue(std::clamp(pos, b->minimum(), b->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const {
    QProgressBar* b = Bar();
    // A reset bar reports a value below its minimum; callers see the minimum instead.
    return b ? std::max(b->value(), b->minimum()) : 0;
}

// The sum is clamped by SetPos and does not wrap as StepIt does. The result is the position before
// the change.
int CProgressCtrl::OffsetPos(int delta) {
    return SetPos(GetPos() + delta);
}

int CProgressCtrl::SetStep(int step) {
    int old = m_nStep;
    m_nStep = step;
    return old;
}

// Advances by the stored step, wraps at either end and returns the old position. A negative step
// moves backwards.
int CProgressCtrl::StepIt() {
    QProgressBar* b = Bar();
    if (!b)
        return 0;
    int old = GetPos();
    int next = old + m_nStep;
    // The excess carries over: in a range of 0 to 100, position 95 with step 10 gives 105, which
    // becomes 5.
    if (next > b->maximum())
        next = b->minimum() + (next - b->maximum());
    // The same downwards: position 5 with step -10 gives -5, which becomes 95.
    if (next < b->minimum())
        next = b->maximum() - (b->minimum() - next);
    b->setValue(next);
    return old;
}
