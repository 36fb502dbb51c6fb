// Drawing of the skin's PNG resources: CImageUtil finds a "PNG" resource of the program,
// copies it into a stream and has the imaging factory decode it and draw it scaled into a
// rectangle of a device context, with its alpha. Nothing is cached between draws.
// User-interface thread only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Imaging.h"

class CImageUtil {
public:
    // The one instance, created on the first call (COM initialised as multithreaded on the
    // calling thread, the imaging factory created) and destroyed at process exit.
    static CImageUtil* GetInstance();

    // Reads the "PNG" resource wResourceID of m_hInstance into a new stream that owns a
    // copy of the bytes; the caller releases it. E_FAIL (logged) when it cannot.
    HRESULT LoadResourceImage(WORD wResourceID, IStream** ppStream);
    // Decodes that PNG and draws the whole image scaled into rc. Failures are logged and
    // draw nothing; a missing factory makes every call a no-op that returns E_FAIL.
    HRESULT DrawResource(HDC hdc, RECT rc, WORD wResourceID);

    IImagingFactory* m_pImagingFactory = nullptr;
    // The module whose resources are searched; set by start-up before anything is drawn.
    HINSTANCE m_hInstance = nullptr;

    CImageUtil(const CImageUtil&) = delete;
    CImageUtil& operator=(const CImageUtil&) = delete;

private:
    CImageUtil();
    ~CImageUtil();
};
