// The imaging factory, its images, memory blocks and streams over them.
#include "platform/gdi/Imaging.h"

#include "platform/gdi/DecodedImageCache.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/kernel/Kernel.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace tessaro::gdi {
namespace {

// Serves in-memory imaging COM objects and the Local* memory blocks beneath their streams.
// CoCreateInstance hands out a factory, which turns a buffer or a stream into an image; makeImage
// asks the decoded-image cache first and on a miss reads only the header. Pixels are decoded at
// the first Draw, then shared with the cache, so a later image of the same bytes can skip
// decoding. Memory streams hold a block handle rather than a pointer and look it up through
// LocalLock and LocalSize. The block table sits behind one mutex.
std::atomic<bool> g_available{true};

// LocalAlloc blocks by handle. Lock gives the bytes; the handle is not the address.
struct Blocks {
    std::mutex lock;
    // Growing the map leaves its vectors where they are, so a pointer from LocalLock outlives the
    // mutex and stays good until that block is freed.
    std::unordered_map<std::uintptr_t, std::vector<std::uint8_t>> blocks;
    std::uintptr_t next = 0x40000000;
};
Blocks& blocks() {
    // Not destroyed at exit, so blocks can still be freed from destructors that run late.
    static Blocks* b = new Blocks;
    return *b;
}

// The count starts at 1, which is the creator's own reference: whoever calls new must Release or
// pass that reference on.
template <typename Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because destroy() deletes the object, and refs_ with it.
        ULONG n = --refs_;
        if (n == 0) destroy();
        return n;
    }

protected:
    virtual void destroy() = 0;

private:
    std::atomic<ULONG> refs_{1};
};

class MemoryStream final : public RefCounted<IStream> {
public:
    MemoryStream(HLOCAL block, bool deleteOnRelease) : block_(block), delete_(deleteOnRelease) {}
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv) return STG_E_INVALIDPOINTER;
        auto* bytes = static_cast<const std::uint8_t*>(LocalLock(block_));
        SIZE_T size = LocalSize(block_);
        ULONG n = 0;
        // A read past the end is cut short: at position 90 of 100 bytes, a request for 20 copies
        // 10, moves to 100 and returns S_FALSE. A position beyond the end, or a freed block, gives
        // 0 bytes.
        if (bytes && position_ < size) n = static_cast<ULONG>(std::min<SIZE_T>(cb, size - position_));
        if (n) std::memcpy(pv, bytes + position_, n);
        LocalUnlock(block_);
        position_ += n;
        if (pcbRead) *pcbRead = n;
        return n == cb ? S_OK : S_FALSE;
    }
    // An unknown origin becomes base -1 and is refused, as is a target below 0; both leave the
    // position alone. From the end of 100 bytes, a move of -30 lands on 70. Targets past the end
    // are accepted, and Read then finds nothing there.
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override {
        LONGLONG base = origin == STREAM_SEEK_SET ? 0
                        : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(position_)
                        : origin == STREAM_SEEK_END ? static_cast<LONGLONG>(LocalSize(block_))
                                                    : -1;
        if (base < 0 || base + move < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<SIZE_T>(base + move);
        if (newPosition) *newPosition = position_;
        return S_OK;
    }
    HRESULT GetSize(ULONGLONG* size) override {
        if (!size) return STG_E_INVALIDPOINTER;
        *size = LocalSize(block_);
        return S_OK;
    }
    // The block's bytes in place, for the factory: an image of bytes it already keeps
    // decoded needs no copy of them.
    std::span<const std::uint8_t> contents() const {
        // The span borrows the block's memory, so it must not be used after the block is freed. An
        // unknown handle gives an empty span.
        auto* bytes = static_cast<const std::uint8_t*>(LocalLock(block_));
        return bytes ? std::span<const std::uint8_t>(bytes, LocalSize(block_)) : std::span<const std::uint8_t>();
    }

private:
    void destroy() override {
        // Without delete_ the block stays the caller's to free, and it must outlive the stream.
        if (delete_) LocalFree(block_);
        delete this;
    }
    HLOCAL block_;
    bool delete_;
    SIZE_T position_ = 0;
};

// Holds either encoded bytes with their probed header or finished pixels; header_ is filled in
// both cases, so GetImageInfo needs neither decoding nor the lock.
class Image final : public RefCounted<IImage> {
public:
    // Bytes not yet decoded; the first Draw decodes them and offers the result to the cache.
    Image(std::vector<std::uint8_t> bytes, std::size_t hash, DecodedImage header)
        : bytes_(std::move(bytes)), hash_(hash), header_(std::move(header)) {}
    // Bytes the cache has already decoded.
    explicit Image(std::shared_ptr<const DecodedImage> decoded) : decoded_(std::move(decoded)) {
        header_.format = decoded_->format;
        header_.width = decoded_->width;
        header_.height = decoded_->height;
        header_.fileBitsPerPixel = decoded_->fileBitsPerPixel;
    }
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetImageInfo(ImageInfo* info) override {
        if (!info) return E_POINTER;
        info->Width = static_cast<UINT>(header_.width);
        info->Height = static_cast<UINT>(header_.height);
        info->BitsPerPixel = static_cast<UINT>(header_.fileBitsPerPixel);
        // A PNG counts as having alpha even when its file stores none; a BMP does only at 32 bits.
        info->HasAlpha = header_.format == ImageFormat::Png || header_.fileBitsPerPixel == 32;
        return S_OK;
    }
    HRESULT Draw(HDC hdc, const RECT* dstRect, const RECT* srcRect) override {
        if (!dstRect) return E_POINTER;
        if (srcRect) return E_NOTIMPL;
        // Checked here because drawDecodedScaled returns silently on an unknown DC, and the caller
        // would get S_OK.
        if (GetObjectType(hdc) == 0) return E_INVALIDARG;
        std::shared_ptr<const DecodedImage> pixels;
        {
            // One image may be drawn from two threads; the first draw decodes it once.
            std::lock_guard g(decodeLock_);
            if (!decoded_) {
                auto decoded = decodeImage(bytes_);
                // bytes_ is still intact at this point, so a later Draw tries again and fails the
                // same way.
                if (!decoded.ok) return E_FAIL;
                // Must come before the pixels become const and shared; the run index is what lets
                // a PNG drawn at its own size copy its opaque stretches.
                indexAlpha(decoded.image);
                decoded_ = std::make_shared<const DecodedImage>(std::move(decoded.image));
                // hash_ was computed from these same bytes in makeImage, so the cache can file the
                // entry under the key that find will use.
                DecodedImageCache::instance().insert(std::move(bytes_), hash_, decoded_);
                bytes_ = {};
            }
            // Drawing happens outside the lock on this reference, so two threads can draw the
            // finished pixels at once.
            pixels = decoded_;
        }
        drawDecodedScaled(hdc, *dstRect, *pixels);
        return S_OK;
    }

private:
    void destroy() override { delete this; }
    std::vector<std::uint8_t> bytes_;
    std::size_t hash_ = 0;
    DecodedImage header_;  // no pixels
    std::mutex decodeLock_;
    std::shared_ptr<const DecodedImage> decoded_;
};

// Only the header is checked on a miss, so a file with a good header and damaged pixel data still
// yields an image, whose Draw then returns E_FAIL. The bytes are copied, so the caller may drop
// its buffer afterwards.
HRESULT makeImage(std::span<const std::uint8_t> bytes, IImage** image) {
    const std::size_t hash = DecodedImageCache::hashOf(bytes);
    if (auto kept = DecodedImageCache::instance().find(bytes, hash)) {
        *image = new Image(std::move(kept));
        return S_OK;
    }
    auto probe = probeImage(bytes);
    if (!probe.ok) return E_FAIL;
    *image = new Image(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), hash, std::move(probe.image));
    return S_OK;
}

class Factory final : public RefCounted<IImagingFactory> {
public:
    Factory() { DecodedImageCache::instance().factoryCreated(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IImagingFactory || riid == IID_IUnknown) {
            AddRef();
            *ppv = static_cast<IImagingFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT CreateImageFromStream(IStream* stream, IImage** image) override {
        if (!stream || !image) return E_POINTER;
        *image = nullptr;
        // Our own stream is read in place from its first byte, whatever its position, which
        // matches the rewind done below for other streams.
        if (auto* memory = dynamic_cast<MemoryStream*>(stream)) {
            const auto bytes = memory->contents();
            if (bytes.size() > (64u << 20)) return E_FAIL;
            memory->Seek(0, STREAM_SEEK_END, nullptr);  // where reading all of it leaves the stream
            return makeImage(bytes, image);
        }
        ULONGLONG size = 0;
        if (FAILED(stream->GetSize(&size)) || size > (64u << 20)) return E_FAIL;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        ULONG got = 0;
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        // S_FALSE is not a failure, so a short read passes and the resize below trims the buffer
        // to what arrived.
        if (size && FAILED(stream->Read(bytes.data(), static_cast<ULONG>(size), &got))) return E_FAIL;
        bytes.resize(got);
        return makeImage(std::move(bytes), image);
    }
    HRESULT CreateImageFromBuffer(const void* buffer, UINT size, IImage** image) override {
        if (!buffer || !image) return E_POINTER;
        *image = nullptr;
        return makeImage(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(buffer), size), image);
    }

private:
    void destroy() override {
        // Pairs with factoryCreated in the constructor, keeping the cache's notice of factories
        // balanced.
        DecodedImageCache::instance().factoryReleased();
        delete this;
    }
};

}  // namespace

void setImagingAvailable(bool available) { g_available = available; }

std::size_t cachedDecodedImages() { return DecodedImageCache::instance().entries(); }

void setDecodedImageCacheLimit(std::size_t bytes) { DecodedImageCache::instance().setLimit(bytes); }

std::size_t liveLocalBlocks() {
    auto& b = blocks();
    std::lock_guard g(b.lock);
    return b.blocks.size();
}

}  // namespace tessaro::gdi

using namespace tessaro::gdi;

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return static_cast<HRESULT>(0x80040110u);  // CLASS_E_NOAGGREGATION
    if (!(rclsid == CLSID_ImagingFactory) || !g_available) {
        SetLastError(126);  // ERROR_MOD_NOT_FOUND: no imaging component
        return REGDB_E_CLASSNOTREG;
    }
    auto* factory = new Factory;
    HRESULT hr = factory->QueryInterface(riid, ppv);
    // Drops the creator's reference. After a successful QueryInterface the count goes from 2 to 1,
    // the caller's; after a refused riid it goes from 1 to 0 and the factory is destroyed.
    factory->Release();
    return hr;
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    auto& b = blocks();
    std::lock_guard g(b.lock);
    (void)uFlags;  // blocks are always zeroed
    try {
        b.blocks.emplace(b.next + 8, std::vector<std::uint8_t>(uBytes));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Advanced only once the block is stored, so a failed allocation uses up no handle. The first
    // handle is 0x40000008, the next 0x40000010, and freed ones are not handed out again.
    b.next += 8;
    return reinterpret_cast<HLOCAL>(b.next);
}

LPVOID LocalLock(HLOCAL hMem) {
    auto& b = blocks();
    std::lock_guard g(b.lock);
    auto it = b.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    if (it == b.blocks.end()) return nullptr;
    // An empty vector may have a null data(), which would look like an unknown handle; a
    // zero-sized block therefore locks to this byte. CreateStreamOnHGlobal relies on the
    // difference.
    static std::uint8_t emptyBlock;
    return it->second.empty() ? &emptyBlock : it->second.data();
}

BOOL LocalUnlock(HLOCAL) { return FALSE; }  // nothing stays locked; FALSE as on the phone

SIZE_T LocalSize(HLOCAL hMem) {
    auto& b = blocks();
    std::lock_guard g(b.lock);
    auto it = b.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    return it == b.blocks.end() ? 0 : it->second.size();
}

HLOCAL LocalFree(HLOCAL hMem) {
    auto& b = blocks();
    std::lock_guard g(b.lock);
    // Null means freed; an unknown or already freed handle comes back unchanged.
    return b.blocks.erase(reinterpret_cast<std::uintptr_t>(hMem)) ? nullptr : hMem;
}

HRESULT CreateStreamOnHGlobal(HANDLE hGlobal, BOOL fDeleteOnRelease, IStream** ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    // With no block given, the stream gets an empty one that nobody else knows of, so it must free
    // it whatever the caller asked.
    if (!hGlobal) {
        hGlobal = LocalAlloc(LMEM_MOVEABLE, 0);
        fDeleteOnRelease = TRUE;
    } else if (LocalLock(hGlobal) == nullptr) {
        return E_INVALIDARG;
    }
    *ppstm = new MemoryStream(hGlobal, fDeleteOnRelease != FALSE);
    return S_OK;
}
