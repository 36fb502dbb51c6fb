/*
 * Turns the text of string resources into one map from id to wide text. parseStringTable reads a
 * single resource line by line and gives up at the first bad line, recording its number and the
 * reason. programStrings runs it over the STRINGS entries of the embedded table and merges the
 * results into a static map that later calls share.
 */
#include "platform/resources/StringTable.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "platform/resources/EmbeddedTable.h"
#include "platform/resources/TextScanner.h"

#include <string>

namespace tessaro::resources {

Parsed<StringTable> parseStringTable(std::string_view text) {
    Parsed<StringTable> result;
    StringTable table;
    const bool ok = forEachLine(text, [&](int number, std::string_view line) {
        TextScanner scan(line);
        const std::optional<long> id = scan.number();
        if (!id || *id < 0 || *id > 0xFFFF) {
            result.error = {number, "expected a string number 0..65535"};
            return false;
        }
        std::optional<std::wstring> value = scan.quoted();
        if (!value) {
            result.error = {number, scan.error()};
            return false;
        }
        if (!scan.atEnd()) {
            result.error = {number, "unexpected text after the quoted text"};
            return false;
        }
        // emplace leaves an existing id alone and reports it through second, which is how a
        // repeated id within one resource is caught.
        if (!table.emplace(static_cast<UINT>(*id), std::move(*value)).second) {
            result.error = {number, "string " + std::to_string(*id) + " is given twice"};
            return false;
        }
        return true;
    });
    // The table is handed over only after a full pass, so a failed parse carries an error and no
    // partial value.
    if (ok) {
        result.value = std::move(table);
    }
    return result;
}

const StringTable& programStrings() {
    static const StringTable strings = [] {
        StringTable merged;
        for (const EmbeddedEntry& entry : embeddedEntries()) {
            if (entry.type != static_cast<DWORD>(Type::Strings)) {
                continue;
            }
            const std::span<const BYTE> bytes = bytesOf(entry);
            Parsed<StringTable> parsed = parseStringTable(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (!parsed) {
                const std::wstring line = L"Resources: STRINGS " + std::to_wstring(entry.id) +
                                          L" line " + std::to_wstring(parsed.error.line) + L": " +
                                          text::toWide(parsed.error.message) + L"\r\n";
                OutputDebugStringW(line.c_str());
                continue;
            }
            // merge keeps ids that are already present. If two resources both define string 5, the
            // one earlier in the embedded table wins and the later text is dropped silently.
            merged.merge(*parsed.value);
        }
        return merged;
    }();
    return strings;
}

}  // namespace tessaro::resources
