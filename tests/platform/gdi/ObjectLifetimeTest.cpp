// Objects deleted by one thread while another thread's call uses them: the deleting call
// succeeds and the handle is dead at once, the memory lasts until no call can still hold
// it, and then goes without waiting for anything else.
#include "platform/gdi/Objects.h"
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace tessaro::gdi;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 10s;

TEST(ObjectLifetime, ADeletedObjectLastsUntilTheCallsHoldingItEnd) {
    HBITMAP b = CreateCompatibleBitmap(nullptr, 16, 16);
    std::weak_ptr<Bitmap> watched;
    std::promise<void> found, deleted;
    auto foundDone = found.get_future();
    auto deletedDone = deleted.get_future().share();
    std::uint32_t seen = 0;
    std::thread painter([&] {
        auto bitmap = find<Bitmap>(b);  // as a GDI call does: alive until the Ref goes
        ASSERT_TRUE(bitmap);
        watched = bitmap.shared();
        found.set_value();
        if (deletedDone.wait_for(kPatience) != std::future_status::ready) return;
        bitmap->row(15)[15] = 0xFF123456u;  // still whole: ASan would see a freed block
        seen = bitmap->row(15)[15];
    });
    ASSERT_EQ(foundDone.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), 0u);     // the handle is dead for every later call
    EXPECT_FALSE(watched.expired());     // but the painter's call still uses the object
    deleted.set_value();
    painter.join();
    EXPECT_EQ(seen, 0xFF123456u);
    EXPECT_TRUE(watched.expired());  // let go of as the painter's call ended

    // A thread that has called GDI before but is not in a call holds nothing up.
    std::promise<void> ready, release;
    auto readyDone = ready.get_future();
    auto releaseDone = release.get_future().share();
    std::thread idle([&] {
        GetObjectType(GetStockObject(WHITE_BRUSH));
        ready.set_value();
        (void)releaseDone.wait_for(kPatience);
    });
    ASSERT_EQ(readyDone.wait_for(kPatience), std::future_status::ready);
    HBITMAP other = CreateCompatibleBitmap(nullptr, 16, 16);
    watched = find<Bitmap>(other).shared();
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_TRUE(watched.expired());
    release.set_value();
    idle.join();
}

// The painter looks the bitmap up by its handle at every call, so its thread's cache of
// look-ups holds it; each call either draws the whole bitmap or, once the deletion is
// seen, fails and draws nothing.
TEST(ObjectLifetime, ABitmapDeletedByAnotherThreadMidPaintDrawsWholeOrFails) {
    test::Canvas c(64, 64, RGB(0, 0, 0));
    RECT all{0, 0, 64, 64};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    std::atomic<HBITMAP> handedOver{nullptr};
    std::atomic<bool> stop{false};
    std::thread deleter([&] {
        while (!stop.load()) {
            HBITMAP h = handedOver.exchange(nullptr);
            if (!h) {
                std::this_thread::yield();
                continue;
            }
            GetObjectType(h);  // the deleter's own call, racing with the painter's
            DeleteObject(h);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int rounds = 0;
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        HBITMAP source = CreateCompatibleBitmap(nullptr, 64, 64);
        HDC fill = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(fill, source);
        FillRect(fill, &all, blue);
        SelectObject(fill, old);
        DeleteDC(fill);
        handedOver.store(source);
        bool drew = true;
        while (drew && std::chrono::steady_clock::now() < deadline) {
            FillRect(c.dc(), &all, black);
            drew = TransparentImage(c.dc(), 0, 0, 64, 64, source, 0, 0, 64, 64, RGB(255, 0, 255));
            if (drew) {
                ASSERT_EQ(c.countNot(0x0000FFu, c.all()), 0) << "round " << rounds;
            }
        }
        ASSERT_FALSE(drew) << "the deletion was never seen";
        EXPECT_EQ(c.countNot(0x000000u, c.all()), 0);
    }
    stop.store(true);
    deleter.join();
    EXPECT_EQ(rounds, 200);
    DeleteObject(blue);
}

}  // namespace
