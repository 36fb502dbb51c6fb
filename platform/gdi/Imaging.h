// The imaging component: a factory that makes images from streams of PNG (or BMP) bytes
// and draws them scaled into a rectangle of a DC with their alpha. It is reached the COM
// way (CoCreateInstance with CLSID_ImagingFactory) and reads from memory blocks and
// streams over them (LocalAlloc, CreateStreamOnHGlobal), so those calls live here too.
// Objects are reference counted; Release frees them.
#pragma once

#include "platform/gdi/Gdi.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const GUID&;
using REFIID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

inline constexpr CLSID CLSID_ImagingFactory = {0x327ABDA8, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr IID IID_IImagingFactory = {0x327ABDA7, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define STG_E_INVALIDPOINTER static_cast<HRESULT>(0x80030009u)
#define STG_E_INVALIDFUNCTION static_cast<HRESULT>(0x80030001u)

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

// A byte stream over a memory block.
struct IStream : IUnknown {
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;
    virtual HRESULT GetSize(ULONGLONG* size) = 0;

protected:
    ~IStream() = default;
};

struct ImageInfo {
    UINT Width;
    UINT Height;
    UINT BitsPerPixel;  // of the file
    BOOL HasAlpha;
};

struct IImage : IUnknown {
    virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
    // The whole image (srcRect NULL; a source rectangle is not offered) scaled to dstRect.
    virtual HRESULT Draw(HDC hdc, const RECT* dstRect, const RECT* srcRect) = 0;

protected:
    ~IImage() = default;
};

struct IImagingFactory : IUnknown {
    // Reads the whole stream and checks that it holds an image; decoding happens in the
    // first Draw, and the factory keeps the result for the same bytes again.
    virtual HRESULT CreateImageFromStream(IStream* stream, IImage** image) = 0;
    virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, IImage** image) = 0;

protected:
    ~IImagingFactory() = default;
};

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

// Memory blocks.
using HLOCAL = HANDLE;
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);
SIZE_T LocalSize(HLOCAL hMem);
HLOCAL LocalFree(HLOCAL hMem);  // NULL on success

// A stream over a block from LocalAlloc; with fDeleteOnRelease the stream frees the block
// when its last reference goes.
HRESULT CreateStreamOnHGlobal(HANDLE hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);

namespace tessaro::gdi {
// Tests: whether CoCreateInstance can make the imaging factory (as if the component
// were missing from the phone when false). On by default.
void setImagingAvailable(bool available);
// Images the factories keep decoded (see DecodedImageCache.h), and the memory they may
// hold, so tests can see the cache fill, stay bounded and empty with the last factory.
std::size_t cachedDecodedImages();
void setDecodedImageCacheLimit(std::size_t bytes);
// Memory blocks from LocalAlloc not yet freed, so tests can see that nothing leaks.
std::size_t liveLocalBlocks();
}  // namespace tessaro::gdi
