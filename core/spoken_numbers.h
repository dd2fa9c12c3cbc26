// Numbers spoken from recorded clips: one clip each for the thousands (2000 or 3000), the
// hundreds (100-1900), the tens (20-90) and the units or teens (1-19).
//
// The clip ids: thousands 3131 for a 3000 in the number, else 3130 for a 2000; hundreds 3110 + h
// (h 1-19); tens 3102 + t (t 1-8, twenty to ninety); units 3083 + u (u 1-19). From 7000 up the
// hundreds would need ids past 3129, which are other words: such numbers are not spoken.
#pragma once

#include "platform/win/types.h"

// The clip id of one part of `number`, 0 for none (and for every part from 7000 up).
UINT ThousandsClip(WORD number);
UINT HundredsClip(WORD number);
UINT TensClip(WORD number);
UINT UnitsClip(WORD number);

// Special clips for the remainder r below 100 after the thousands and hundreds (0 for none);
// nothing calls them yet. r = 1, 21, 31, 41, 51, 61, 81 give 7032-7038.
UINT OneEndingClip(WORD number);
// r = 21, 22, 31, 41, 51 give 7000, 7001, 7003, 7004, 7005; 70-79 give 7119, 7118, 7109-7116;
// 91-93 give 7101-7103, 94 7117, 95-99 7104-7108.
UINT CompoundEndingClip(WORD number);
// r = 21, 22 give 7000, 7001.
UINT TwentiesEndingClip(WORD number);

// Plays one clip on the speech channel (5) once it is idle; nothing with speech switched off.
// 2354, a filler, is not played twice in a row. Blocks the calling thread while the channel is
// busy.
void SayClipNumber(WORD clip);
// Speaks a number part by part through SayClipNumber.
void SayNumber(WORD number);
// Forgets that the last clip was 2354 (a new session of speech).
void ResetSpokenNumbers();
