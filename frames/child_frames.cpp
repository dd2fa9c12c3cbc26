#include "frames/child_frames.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CTitleChildWnd, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CBoardFrame, CMDIChildWnd)
