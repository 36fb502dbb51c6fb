// The menu, dialog and accelerator formats: the fixture's templates as loaded, and the
// faults a hand-written template can have.
#include "platform/kernel/DebugOutput.h"
#include "platform/resources/Resources.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/Templates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessaro::resources;

// Walks the loaded menu three levels down. Each size is asserted before its items are indexed,
// since a failed ASSERT leaves the test while an EXPECT would run on into a missing element.
TEST(MenuTemplate, NestedPopupsWithFlagsInOrder) {
    const std::optional<MenuTemplate> menu = loadMenu(nullptr, 4);
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].text, L"Scan");
    EXPECT_EQ(menu->items[0].id, 30000u);
    EXPECT_EQ(menu->items[0].flags, 0u);

    // A reference into the loaded menu, so it is valid only as long as menu is.
    const MenuItem& popup = menu->items[1];
    EXPECT_EQ(popup.text, L"Menu");
    EXPECT_EQ(popup.flags, kMenuPopup);
    ASSERT_EQ(popup.items.size(), 3u);
    EXPECT_EQ(popup.items[0].text, L"Delete mode");
    EXPECT_EQ(popup.items[0].id, 32786u);
    EXPECT_EQ(popup.items[0].flags, kMenuGrayed);
    // A separator takes a place in the list like a normal item, which is why the inner popup is at
    // index 2.
    EXPECT_EQ(popup.items[1].flags, kMenuSeparator);
    const MenuItem& inner = popup.items[2];
    EXPECT_EQ(inner.flags, kMenuPopup);
    ASSERT_EQ(inner.items.size(), 1u);
    EXPECT_EQ(inner.items[0].id, 32789u);
    EXPECT_EQ(inner.items[0].flags, kMenuChecked);
}

TEST(DialogTemplate, HeaderAndControlsOfTheAboutLayout) {
    const std::optional<DialogTemplate> dialog = loadDialog(GetModuleHandleW(nullptr), 105);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->cx, 156);
    EXPECT_EQ(dialog->cy, 129);
    // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, and DS_SETFONT for the FONT line.
    EXPECT_EQ(dialog->style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x40u);
    EXPECT_EQ(dialog->caption, L"About TessaroDiag");
    EXPECT_EQ(dialog->fontFace, L"Tahoma");
    EXPECT_EQ(dialog->fontPointSize, 8);
    ASSERT_EQ(dialog->controls.size(), 3u);

    const DialogControl& icon = dialog->controls[0];
    // An icon control is stored as a STATIC window. What sets it apart is its style and the
    // resource number held in textResource instead of text.
    EXPECT_EQ(icon.className, L"STATIC");
    EXPECT_EQ(icon.id, 201);
    EXPECT_EQ(icon.textResource, 101u);
    EXPECT_EQ(icon.style, 0x40000000u | 0x10000000u | 0x3u);  // child, visible, SS_ICON
    EXPECT_EQ(std::make_tuple(icon.x, icon.y, icon.cx, icon.cy), std::make_tuple(12, 12, 21, 20));

    const DialogControl& label = dialog->controls[1];
    EXPECT_EQ(label.text, L"TessaroDiag Version 1.0");
    // Text and resource number are alternatives, so a label with quoted text has no number at all.
    EXPECT_FALSE(label.textResource.has_value());
    EXPECT_EQ(label.id, 202);
    EXPECT_EQ(label.style, 0x40000000u | 0x10000000u | 0x80u);  // SS_LEFT | SS_NOPREFIX
    EXPECT_EQ(std::make_tuple(label.x, label.y, label.cx, label.cy), std::make_tuple(12, 36, 140, 8));

    // The id must stay signed: read as an unsigned 16-bit number, -1 would turn into 65535.
    EXPECT_EQ(dialog->controls[2].id, -1);
    EXPECT_EQ(dialog->controls[2].text, L"");
}

TEST(DialogTemplate, MissingOrMalformedTemplateIsDetectable) {
    // Capture is switched on and emptied first, so that the output checked below comes from these
    // loads alone.
    tessaro::kernel::setDebugCapture(true);
    tessaro::kernel::clearCapturedDebugOutput();
    EXPECT_FALSE(loadDialog(nullptr, 106).has_value());  // not in the manifest
    // An absent template is silent, whereas a malformed one reports its type, id and line. This
    // check has to come before the malformed load, which writes to the same output.
    EXPECT_EQ(tessaro::kernel::capturedDebugOutput(), L"");
    EXPECT_FALSE(loadDialog(nullptr, 9).has_value());  // "DIALOG 0 0 10"
    EXPECT_NE(tessaro::kernel::capturedDebugOutput().find(L"DIALOG 9 line 1"), std::wstring::npos);
    EXPECT_FALSE(loadDialog(reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x12340000)), 105).has_value());
    // Capture outlasts the test, so it is switched off again. The checks above use EXPECT so that
    // this line is reached even when one fails.
    tessaro::kernel::setDebugCapture(false);
}

TEST(AcceleratorTemplate, KeysModifiersAndCommands) {
    const std::optional<AcceleratorTable> table = loadAccelerators(nullptr, 2);
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->entries.size(), 2u);
    // Modifiers are or-ed together with the virtual key flag, which is set even for a key without
    // modifiers.
    EXPECT_EQ(table->entries[0].flags, kAccelVirtKey | kAccelControl);
    EXPECT_EQ(table->entries[0].key, 'A');
    EXPECT_EQ(table->entries[0].command, 40002);
    EXPECT_EQ(table->entries[1].key, 'Q');
    EXPECT_EQ(table->entries[1].command, 40000);

    // Shows what the parser tolerates: modifiers and key names in either case, an optional VK_
    // prefix, and a comment after the command.
    const auto more = parseAccelerators("shift+alt+f5 7\nLeft 8 # comment\nVK_RETURN 9\nctrl+z 10\n");
    ASSERT_TRUE(more) << more.error.message;
    ASSERT_EQ(more.value->entries.size(), 4u);
    EXPECT_EQ(more.value->entries[0].flags, kAccelVirtKey | kAccelShift | kAccelAlt);
    EXPECT_EQ(more.value->entries[0].key, 0x74);  // VK_F5
    EXPECT_EQ(more.value->entries[1].key, 0x25);  // VK_LEFT
    EXPECT_EQ(more.value->entries[1].flags, kAccelVirtKey);
    EXPECT_EQ(more.value->entries[2].key, 0x0D);
    // A lower-case letter is stored as its capital, because the virtual key code of a letter is
    // its upper-case ASCII code.
    EXPECT_EQ(more.value->entries[3].key, 'Z');
}

// line is the line the parser must blame, counted from 1, or 0 when the fault belongs to no line.
struct Malformed {
    const char* label;
    const char* text;
    int line;
    const char* message;  // a part of the message
};

// A template because the parsers return different result types. Each result must convert to bool
// and carry error.line and error.message. If a text parses by mistake, ASSERT_FALSE leaves this
// function and skips its remaining cases, but the calling test carries on.
template <typename Parse>
void expectFaults(Parse parse, std::initializer_list<Malformed> cases) {
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = parse(c.text);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error.line, c.line);
        // Matches a part of the message, so the rest of the wording can change without touching
        // the tables.
        EXPECT_NE(result.error.message.find(c.message), std::string::npos) << result.error.message;
    }
}

TEST(TemplateFaults, MenusNameTheLineAndTheFault) {
    expectFaults(parseMenu, {
        {"END without POPUP", "MENUITEM \"A\" 1\nEND\n", 2, "END without POPUP"},
        {"POPUP never closed", "POPUP \"Menu\"\n  MENUITEM \"A\" 1\n", 2, "has no END"},
        {"id out of range", "MENUITEM \"A\" 70000\n", 1, "command id"},
        {"no id", "MENUITEM \"A\"\n", 1, "command id"},
        {"unquoted text", "MENUITEM Scan 1\n", 1, "quoted text"},
        {"unterminated text", "\n\nMENUITEM \"Scan 1\n", 3, "unterminated"},
        {"unknown escape", "MENUITEM \"a\\qb\" 1\n", 1, "unknown escape"},
        {"unknown option", "MENUITEM \"A\" 1 BOLD\n", 1, "unknown option 'BOLD'"},
        {"unknown keyword", "ITEM \"A\" 1\n", 1, "expected MENUITEM"},
        {"too deep", "POPUP \"1\"\nPOPUP \"2\"\nPOPUP \"3\"\nPOPUP \"4\"\nPOPUP \"5\"\nPOPUP \"6\"\n"
                     "POPUP \"7\"\nPOPUP \"8\"\nPOPUP \"9\"\n", 9, "nested too deeply"},
    });
    // Comments, blank lines and CR LF line ends are fine; an empty menu is a menu.
    const auto ok = parseMenu("# soft keys\r\n\r\nMENUITEM \"Done\" 30008 # left\r\n");
    ASSERT_TRUE(ok) << ok.error.message;
    EXPECT_EQ(ok.value->items.size(), 1u);
    // Contrast with parseDialog, which refuses a text without content.
    EXPECT_TRUE(parseMenu(""));
}

// A text holding only a comment has no line to blame and reports 0. The overlong font face has 34
// characters, the alphabet plus eight more letters.
TEST(TemplateFaults, DialogsNameTheLineAndTheFault) {
    expectFaults(parseDialog, {
        {"empty", "# nothing\n", 0, "empty"},
        {"no DIALOG line first", "CAPTION \"x\"\n", 1, "begins with DIALOG"},
        {"short rectangle", "DIALOG 0 0 10\n", 1, "rectangle"},
        {"negative size", "DIALOG 0 0 -5 10\n", 1, "rectangle"},
        {"unknown style", "DIALOG 0 0 10 10\nSTYLE WS_POPUP | WS_SPARKLE\n", 2, "unknown style 'WS_SPARKLE'"},
        {"dangling bar", "DIALOG 0 0 10 10\nSTYLE WS_POPUP |\n", 2, "style name or number"},
        {"font without face", "DIALOG 0 0 10 10\nFONT 8\n", 2, "face"},
        {"font face too long", "DIALOG 0 0 10 10\nFONT 8 \"abcdefghijklmnopqrstuvwxyzabcdefgh\"\n", 2, "face"},
        {"text as icon", "DIALOG 0 0 10 10\nICON \"x\" 201 0 0 1 1\n", 2, "icon resource number"},
        {"number as label", "DIALOG 0 0 10 10\nLTEXT 5 201 0 0 1 1\n", 2, "quoted text"},
        {"control id below -1", "DIALOG 0 0 10 10\nLTEXT \"a\" -2 0 0 1 1\n", 2, "control id"},
        {"control without class", "DIALOG 0 0 10 10\nCONTROL \"a\" 3\n", 2, "class"},
        {"trailing text", "DIALOG 0 0 10 10\nLTEXT \"a\" 3 0 0 1 1 extra\n", 2, "unexpected text"},
        {"unknown keyword", "DIALOG 0 0 10 10\nBUTTON \"a\" 3 0 0 1 1\n", 2, "unknown keyword 'BUTTON'"},
    });
    // The full-screen dialogs of the radio: no caption, no controls.
    const auto bare = parseDialog("DIALOG 0 0 240 320\nSTYLE WS_POPUP | WS_BORDER | WS_SYSMENU\n"
                                  "FONT 8 \"MS Shell Dlg\"\n");
    ASSERT_TRUE(bare) << bare.error.message;
    EXPECT_TRUE(bare.value->controls.empty());
    EXPECT_TRUE(bare.value->caption.empty());
    const auto control = parseDialog("DIALOG 0 0 9 9\nCONTROL 300 7 STATIC 1 2 3 4 | SS_BITMAP\n");
    // Has to be an ASSERT, as controls[0] below exists only after a successful parse.
    ASSERT_TRUE(control) << control.error.message;
    EXPECT_EQ(control.value->controls[0].textResource, 300u);
    // The line names just SS_BITMAP, 0xE. The child and visible bits are added by the parser, so
    // templates need not spell them out.
    EXPECT_EQ(control.value->controls[0].style, 0x40000000u | 0x10000000u | 0xEu);
}

TEST(TemplateFaults, AcceleratorsAndStringsNameTheLineAndTheFault) {
    expectFaults(parseAccelerators, {
        {"unknown modifier", "Meta+A 1\n", 1, "unknown modifier 'Meta'"},
        {"unknown key", "Ctrl+Pause 1\n", 1, "unknown key 'Pause'"},
        {"F25", "F25 1\n", 1, "unknown key"},
        {"no command", "Ctrl+A\n", 1, "command id"},
        {"command 0", "\nCtrl+A 0\n", 2, "command id"},
        {"no key", "\"A\" 1\n", 1, "expected a key"},
    });
    expectFaults(parseStringTable, {
        {"no number", "\"FM Radio\"\n", 1, "string number"},
        {"number too big", "65536 \"x\"\n", 1, "string number"},
        {"unquoted", "1 FM Radio\n", 1, "quoted text"},
        {"twice", "1 \"a\"\n2 \"b\"\n1 \"c\"\n", 3, "given twice"},
        {"text after the quotes", "1 \"a\" b\n", 1, "unexpected text"},
        {"unterminated", "1 \"a\n", 1, "unterminated"},
    });
    // UTF-8 in the file, wide in memory.
    const auto utf8 = parseStringTable("7 \"Caf\xC3\xA9 \xE2\x82\xAC\"\n");
    ASSERT_TRUE(utf8);
    // Nine bytes become six characters: C3 A9 is the single U+00E9 and E2 82 AC the single U+20AC.
    // A byte-by-byte widening would give nine.
    EXPECT_EQ(utf8.value->at(7), L"Caf\u00e9 \u20ac");
}

}  // namespace
