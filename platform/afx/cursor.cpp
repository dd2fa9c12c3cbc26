/*
 * Turns cursor resources into Qt cursors and shows one of them at a time over the whole program.
 * LoadCursorResource builds a cursor on first use and keeps it in a table, and the address of the
 * stored QCursor serves as the handle. SetCursor moves Qt's override cursor from one handle to the
 * next, with `shown` and `pushed` recording the state between calls.
 */
#include "platform/afx/cursor.h"

#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "platform/afx/resource.h"

namespace {

// Loaded cursors by resource id; the handles are their addresses.
std::map<UINT, std::unique_ptr<QCursor>>& Loaded() {
    // Entries are not erased, and each cursor lives in its own allocation, so a handle keeps its
    // address while the map grows.
    static std::map<UINT, std::unique_ptr<QCursor>> loaded;
    return loaded;
}

HCURSOR shown = nullptr;  // ours, on top of the application's override cursors
bool pushed = false;      // `shown` is on the application's override stack

QCursor* CursorOf(HCURSOR h) {
    return reinterpret_cast<QCursor*>(h);
}

std::string Trim(const QByteArray& data) {
    std::string s = data.toStdString();
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    // For " cross\n" the first kept index is 1 and the last is 5, giving a length of 5.
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

namespace win {

static const std::map<std::string, Qt::CursorShape>& Shapes() {
    static const std::map<std::string, Qt::CursorShape> shapes = {
        {"arrow", Qt::ArrowCursor},
        {"cross", Qt::CrossCursor},
        {"wait", Qt::WaitCursor},
        {"ibeam", Qt::IBeamCursor},
        {"size-all", Qt::SizeAllCursor},
        {"pointing-hand", Qt::PointingHandCursor},
        {"forbidden", Qt::ForbiddenCursor},
        {"open-hand", Qt::OpenHandCursor},
        {"closed-hand", Qt::ClosedHandCursor},
        {"drag-move", Qt::DragMoveCursor},
    };
    return shapes;
}

int CursorShapeByName(const std::string& name) {
    auto it = Shapes().find(name);
    return it == Shapes().end() ? -1 : int(it->second);
}

std::string CursorShapeName(int shape) {
    for (const auto& [name, value] : Shapes())
        if (int(value) == shape)
            return name;
    return shape == Qt::BitmapCursor ? "picture" : "shape-" + std::to_string(shape);
}

// Searches by address. Stored cursors are non-null, so a null handle matches nothing and falls
// through to 0.
UINT CursorResourceId(HCURSOR cursor) {
    for (const auto& [id, loaded] : Loaded())
        if (reinterpret_cast<HCURSOR>(loaded.get()) == cursor)
            return id;
    return 0;
}

int CursorShapeOver(const QWidget* widget) {
    if (const QCursor* over = QGuiApplication::overrideCursor())
        return int(over->shape());
    return widget ? int(widget->cursor().shape()) : int(Qt::ArrowCursor);
}

}  // namespace win

// The text form wins over the picture, and an unknown shape name fails without trying the picture.
// Failures are not stored, so a later call tries again.
HCURSOR LoadCursorResource(UINT id) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(id); it != loaded.end())
        return reinterpret_cast<HCURSOR>(it->second.get());
    std::unique_ptr<QCursor> cursor;
    QByteArray data;
    if (win::LoadResourceData("cursors", id, ".cursor", &data)) {
        int shape = win::CursorShapeByName(Trim(data));
        if (shape < 0)
            return nullptr;
        cursor = std::make_unique<QCursor>(Qt::CursorShape(shape));
    } else if (win::LoadResourceData("cursors", id, ".png", &data)) {
        QPixmap picture;
        if (!picture.loadFromData(data, "PNG"))
            return nullptr;
        cursor = std::make_unique<QCursor>(picture);
    } else {
        return nullptr;
    }
    // The address is taken before the move, which leaves `cursor` empty.
    HCURSOR h = reinterpret_cast<HCURSOR>(cursor.get());
    loaded.emplace(id, std::move(cursor));
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR before = shown;
    if (cursor == shown)
        return before;
    // The arrow is the windows' own pointer: it needs nothing over them.
    const bool overrides = cursor && CursorOf(cursor)->shape() != Qt::ArrowCursor;
    // From null to wait pushes an override, wait to cross replaces it, and cross to arrow pops it.
    // Without an application object only `shown` changes.
    if (qGuiApp) {
        if (!overrides && pushed)
            QGuiApplication::restoreOverrideCursor();
        else if (overrides && pushed)
            QGuiApplication::changeOverrideCursor(*CursorOf(cursor));
        else if (overrides)
            QGuiApplication::setOverrideCursor(*CursorOf(cursor));
        pushed = overrides;
    }
    shown = cursor;
    return before;
}

HCURSOR GetCursor() {
    return shown;
}
