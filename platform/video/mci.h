// The digital-video device of the media control interface, on Qt Multimedia: a video file
// opened into a child window of a parent window, shown in a destination rectangle, played with
// an end notice (MM_MCINOTIFY) posted to a window, paused and closed. Only the commands and
// flags the system uses exist. GUI thread.
//
// A file that cannot be opened or decoded (missing, not a video, no multimedia backend) fails
// the open with an error code, so the caller can take its fallback. A sound track is played on
// the default audio device, and silently when there is none.
#pragma once

#include "platform/win/types.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_WINDOW = 0x0841;
constexpr UINT MCI_PUT = 0x0842;

constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_DGV_OPEN_PARENT = 0x00020000;
constexpr DWORD MCI_DGV_OPEN_WS = 0x00010000;
constexpr DWORD MCI_DGV_WINDOW_HWND = 0x00010000;
constexpr DWORD MCI_DGV_RECT = 0x00010000;
constexpr DWORD MCI_DGV_PUT_DESTINATION = 0x00040000;
constexpr DWORD MCI_DGV_STATUS_HWND = 0x00004001;

// The end notice: wParam = MCI_NOTIFY_SUCCESSFUL (or _FAILURE; _ABORTED when the device is
// closed before the play ends), lParam = the device id.
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Error codes (0 is success).
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;
constexpr MCIERROR MCIERR_NO_WINDOW = 346;

struct MCI_DGV_OPEN_PARMS {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;  // out
    LPCSTR lpstrDeviceType = nullptr;
    LPCSTR lpstrElementName = nullptr;
    LPCSTR lpstrAlias = nullptr;
    DWORD dwStyle = 0;
    HWND hWndParent = nullptr;
};

struct MCI_DGV_WINDOW_PARMS {
    DWORD_PTR dwCallback = 0;
    HWND hWnd = nullptr;
    UINT nCmdShow = 0;
    LPCSTR lpstrText = nullptr;
};

struct MCI_DGV_STATUS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD_PTR dwReturn = 0;  // out
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

struct MCI_DGV_PUT_PARMS {
    DWORD_PTR dwCallback = 0;
    RECT rc;  // left, top, width, height
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;  // with MCI_NOTIFY: the window the end notice goes to
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};

// Runs one command on device `id` (MCI_OPEN: 0, and the new id comes back in the parameters).
// `param` points to the command's parameter block. 0 on success, else an error code.
MCIERROR mciSendCommand(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR param);

namespace win {
// How many video devices are open now (tests and diagnostics).
int OpenVideoDevices();
}  // namespace win
