#pragma once
// The player's settings and best score, kept as key=value lines in the working directory.

class Settings {
public:
    bool fullscreen = false;
    bool invertMouseY = false;
    float mouseSensitivity = 1.0f;  // steering multiplier, kept within 0.25 and 2.5

    // A missing or unreadable file leaves every value as it was.
    void Load(const char* path);
    // A file that cannot be written is skipped silently; the old one stays whole.
    void Save(const char* path) const;
};

// The last "best_sectors=" line of the file, or current when there is none.
int ReadBestScore(const char* path, int current);
// Replaces the file with one "best_sectors=" line; skipped when it cannot be written.
void WriteBestScore(const char* path, int bestSectors);

// Writes text to a temporary file beside path, flushes it to disk and renames it
// over path, so a crash or a full disk leaves either the old or the new file.
// Returns false, leaving path untouched, when any step fails.
bool WriteFileAtomically(const char* path, const char* text);

// Removes the temporary files that saves killed midway left beside path: path's own
// name plus "." and six letters or digits, as WriteFileAtomically names them, when
// they are plain files last written at least minAgeSeconds ago (a younger one may
// belong to a save still under way in another copy of the game). Returns how many
// were removed.
int RemoveStaleTemporaries(const char* path, double minAgeSeconds);
