// CImageUtil: the skin's PNG resources drawn through the imaging factory.
#include "ui/support/ImageUtil.h"

#include "platform/kernel/Com.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"
#include "platform/resources/Resources.h"

#include <cstring>

namespace {

// The formats read a 32-bit %d or %x, so the value is handed over as 32 bits.
void logLine(LPCWSTR format, int value) {
    // Takes a single integer, so each format passed here holds exactly one %d or %x; text beyond
    // the 256-character buffer is cut off, not written past it.
    WCHAR line[256];
    wnsprintfW(line, 256, format, value);
    OutputDebugStringW(line);
}

}  // namespace

CImageUtil* CImageUtil::GetInstance() {
    // Built on first use, destroyed at process exit.
    static CImageUtil instance;
    return &instance;
}

// A failed factory creation isn't reported to the caller: the pointer stays null, the object still
// exists, and DrawResource checks for the null before using it.
CImageUtil::CImageUtil() {
    m_pImagingFactory = nullptr;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HRESULT hr = CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                  reinterpret_cast<void**>(&m_pImagingFactory));
    if (FAILED(hr)) {
        m_pImagingFactory = nullptr;
        logLine(L"TESSARO APP CoCreateInstance(m_pImagingFactory) FAILED ErrorCode =%d \r\n",
                static_cast<int>(GetLastError()));
    }
}

CImageUtil::~CImageUtil() {
    // The factory is a COM object, so it has to be released before CoUninitialize shuts COM down
    // on this thread.
    if (m_pImagingFactory) {
        m_pImagingFactory->Release();
        m_pImagingFactory = nullptr;
    }
    CoUninitialize();
}

// Goes from resource to stream in steps: find, load, measure, lock, copy into a new block, wrap
// the block. Every failure after the null check leaves *ppStream null, so a caller has something
// to release only on success.
HRESULT CImageUtil::LoadResourceImage(WORD wResourceID, IStream** ppStream) {
    if (!ppStream) return E_POINTER;
    *ppStream = nullptr;

    HRSRC hResInfo = FindResourceW(m_hInstance, MAKEINTRESOURCEW(wResourceID), L"PNG");
    if (!hResInfo) {
        WCHAR line[256];
        wnsprintfW(line, 256, L"[TESSARO APP][CImageUtil::LoadResourceImage] FindResource failed. [%d] error code: [%d]\r\n",
                   static_cast<int>(wResourceID), static_cast<int>(GetLastError()));
        OutputDebugStringW(line);
        return E_FAIL;
    }
    // The handle and the locked pointer refer to the module's own resource data and need no
    // freeing, which is why the early returns up to the allocation have nothing to clean up.
    HGLOBAL hResData = LoadResource(m_hInstance, hResInfo);
    if (!hResData) {
        logLine(L"[TESSARO APP][CImageUtil::LoadResourceImage] LoadResource failed. [%d]\r\n",
                static_cast<int>(GetLastError()));
        return E_FAIL;
    }
    DWORD dwSize = SizeofResource(m_hInstance, hResInfo);
    if (dwSize == 0) {
        logLine(L"[TESSARO APP][CImageUtil::LoadResourceImage] SizeOfResource failed. [%d]\r\n",
                static_cast<int>(GetLastError()));
        return E_FAIL;
    }
    const void* pResource = LockResource(hResData);
    if (!pResource) return E_FAIL;

    // The stream will free its memory on release, which can't be done to resource data, so the
    // bytes are copied into a block of their own. It is moveable because CreateStreamOnHGlobal
    // expects such a block.
    HLOCAL hBlock = LocalAlloc(LMEM_MOVEABLE, dwSize);
    if (!hBlock) return E_FAIL;
    void* pBlock = LocalLock(hBlock);
    if (!pBlock) {
        LocalFree(hBlock);
        return E_FAIL;
    }
    std::memcpy(pBlock, pResource, dwSize);
    LocalUnlock(hBlock);

    // The stream owns the block from here on and frees it when it is released.
    HRESULT hr = CreateStreamOnHGlobal(hBlock, TRUE, ppStream);
    if (FAILED(hr)) {
        logLine(L"[TESSARO APP][CImageUtil::LoadResourceImage] CreateStreamOnHGlobal failed. [%d]\r\n",
                static_cast<int>(hr));
        // Without a stream, ownership was never handed over, so the block is still freed here.
        LocalFree(hBlock);
        *ppStream = nullptr;
        return hr;
    }
    return hr;
}

HRESULT CImageUtil::DrawResource(HDC hdc, RECT rc, WORD wResourceID) {
    IStream* pStream = nullptr;
    HRESULT hr = LoadResourceImage(wResourceID, &pStream);
    if (FAILED(hr)) return hr;
    // The stream already exists at this point, so this exit has to release it too.
    if (!m_pImagingFactory) {
        pStream->Release();
        return E_FAIL;
    }

    IImage* pImage = nullptr;
    hr = m_pImagingFactory->CreateImageFromStream(pStream, &pImage);
    if (FAILED(hr)) {
        logLine(L"[TESSARO APP][CImageUtil::DrawResource] CreateImageFromStream failed. %x\r\n", static_cast<int>(hr));
        pStream->Release();
        return hr;
    }

    ImageInfo info{};
    // The fields of info aren't used afterwards; the call serves as a check that the image can be
    // read before Draw is tried.
    hr = pImage->GetImageInfo(&info);
    if (FAILED(hr)) {
        logLine(L"[TESSARO APP][CImageUtil::DrawResource] GetImageInfo failed. %x\r\n", static_cast<int>(hr));
    } else {
        // The null source rectangle selects the whole image, which is scaled to fill rc.
        hr = pImage->Draw(hdc, &rc, nullptr);
        if (FAILED(hr))
            logLine(L"[TESSARO APP][CImageUtil::DrawResource] Draw failed. %x\r\n", static_cast<int>(hr));
    }
    // Success and failure both arrive here, with hr from the last step tried. The image goes
    // first, as it may still read from the stream.
    pImage->Release();
    pStream->Release();
    return hr;
}
