// Without the imaging component every PNG draw is a no-op.
#include "platform/gdi/Imaging.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/resources/Resources.h"
#include "tests/platform/gdi/Canvas.h"
#include "ui/support/ImageUtil.h"

#include <gtest/gtest.h>

using namespace tessaro::gdi::test;

TEST(ImageUtilNoFactory, CreationFailureIsLoggedAndEveryDrawIsANoOp) {
    tessaro::kernel::setDebugCapture(true);
    // Imaging is off only while the first GetInstance call creates the singleton. This has to be
    // the first call in the process, or the factory would already exist.
    tessaro::gdi::setImagingAvailable(false);
    CImageUtil* util = CImageUtil::GetInstance();
    tessaro::gdi::setImagingAvailable(true);
    EXPECT_EQ(tessaro::kernel::capturedDebugOutput(), L"TESSARO APP CoCreateInstance(m_pImagingFactory) FAILED ErrorCode =126 \r\n");
    EXPECT_EQ(util->m_pImagingFactory, nullptr);
    // Imaging is available again, yet the same object comes back and no second attempt is made to
    // create the factory.
    EXPECT_EQ(CImageUtil::GetInstance(), util);
    util->m_hInstance = GetModuleHandleW(nullptr);
    std::size_t blocks = tessaro::gdi::liveLocalBlocks();
    Canvas c(20, 20, RGB(5, 5, 5));
    EXPECT_EQ(util->DrawResource(c.dc(), c.all(), 10), E_FAIL);
    EXPECT_EQ(c.countNot(0x050505u, c.all()), 0);
    // The failed draw must not leave a memory block behind.
    EXPECT_EQ(tessaro::gdi::liveLocalBlocks(), blocks);
    tessaro::kernel::setDebugCapture(false);
}
