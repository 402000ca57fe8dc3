/*
 * Writes text to disk through WriteFileAtomically and returns the outcome: success calls
 * SavesChanged, while any other result goes to stderr with its reason in words.
 */
#include "platform/platform.h"

#include <cstdio>

const char* SaveResultText(SaveResult result)
{
    switch (result) {
    case SaveResult::SAVED: return "saved";
    case SaveResult::READ_ONLY: return "the file is read-only";
    case SaveResult::NOT_A_FILE: return "it is not a regular file";
    // Leaves the switch for the shared return below.
    case SaveResult::FAILED: break;
    }
    return "its directory cannot be written";
}

SaveResult SaveFile(const char* path, const char* text)
{
    SaveResult result = WriteFileAtomically(path, text);
    if (result == SaveResult::SAVED) {
        SavesChanged();
    } else {
        std::fprintf(stderr, "dazo: %s not saved: %s\n", path, SaveResultText(result));
    }
    return result;
}
