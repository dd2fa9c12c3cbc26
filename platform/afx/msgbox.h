// Message boxes: AfxMessageBox by text or string id, CWnd::MessageBox and ::MessageBox, on
// QMessageBox. A box asked for on a worker thread is sent to the GUI thread, which shows it
// (through a hidden window of the framework), and the asking thread waits for the answer.
//
// Tests answer boxes through a responder instead of showing them; the product never sets one.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

struct HWND__;

// Button sets.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and placement (all boxes here are modal to the application).
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Results (also the ids of a dialog's standard buttons).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows `text` with the application's name as caption; returns the button chosen (IDOK...).
// With no Qt application it shows nothing and returns the box's dismiss answer.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same with resource string `stringId` as text.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
// A box owned by `owner` (0: the main window) with `caption` (null: the application's name).
int MessageBox(HWND__* owner, LPCSTR text, LPCSTR caption, UINT type);

namespace win {

// Answers every message box from now on instead of showing it (null restores showing). It is
// called on the GUI thread, like a shown box, with the box's text and type, and returns the
// button id. Tests only.
using MessageBoxResponder = std::function<int(const std::string& text, UINT type)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

// Makes the GUI thread's hidden window that shows the boxes other threads ask for. Called on
// the GUI thread at start-up (RunApplication); made on first use otherwise.
void InitMessageBoxes();

// The answer a box of `type` gives when it is dismissed without a choice (Escape or close).
int MessageBoxDismissResult(UINT type);

}  // namespace win
