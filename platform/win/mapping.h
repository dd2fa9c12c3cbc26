// File mappings: CreateFileMapping / MapViewOfFile / FlushViewOfFile / UnmapViewOfFile.
//
// A mapping is of an open file (files.h), shared with the file (MAP_SHARED): stores into a
// read-write view reach the file, and FlushViewOfFile writes them out (msync). A read-write
// mapping locks its file against other processes (mapped_files.h): a second process's
// CreateFileMapping with PAGE_READWRITE on it fails with ERROR_SHARING_VIOLATION. A view keeps
// its mapping (and so the file) alive after their handles are closed, as on the platform.
// Mapping names are accepted and ignored: the system never opens a mapping by name.
#pragma once

#include <cstddef>

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;

constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// A mapping of `file` of the given size (0: the file's size). PAGE_READWRITE needs a file open
// for reading and writing and grows a shorter file to the size; PAGE_READONLY needs a readable
// file at least that long (else ERROR_NOT_ENOUGH_MEMORY). An empty file with size 0 fails with
// ERROR_FILE_INVALID. Returns null on failure.
HANDLE CreateFileMapping(HANDLE file, void* security, DWORD protect, DWORD maximumSizeHigh,
                         DWORD maximumSizeLow, LPCSTR name);
// Maps `bytes` (0: to the end of the mapping) from `offset`, a multiple of 65536
// (ERROR_MAPPED_ALIGNMENT otherwise). FILE_MAP_WRITE needs a read-write mapping. Null on
// failure.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
// Writes out `bytes` from `address` (0: to the end of its view), which must lie in a view.
BOOL FlushViewOfFile(LPCVOID address, size_t bytes);
// `base` must be an address MapViewOfFile returned (ERROR_INVALID_ADDRESS otherwise).
BOOL UnmapViewOfFile(LPCVOID base);
