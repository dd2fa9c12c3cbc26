#include "platform/afx/cursor.h"

#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <map>
#include <memory>
#include <string>

#include "platform/afx/resource.h"

namespace {

// Loaded cursors by resource id; the handles are their addresses.
std::map<UINT, std::unique_ptr<QCursor>>& Loaded() {
    static std::map<UINT, std::unique_ptr<QCursor>> loaded;
    return loaded;
}

HCURSOR shown = nullptr;  // ours, on top of the application's override cursors

QCursor* CursorOf(HCURSOR h) {
    return reinterpret_cast<QCursor*>(h);
}

std::string Trim(const QByteArray& data) {
    std::string s = data.toStdString();
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

namespace win {

int CursorShapeByName(const std::string& name) {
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
    auto it = shapes.find(name);
    return it == shapes.end() ? -1 : int(it->second);
}

}  // namespace win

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
    HCURSOR h = reinterpret_cast<HCURSOR>(cursor.get());
    loaded.emplace(id, std::move(cursor));
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR before = shown;
    if (cursor == shown)
        return before;
    if (qGuiApp) {
        if (!cursor)
            QGuiApplication::restoreOverrideCursor();
        else if (shown)
            QGuiApplication::changeOverrideCursor(*CursorOf(cursor));
        else
            QGuiApplication::setOverrideCursor(*CursorOf(cursor));
    }
    shown = cursor;
    return before;
}

HCURSOR GetCursor() {
    return shown;
}
