// A program that embeds no manifest (the console, a plain test) has an empty table.
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Templates.h"

#include <gtest/gtest.h>

namespace {

TEST(NoResources, EveryLookupFailsQuietly) {
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    wchar_t buffer[8] = L"x";
    EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 8), 0);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_FALSE(tessaro::resources::find(tessaro::resources::Type::Strings, 1).has_value());
    EXPECT_FALSE(tessaro::resources::loadMenu(nullptr, 4).has_value());
}

}  // namespace
