// The platform layer on Windows: saves in %APPDATA%\Dazo, the atomic save with
// FlushFileBuffers and ReplaceFileW, the log in dazo.log (or the console with
// --console) and a message box when the game cannot start. Paths arrive as
// UTF-8 and go to Windows as wide characters, so a user name with letters
// outside the ANSI code page works.
#include "platform/platform.h"
#include "platform/frame_pace.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shlobj.h>

#include "platform/windows_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const wchar_t* saveFolderName = L"Dazo";
constexpr const char* logName = "dazo.log";
constexpr const wchar_t* boxTitle = L"Dazo";
// A save's temporary file carries the game's mark, as on Linux:
// ".settings.cfg.dazo-save-" and six letters or digits.
constexpr const char* temporaryMark = ".dazo-save-";
constexpr int randomLength = 6;
constexpr int temporaryNameTries = 100;

bool toConsole = false;

// %APPDATA%\Dazo, created on first use; "" when Windows names no such folder.
const std::wstring& SaveFolder()
{
    static const std::wstring folder = [] {
        wchar_t appData[MAX_PATH] = {};
        if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK) {
            return std::wstring();
        }
        std::wstring path = std::wstring(appData) + L"\\" + saveFolderName;
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// The directory part of a path with its separator, or "" for a bare name.
std::string DirectoryOf(const std::string& path)
{
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string TemporaryStem(const std::string& fileName)
{
    return "." + fileName + temporaryMark;
}

// Six letters or digits, different on each call.
std::string RandomPart()
{
    static unsigned long long state = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string part;
    for (int i = 0; i < randomLength; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        part += alphabet[(state >> 33) % (sizeof alphabet - 1)];
    }
    return part;
}

bool WriteAll(HANDLE file, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        DWORD written = 0;
        DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        if (!WriteFile(file, text, chunk, &written, nullptr) || written == 0) return false;
        text += written;
        left -= written;
    }
    return true;
}

// Makes stdout and stderr write to the console the game was started from.
void AttachParentConsole()
{
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // Started with its output redirected (a pipe, a file): that is where it goes.
    if (error != nullptr && error != INVALID_HANDLE_VALUE) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

// The log, raylib's and the game's lines alike, in dazo.log beside the saves.
void LogToFile()
{
    std::wstring path = Wide(SaveFilePath(logName));
    if (FILE* truncate = _wfopen(path.c_str(), L"w")) std::fclose(truncate);
    // Both streams append, unbuffered, so their lines stay in order.
    if (_wfreopen(path.c_str(), L"a", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (_wfreopen(path.c_str(), L"a", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

void StartPlatform(bool console)
{
    toConsole = console;
    if (console) {
        AttachParentConsole();
    } else {
        LogToFile();
    }
    // F12's screenshots (raylib's TakeScreenshot) land in the working directory raylib
    // finds at start: the saves folder, since the game's own may be read-only (Program Files).
    // raylib reads that directory through the ANSI code page, which may lack letters
    // of the user's name: its short (8.3) form is plain ASCII where the volume has one.
    if (!SaveFolder().empty()) {
        wchar_t shortPath[MAX_PATH] = {};
        DWORD n = GetShortPathNameW(SaveFolder().c_str(), shortPath, MAX_PATH);
        bool useShort = n > 0 && n < MAX_PATH;
        SetCurrentDirectoryW(useShort ? shortPath : SaveFolder().c_str());
    }
}

void QuietSoundSystem()
{
}

bool KeepFreedMemory()
{
    return true;
}

std::string SaveFilePath(const char* name)
{
    if (SaveFolder().empty()) return name;
    return Utf8(SaveFolder()) + "\\" + name;
}

std::FILE* OpenSaveFileForReading(const char* path)
{
    return _wfopen(Wide(path).c_str(), L"r");
}

std::FILE* OpenSaveFileForReadingBytes(const char* path)
{
    return _wfopen(Wide(path).c_str(), L"rb");
}

const char* DisplayName()
{
    return "the desktop";
}

void ReportStartupFailure(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
    if (toConsole) return;
    // The box speaks to the player, without the program's name in front.
    std::string text = sentence.rfind("dazo: ", 0) == 0 ? sentence.substr(6) : sentence;
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    MessageBoxW(nullptr, Wide(text + ".").c_str(), boxTitle, MB_OK | MB_ICONERROR);
}

bool WaitForDrawing()
{
    return false;
}

void WaitForNextFrame(double period)
{
    // raylib has set the system timer to 1 ms; the sleep, cut to whole milliseconds,
    // ends within about a millisecond of the slot without a busy wait for the rest.
    static double slot = 0.0;
    LARGE_INTEGER frequency = {};
    LARGE_INTEGER counter = {};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    double now = static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
    slot = NextFrameSlot(slot, now, period);
    double milliseconds = (slot - now) * 1000.0;
    if (milliseconds >= 1.0) Sleep(static_cast<DWORD>(milliseconds));
}

void RunFrameLoop(bool (*frame)(void* context), void* context)
{
    while (frame(context)) {
    }
}

bool ProgramCanExit()
{
    return true;
}

void SavesChanged()
{
}

bool SetPageFullscreen(bool)
{
    return false;
}

bool FullscreenLeftByPlayer()
{
    return false;
}

void RequestFullscreenOnGesture()
{
}

int TakeTouchEvents(TouchEvent*, int)
{
    return 0;
}

float PointerPixelRatio()
{
    return 1.0f;
}

void ShowTextInput(bool)
{
}

bool CanPresentBoxes()
{
    return false;
}

void PresentBox(int, int, int, int, int)
{
}

// ---------------------------------------------------------------------------
// The atomic save (settings.h), with Windows' own calls.

std::string ResolveSaveTarget(const char* path)
{
    // ReplaceFileW keeps the old file's attributes and security; there are no
    // links to follow among the game's own saves.
    return path;
}

SaveResult WriteFileAtomically(const char* path, const char* text)
{
    std::string dir = DirectoryOf(path);
    std::wstring target = Wide(path);
    DWORD attributes = GetFileAttributesW(target.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return SaveResult::NOT_A_FILE;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return SaveResult::READ_ONLY;

    std::string stem = dir + TemporaryStem(std::string(path).substr(dir.size()));
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < temporaryNameTries && file == INVALID_HANDLE_VALUE; attempt++) {
        temporary = Wide(stem + RandomPart());
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return SaveResult::FAILED;
    bool ok = WriteAll(file, text);
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    if (ok) {
        // ReplaceFileW keeps the old file's attributes; a file that is not there
        // yet, or a volume where ReplaceFileW is refused, gets the plain move.
        bool replaced = exists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        ok = replaced || MoveFileExW(temporary.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return SaveResult::FAILED;
    }
    return SaveResult::SAVED;
}

int RemoveStaleTemporaries(const char* path, double minAgeSeconds)
{
    std::string dir = DirectoryOf(path);
    std::string stem = TemporaryStem(std::string(path).substr(dir.size()));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(dir + stem + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FILETIME nowFileTime;
    GetSystemTimeAsFileTime(&nowFileTime);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    constexpr double ticksPerSecond = 1e7;  // FILETIME counts 100 ns
    int removed = 0;
    do {
        std::string name = Utf8(found.cFileName);
        if (name.size() != stem.size() + randomLength || name.compare(0, stem.size(), stem) != 0) continue;
        bool madeByUs = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        for (size_t i = stem.size(); i < name.size(); i++) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            if (!(std::isalnum(c) && c < 128)) madeByUs = false;
        }
        if (!madeByUs) continue;
        double age = static_cast<double>(ticks(nowFileTime) - ticks(found.ftLastWriteTime)) / ticksPerSecond;
        if (ticks(nowFileTime) < ticks(found.ftLastWriteTime) || age < minAgeSeconds) continue;
        if (DeleteFileW(Wide(dir + name).c_str())) removed++;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}
