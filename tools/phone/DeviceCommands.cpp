// Storage cards, the storage-full state and the debug log of the device.
#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"
#include "platform/flashcard/FlashCard.h"
#include "platform/kernel/Text.h"
#include "tools/phone/Command.h"
#include "tools/phone/SharedLogCommand.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <system_error>

namespace tessaro::phone {
namespace {

// Constructing this object is what registers the command; nothing needs to refer to it by name.
// The handler checks the argument count, the option and the name before it looks at the action, so
// a refused name never reaches the flash-card calls.
PhoneCommand card({"card", "card insert|remove NAME [--broken]",
    "Inserts or removes a storage card. A card is mounted as the folder \"\\NAME\" of the phone\n"
    "and found by the flash-card search; --broken inserts a card whose file system cannot be\n"
    "read (it is listed, but \"\\NAME\" is a plain file, not a folder). A removed card keeps its\n"
    "files and shows them again when it is inserted again. The new phone has \"Storage Card\".\n"
    "A name with control characters (line breaks, tabs) or starting with '#' is refused.",
    [](const Args& args) {
        const std::string usage = "card insert|remove NAME [--broken]";
        expectArgs(args, 2, 3, usage);
        // The option has a fixed place: a third argument must be --broken, and "card insert
        // --broken NAME" is refused because NAME is then read as the option.
        const bool broken = args.size() == 3;
        if (broken && args[2] != "--broken") throw UsageError{"unknown option '" + args[2] + "'; usage: " + usage};
        // The card list keeps one card a line with a tab before its mark, and skips lines
        // that start with '#': such a name would come back as other cards, or none.
        if (hasControlCharacter(args[1]) || args[1].rfind('#', 0) == 0)
            throw UsageError{"a card name cannot hold control characters (line breaks, tabs) or start with '#': '" +
                             shortText(args[1]) + "'"};
        // The flash-card calls get this string to say why they failed, and its text becomes the
        // UsageError, so a failed insert or removal is reported like a mistyped command.
        std::string error;
        if (args[0] == "insert") {
            if (!flashcard::insertCard(text::toWide(args[1]), broken, &error)) throw UsageError{error};
            std::printf("card \"%s\" inserted%s\n", args[1].c_str(), broken ? " (broken file system)" : "");
        } else if (args[0] == "remove") {
            // Tested before removeCard is called, so "card remove NAME --broken" leaves the card
            // in place instead of dropping the option silently.
            if (broken) throw UsageError{"--broken only goes with insert"};
            if (!flashcard::removeCard(text::toWide(args[1]), &error)) throw UsageError{error};
            std::printf("card \"%s\" removed\n", args[1].c_str());
        } else {
            // An unknown action is noticed last: with a wrong option as well, the message is about
            // the option.
            throw UsageError{"expected insert or remove, not '" + args[0] + "'"};
        }
        return 0;
    }});

// Takes exactly one word and passes it on as a yes or no to setStorageFull.
PhoneCommand storage({"storage", "storage full|normal",
    "Declares every store of the phone full (free space 0) or back to normal.\n"
    "Kept as the file \"storage-full\" in the device folder.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "storage full|normal");
        if (args[0] != "full" && args[0] != "normal") throw UsageError{"expected full or normal, not '" + args[0] + "'"};
        // The word is known to be full or normal here, so false can only mean normal. Without the
        // test above, a misspelt "full" would set the stores back to normal.
        files::setStorageFull(args[0] == "full");
        std::printf("storage %s\n", args[0].c_str());
        return 0;
    }});

// Only the number of arguments is checked here; the arguments themselves go on to
// printOrClearSharedLog, whose result becomes the exit code.
PhoneCommand log({"log", "log [--clear]",
    "Prints the kernel debug output of every program of the phone (debug.log, after the older\n"
    "lines it moved to debug.log.1 when it reached its size), or empties it.",
    [](const Args& args) {
        expectArgs(args, 0, 1, "log [--clear]");
        // The path is put together when the command runs, not when it registers, so
        // device::folder() is not called while static objects are still being set up.
        return printOrClearSharedLog(args, device::folder() / "debug.log", "debug log cleared");
    }});

}  // namespace
}  // namespace tessaro::phone
