// The program's own resources: the string table, bitmaps, "PNG" images, icons, menus,
// dialog templates, accelerators and raw data, embedded into each program at build time
// from its manifest (cmake function tessaro_embed_resources; formats in
// resources/README.md). A program has exactly one module: hInstance/hModule NULL and
// GetModuleHandleW(NULL) both mean its own resources.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <span>

using HRSRC = struct HRSRC__*;
using HGLOBAL = HANDLE;

// Same text as in platform/window/WindowTypes.h, so that either header may come first.
#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#endif

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// NULL gives the program's module handle; any name gives NULL (ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);

// Copies at most cchBufferMax-1 characters of string uID, terminates, returns the count.
// cchBufferMax 0: *(LPCWSTR*)lpBuffer receives a read-only pointer to the whole
// (terminated) string, which lives as long as the program, and its length is returned.
// A missing string returns 0 (the buffer, if any, holds an empty string).
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

// lpName: MAKEINTRESOURCE(id) or L"#id". lpType: an RT_ value (RT_ICON and RT_GROUP_ICON
// both find ICON resources) or a type name such as L"PNG" (case-insensitive; the manifest's
// type words BITMAP, PNG, ICON, MENU, DIALOG, ACCEL, RCDATA, STRINGS). NULL when missing
// (GetLastError: ERROR_RESOURCE_NAME_NOT_FOUND / ERROR_RESOURCE_TYPE_NOT_FOUND).
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// The resource's bytes, read-only, valid for the whole run. Every resource is followed by
// one zero byte that SizeofResource does not count, so text resources end like C strings.
LPVOID LockResource(HGLOBAL hResData);
BOOL FreeResource(HGLOBAL hResData);

namespace tessaro::resources {

// The manifest's resource types.
enum class Type : DWORD { Bitmap = 1, Png, Icon, Menu, Dialog, Accel, RcData, Strings };

// The embedded bytes of one resource (a .bmp file for Bitmap, a .png file for Png, the
// text of a template), or nothing when this program has no such resource.
std::optional<std::span<const BYTE>> find(Type type, UINT id);

// True when hInstance names this program's resources (NULL or its module handle).
bool isOwnModule(HINSTANCE hInstance);

}  // namespace tessaro::resources
