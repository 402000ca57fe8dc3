// The gamepad and the pause in the real game: a real Game in a real window, the pad
// driven through raylib's automation events (connect, axis motion, button down and
// up) and the keys through xdotool, as a player's keyboard would press them.
//
// raylib's GLFW backend counts a pad as available only while GLFW sees a joystick:
// every input poll clears the availability an injected connect event set, and it
// rolls a pad's button states over only for a pad that is present. So the pad here
// is plugged in anew before every update, and its held buttons are what the game
// reads: it tells a press from a hold itself, as it does for a real pad.

#include "game_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr float shipAhead = 3.0f;
constexpr float collisionDrop = 0.5f;
constexpr float shipRadius = 0.35f;
constexpr float reach = 4.6f;  // the pilots keep the collision centre this close to the axis

// raylib's automation event types (its enumeration is private to rcore).
constexpr unsigned int mousePositionEvent = 7;
constexpr unsigned int padConnectEvent = 9;
constexpr unsigned int padButtonUpEvent = 11;
constexpr unsigned int padButtonDownEvent = 12;
constexpr unsigned int padAxisEvent = 13;

// Pad 0 as automation events make it.
class VirtualPad {
public:
    bool plugged = true;

    void Button(int button, bool down)
    {
        AutomationEvent event = {};
        event.type = down ? padButtonDownEvent : padButtonUpEvent;
        event.params[0] = 0;
        event.params[1] = button;
        PlayAutomationEvent(event);
    }
    // Raw axes as the pad reports them: x to the right, y downward.
    void Stick(float x, float y)
    {
        Axis(GAMEPAD_AXIS_LEFT_X, x);
        Axis(GAMEPAD_AXIS_LEFT_Y, y);
    }
    void BeforeUpdate() const
    {
        if (!plugged) return;
        AutomationEvent event = {};
        event.type = padConnectEvent;
        event.params[0] = 0;
        PlayAutomationEvent(event);
    }

private:
    static void Axis(int axis, float value)
    {
        AutomationEvent event = {};
        event.type = padAxisEvent;
        event.params[0] = 0;
        event.params[1] = axis;
        event.params[2] = static_cast<int>(fmaxf(fminf(value * 32768.0f, 32767.0f), -32768.0f));
        PlayAutomationEvent(event);
    }
};

// The raw stick position whose dead-zoned value is the unit-or-shorter vector u,
// given in the ship's frame (y upward).
Vector2 StickFor(Vector2 u)
{
    float length = hypotf(u.x, u.y);
    if (length < 1e-4f) return Vector2{0.0f, 0.0f};
    float raw = stickDeadZone + (1.0f - stickDeadZone) * fminf(length, 1.0f);
    return Vector2{u.x / length * raw, -u.y / length * raw};
}

// When the ship's plane reaches a gate, counted from now, and the clock then.
struct Judgement {
    int frames;
    float time;
};

Judgement PredictJudgement(float cameraZ, float speed, float clock, float gateZ)
{
    Judgement j = {0, clock};
    do {
        cameraZ -= speed;
        j.time += frameTime;
        j.frames++;
    } while (gateZ < cameraZ - shipAhead);
    return j;
}

const Vector2 around[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1},
                          {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};

// Whether the ship's collision centre anywhere within m of p clears (or hits) the gate.
bool AllAround(const Gate& gate, Vector2 p, float m, float t, bool hit)
{
    for (Vector2 d : around) {
        if (gate.CheckCollision(p.x + m * d.x, p.y + m * d.y, shipRadius, t) != hit) return false;
    }
    return true;
}

// The nearest point, for the ship's collision centre, that clears the gate with a
// margin (or, for a crash, surely hits it).
bool ChooseAim(const Gate& gate, float t, Vector2 from, bool crash, Vector2& aim)
{
    float nearest = 1e9f;
    for (float y = -reach; y <= reach; y += 0.2f) {
        for (float x = -reach; x <= reach; x += 0.2f) {
            if (hypotf(x, y) > reach || !AllAround(gate, Vector2{x, y}, 0.3f, t, crash)) continue;
            float d = hypotf(x - from.x, y - from.y);
            if (d < nearest) {
                nearest = d;
                aim = Vector2{x, y};
            }
        }
    }
    return nearest < 1e9f;
}


std::string ScreenshotPath(const std::string& name)
{
    std::string dir = std::string(DAZO_BINARY_DIR) + "/screenshots";
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir + "/" + name;
}



double MeanBrightness(const Image& image, int x0, int y0, int w, int h)
{
    double sum = 0.0;
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            Color c = GetImageColor(image, x, y);
            sum += (c.r + c.g + c.b) / 3.0;
        }
    }
    return sum / (static_cast<double>(w) * h);
}

int DifferingPixels(const Image& a, const Image& b)
{
    int count = 0;
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            Color p = GetImageColor(a, x, y);
            Color q = GetImageColor(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) count++;
        }
    }
    return count;
}

class PadAndPause : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/dazo_pad_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);  // settings.cfg and campaign_save.cfg stay the test's own
        // A sound device that plays into nothing, through a HOME of the test's own,
        // so that the music really streams and its place can be read.
        std::string home = dir + "/home";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        FILE* conf = std::fopen((home + "/.asoundrc").c_str(), "w");
        ASSERT_NE(conf, nullptr);
        std::fprintf(conf, "pcm.!default { type plug; slave.pcm \"null\" }\n");
        std::fclose(conf);
        setenv("HOME", home.c_str(), 1);
        SetTraceLogLevel(LOG_WARNING);
    }
    static void TearDownTestSuite()
    {
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    void Start()
    {
        probe.Init();
        SetTargetFPS(0);  // the game's clock is its own fixed one
        probe.FixClock(frameTime);
        for (int i = 0; i < 3; i++) Frame(true);
        ASSERT_EQ(probe.State(), GameState::MENU);
    }

    void Frame(bool draw)
    {
        pad.BeforeUpdate();
        // In a run the pointer rests at the window's centre, where the game puts it;
        // on the screens it stays in a corner, off every hit box; unless the test
        // has moved it.
        bool run = probe.State() == GameState::PLAYING;
        AutomationEvent mouse = {};
        mouse.type = mousePositionEvent;
        mouse.params[0] = pointerMoved ? pointer.x : run ? GetScreenWidth() / 2 : 5;
        mouse.params[1] = pointerMoved ? pointer.y : run ? GetScreenHeight() / 2 : 5;
        PlayAutomationEvent(mouse);
        probe.Update();
        if (draw) {
            probe.Draw();
        } else {
            PollInputEvents();
        }
    }

    void PadTap(int button)
    {
        pad.Button(button, true);
        Frame(true);
        pad.Button(button, false);
        Frame(true);
    }

    // A real key press or release at the game's window, waited for until raylib has
    // read it; the next update sees it.
    void Key(int key, const char* name, bool down)
    {
        if (windowId.empty()) windowId = FindOwnWindow();
        ASSERT_FALSE(windowId.empty()) << "the game's window was not found";
        char cmd[160];
        snprintf(cmd, sizeof cmd, "xdotool %s --window %s %s", down ? "keydown" : "keyup", windowId.c_str(), name);
        ASSERT_EQ(std::system(cmd), 0) << cmd;
        for (int i = 0; i < 1000 && IsKeyDown(key) != down; i++) {
            WaitTime(0.01);
            PollInputEvents();
        }
        ASSERT_EQ(IsKeyDown(key), down) << "the game never saw " << name << (down ? " go down" : " go up");
    }

    void KeyTap(int key, const char* name)
    {
        Key(key, name, true);
        Frame(true);
        Key(key, name, false);
        Frame(true);
    }

    // The X window of this process's game, as xdotool knows it.
    static std::string FindOwnWindow()
    {
        char cmd[160];
        snprintf(cmd, sizeof cmd, "xdotool search --pid %d --name '^Dazo - Riruvu Derude$'", static_cast<int>(getpid()));
        FILE* out = popen(cmd, "r");
        if (out == nullptr) return "";
        char line[64] = {};
        bool found = fgets(line, sizeof line, out) != nullptr;
        pclose(out);
        if (!found) return "";
        line[strcspn(line, "\n")] = '\0';
        return line;
    }

    Image Screenshot(const std::string& name)
    {
        Image image = LoadImageFromScreen();
        if (!name.empty()) ExportImage(image, ScreenshotPath(name).c_str());
        return image;
    }

    // Steers with the stick, for gates to pass or, with crash, into the next one.
    // Flies until the score reaches `sectors`, or until the run ends.
    void FlyByStick(int sectors, bool crash, int frameLimit);

    static std::string dir;
    Game game;
    GameProbe probe{game};
    VirtualPad pad;
    std::string windowId;
    bool pointerMoved = false;
    struct {
        int x, y;
    } pointer = {0, 0};
};
std::string PadAndPause::dir;

void PadAndPause::FlyByStick(int sectors, bool crash, int frameLimit)
{
    const Gate* planned = nullptr;
    Vector2 aim = {0.0f, 0.0f};
    for (int frame = 0; frame < frameLimit && probe.State() == GameState::PLAYING && probe.Sectors() < sectors;
         frame++) {
        const Gate* next = nullptr;
        for (const auto& owned : probe.Gates().gates) {
            const Gate* gate = owned.get();
            if (!gate->passed) {
                next = gate;
                break;
            }
        }
        const Player& ship = probe.Ship();
        Vector2 centre = {ship.position.x, ship.position.y - collisionDrop};
        if (next != nullptr && next != planned) {
            planned = next;
            Judgement j = PredictJudgement(probe.Camera().position.z, RunSpeed(probe.Sectors()), probe.RunClock(),
                                           next->z);
            ASSERT_TRUE(ChooseAim(*next, j.time, centre, crash, aim)) << "no way through a gate";
        }
        // Full stick while far, easing in near the aim.
        Vector2 want = {(aim.x - centre.x) * 6.0f / ship.maxSpeed, (aim.y - centre.y) * 6.0f / ship.maxSpeed};
        float length = hypotf(want.x, want.y);
        if (length > 1.0f) want = Vector2{want.x / length, want.y / length};
        Vector2 raw = StickFor(want);
        pad.Stick(raw.x, raw.y);
        Frame(frame % 30 == 0);
    }
    pad.Stick(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------

TEST_F(PadAndPause, MenusAndSetupByPad)
{
    Start();
    ASSERT_EQ(probe.MenuIndex(), 0);

    // The d-pad moves the highlight and wraps, one step per press.
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    EXPECT_EQ(probe.MenuIndex(), 1);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    EXPECT_EQ(probe.MenuIndex(), 2);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    EXPECT_EQ(probe.MenuIndex(), 3);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    EXPECT_EQ(probe.MenuIndex(), 4);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    EXPECT_EQ(probe.MenuIndex(), 0);

    // The stick pushed up and held half a second: one step at once, one repeat
    // after the repeat delay.
    pad.Stick(0.0f, -1.0f);
    for (int i = 0; i < 30; i++) Frame(i % 10 == 0);
    pad.Stick(0.0f, 0.0f);
    Frame(true);
    EXPECT_EQ(probe.MenuIndex(), 3);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_UP);
    EXPECT_EQ(probe.MenuIndex(), 2);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_UP);
    EXPECT_EQ(probe.MenuIndex(), 1);
    // Pushed less than halfway past the dead zone it is no press.
    pad.Stick(0.0f, 0.55f);
    for (int i = 0; i < 10; i++) Frame(false);
    pad.Stick(0.0f, 0.0f);
    Frame(true);
    EXPECT_EQ(probe.MenuIndex(), 1);

    // A chooses SETTINGS.
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    ASSERT_EQ(probe.State(), GameState::SETTINGS);
    EXPECT_EQ(probe.SetupIndex(), 0);

    // Down twice to the sensitivity: right raises it, the stick held left lowers it
    // twice in half a second.
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    ASSERT_EQ(probe.SetupIndex(), 2);
    float start = probe.GameSettings().mouseSensitivity;
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_RIGHT);
    EXPECT_FLOAT_EQ(probe.GameSettings().mouseSensitivity, start + 0.25f);
    pad.Stick(-1.0f, 0.0f);
    for (int i = 0; i < 30; i++) Frame(i % 10 == 0);
    pad.Stick(0.0f, 0.0f);
    Frame(true);
    EXPECT_FLOAT_EQ(probe.GameSettings().mouseSensitivity, start - 0.25f);
    EXPECT_EQ(probe.State(), GameState::SETTINGS);

    // Up to the mouse axis row: A toggles it, and left toggles it as the keys do.
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_UP);
    ASSERT_EQ(probe.SetupIndex(), 1);
    bool invert = probe.GameSettings().invertMouseY;
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    EXPECT_EQ(probe.GameSettings().invertMouseY, !invert);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_LEFT);
    EXPECT_EQ(probe.GameSettings().invertMouseY, invert);
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    EXPECT_EQ(probe.GameSettings().invertMouseY, !invert);
    EXPECT_FALSE(probe.GameSettings().fullscreen);

    // B saves and goes back, as Escape does.
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_RIGHT);
    ASSERT_EQ(probe.State(), GameState::MENU);
    char expected[256];
    snprintf(expected, sizeof expected, "fullscreen=0\ninvertMouseY=%d\nmouseSensitivity=%.2f\n"
             "musicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT\n", invert ? 0 : 1,
             start - 0.25f);
    EXPECT_EQ(ReadFile("settings.cfg"), expected);
    EXPECT_EQ(probe.MenuIndex(), 1);

    // Start chooses too, and on the setup screen it saves and goes back.
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    ASSERT_EQ(probe.State(), GameState::SETTINGS);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_RIGHT);
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    ASSERT_EQ(probe.State(), GameState::MENU);
    snprintf(expected, sizeof expected, "fullscreen=0\ninvertMouseY=%d\nmouseSensitivity=%.2f\n"
             "musicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT\n", invert ? 0 : 1,
             start);
    EXPECT_EQ(ReadFile("settings.cfg"), expected);

    // B does nothing on the boot menu; Start on ENCRYPT starts a run.
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_RIGHT);
    EXPECT_EQ(probe.State(), GameState::MENU);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_UP);
    ASSERT_EQ(probe.MenuIndex(), 0);
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    EXPECT_EQ(probe.State(), GameState::PLAYING);
    EXPECT_TRUE(IsCursorHidden());
}

// What the flight step was given: recovered from one frame's change of velocity,
// which approaches input times maxSpeed by the factor 1 - e^(-22 dt).
Vector2 ImpliedInput(const Player& ship, Vector2 before, Vector2 after)
{
    float k = 1.0f - expf(-ship.responsiveness * frameTime);
    return Vector2{(after.x - before.x * (1.0f - k)) / (k * ship.maxSpeed),
                   (after.y - before.y * (1.0f - k)) / (k * ship.maxSpeed)};
}

struct StickCase {
    const char* what;
    Vector2 stick;  // raw, y downward
    int dpad;       // a held d-pad button, or 0
    int key;        // a held key, or 0
    const char* keyName;
    Vector2 input;  // what the flight step must see, y upward
};

TEST_F(PadAndPause, DeadZoneAndLengthLimitAsTheShipFeelsThem)
{
    Start();
    KeyTap(KEY_ENTER, "Return");
    ASSERT_EQ(probe.State(), GameState::PLAYING);

    const float r = 0.70710678f;
    const StickCase cases[] = {
        {"at rest", {0.0f, 0.0f}, 0, 0, nullptr, {0.0f, 0.0f}},
        {"inside the dead zone", {0.2f, 0.1f}, 0, 0, nullptr, {0.0f, 0.0f}},
        {"on the dead zone's edge", {0.0f, -0.25f}, 0, 0, nullptr, {0.0f, 0.0f}},
        {"just past it, rescaled from the edge", {-0.4f, 0.0f}, 0, 0, nullptr, {-0.2f, 0.0f}},
        {"halfway, down", {0.0f, 0.625f}, 0, 0, nullptr, {0.0f, -0.5f}},
        {"a diagonal keeps its direction", {0.3f, -0.4f}, 0, 0, nullptr, {0.2f, 0.26666667f}},
        {"full right", {1.0f, 0.0f}, 0, 0, nullptr, {1.0f, 0.0f}},
        {"a square gate's corner stays at length 1", {1.0f, 1.0f}, 0, 0, nullptr, {r, -r}},
        {"the d-pad alone", {0.0f, 0.0f}, GAMEPAD_BUTTON_LEFT_FACE_UP, 0, nullptr, {0.0f, 1.0f}},
        {"stick and d-pad add, then are limited", {0.625f, 0.0f}, GAMEPAD_BUTTON_LEFT_FACE_RIGHT, 0, nullptr,
         {1.0f, 0.0f}},
        {"stick right and d-pad up", {1.0f, 0.0f}, GAMEPAD_BUTTON_LEFT_FACE_UP, 0, nullptr, {r, r}},
        {"a key against the stick cancels", {-1.0f, 0.0f}, 0, KEY_RIGHT, "Right", {0.0f, 0.0f}},
        {"a key and a small stick", {0.0f, 0.625f}, 0, KEY_D, "d", {0.89442719f, -0.44721360f}},
        {"a key with the stick in its dead zone", {0.1f, 0.2f}, 0, KEY_LEFT, "Left", {-1.0f, 0.0f}},
        {"key, d-pad and stick all up", {0.0f, -1.0f}, GAMEPAD_BUTTON_LEFT_FACE_UP, KEY_W, "w", {0.0f, 1.0f}},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.what);
        pad.Stick(c.stick.x, c.stick.y);
        if (c.dpad != 0) pad.Button(c.dpad, true);
        if (c.key != 0) Key(c.key, c.keyName, true);
        Frame(false);
        Vector2 before = probe.Ship().velocity;
        Frame(false);
        Vector2 input = ImpliedInput(probe.Ship(), before, probe.Ship().velocity);
        EXPECT_NEAR(input.x, c.input.x, 2e-3f);
        EXPECT_NEAR(input.y, c.input.y, 2e-3f);
        if (c.dpad != 0) pad.Button(c.dpad, false);
        if (c.key != 0) Key(c.key, c.keyName, false);
        ASSERT_EQ(probe.State(), GameState::PLAYING);
    }
}

TEST_F(PadAndPause, StickFliesThroughGatesThenPausesAndResumes)
{
    Start();
    probe.SeedRuns(1415);
    SetRandomSeed(1415);
    // A pad plugged in from the start: A on ENCRYPT.
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    ASSERT_EQ(probe.State(), GameState::PLAYING);

    FlyByStick(4, false, 3000);
    ASSERT_EQ(probe.State(), GameState::PLAYING) << "detected at " << probe.Sectors() << " sectors";
    ASSERT_EQ(probe.Sectors(), 4);

    // The run as it is drawn just before the pause.
    Frame(true);
    Image live = Screenshot("");
    const Player& ship = probe.Ship();
    float z = probe.Camera().position.z;
    Vector2 position = ship.position;
    Vector2 velocity = ship.velocity;
    size_t exhaust = probe.Exhaust().particles.size();
    int sectors = probe.Sectors();

    // P pauses: that frame already moves nothing.
    Key(KEY_P, "p", true);
    Frame(true);
    Key(KEY_P, "p", false);
    ASSERT_TRUE(probe.Paused());
    EXPECT_EQ(probe.State(), GameState::PLAYING);
    EXPECT_EQ(probe.Camera().position.z, z);
    EXPECT_FALSE(IsCursorHidden()) << "the cursor stays captured while paused";
    EXPECT_TRUE(probe.Audio().IsGameMusicPaused());
    float clock = probe.RunClock();
    int steps = probe.RunSteps();
    ASSERT_TRUE(IsAudioDeviceReady());
    Frame(false);
    float held = probe.Audio().GameMusicPosition();

    for (int i = 0; i < 40; i++) Frame(i % 8 == 0);
    EXPECT_TRUE(probe.Paused());
    EXPECT_EQ(probe.Camera().position.z, z);
    EXPECT_EQ(ship.position.x, position.x);
    EXPECT_EQ(ship.position.y, position.y);
    EXPECT_EQ(ship.velocity.x, velocity.x);
    EXPECT_EQ(ship.velocity.y, velocity.y);
    EXPECT_EQ(probe.Exhaust().particles.size(), exhaust) << "exhaust emitted or aged while paused";
    EXPECT_EQ(probe.Sectors(), sectors);
    EXPECT_EQ(probe.RunClock(), clock) << "the gates' clock ran on while paused";
    EXPECT_NEAR(probe.Audio().GameMusicPosition(), held, 1e-3f) << "the music went on while paused";

    // The paused picture holds still, darkened, with the title in the HUD's cyan.
    Frame(true);
    Image paused = Screenshot("pause_800x450.png");
    for (int i = 0; i < 10; i++) Frame(false);
    Frame(true);
    Image later = Screenshot("");
    EXPECT_EQ(DifferingPixels(paused, later), 0) << "the paused scene moved";
    PauseLayout p = ComputePauseLayout(1.0f, 450);
    int titleWidth = MeasureText("PAUSED", p.titleSize);
    EXPECT_GT(CountPixels(paused, 400 - titleWidth / 2, p.titleY, titleWidth, p.titleSize, IsHudCyan), 400)
        << "no PAUSED title";
    EXPECT_GT(CountPixels(paused, 10, 10, 260, 20, IsHudCyan), 200) << "the HUD's score is not on top";
    double liveLight = MeanBrightness(live, 0, 300, 800, 120);
    double pausedLight = MeanBrightness(paused, 0, 300, 800, 120);
    std::printf("scene brightness below the overlay: %.1f live, %.1f paused\n", liveLight, pausedLight);
    EXPECT_LT(pausedLight, 0.6 * liveLight) << "the frozen scene is not darkened";
    UnloadImage(live);
    UnloadImage(paused);
    UnloadImage(later);

    // The freed pointer wanders off while paused.
    pointerMoved = true;
    pointer = {100, 100};
    for (int i = 0; i < 3; i++) Frame(false);

    // P resumes, and the resumed frame flies on from where the run stood, with
    // one frame's time. The capture puts the pointer back in the middle; the next
    // poll then reports it where it was, the jump raylib shows after a capture,
    // which must not steer.
    Key(KEY_P, "p", true);
    Frame(true);
    Key(KEY_P, "p", false);
    ASSERT_FALSE(probe.Paused());
    EXPECT_TRUE(IsCursorHidden());
    EXPECT_FALSE(probe.Audio().IsGameMusicPaused());
    EXPECT_FLOAT_EQ(probe.Camera().position.z, z - RunSpeed(sectors));
    EXPECT_EQ(probe.RunSteps(), steps + 1) << "the resumed frame runs one step";
    EXPECT_EQ(probe.RunClock(), RunClockAt(steps + 1)) << "the resumed frame saw the paused time";
    float k = 1.0f - expf(-ship.responsiveness * frameTime);
    Vector2 expectedVelocity = {velocity.x * (1.0f - k), velocity.y * (1.0f - k)};
    EXPECT_NEAR(ship.position.x, position.x + expectedVelocity.x * frameTime, 1e-4f);
    EXPECT_NEAR(ship.position.y, position.y + expectedVelocity.y * frameTime, 1e-4f);
    Vector2 resumed = ship.position;
    Vector2 resumedVelocity = ship.velocity;
    Frame(true);  // the pointer is reported back at (100, 100)
    EXPECT_NEAR(ship.position.x, resumed.x + resumedVelocity.x * (1.0f - k) * frameTime, 1e-4f)
        << "the mouse jumped after the capture";
    EXPECT_NEAR(ship.position.y, resumed.y + resumedVelocity.y * (1.0f - k) * frameTime, 1e-4f);
    EXPECT_GT(probe.Exhaust().particles.size(), 0u);
    // The same track goes on. (The device here plays into nothing, at no sound
    // card's pace, so how far it gets is not told.)
    EXPECT_TRUE(probe.Audio().IsGameMusicPlaying());
    for (int i = 0; i < 500 && fabsf(probe.Audio().GameMusicPosition() - held) < 1e-3f; i++) {
        WaitTime(0.01);
        Frame(false);
    }
    EXPECT_GT(fabsf(probe.Audio().GameMusicPosition() - held), 1e-3f) << "the music did not go on";

    // Start pauses and resumes too.
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    ASSERT_TRUE(probe.Paused());
    z = probe.Camera().position.z;
    for (int i = 0; i < 5; i++) Frame(false);
    EXPECT_EQ(probe.Camera().position.z, z);
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    ASSERT_FALSE(probe.Paused());
    EXPECT_LT(probe.Camera().position.z, z);

    // Unplugging the pad pauses the run rather than ending it; plugging it back in
    // leaves it paused until Start.
    pad.plugged = false;
    Frame(true);
    ASSERT_TRUE(probe.Paused());
    EXPECT_EQ(probe.State(), GameState::PLAYING);
    for (int i = 0; i < 5; i++) Frame(false);
    pad.plugged = true;
    for (int i = 0; i < 5; i++) Frame(false);
    EXPECT_TRUE(probe.Paused());
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    EXPECT_FALSE(probe.Paused());

    // Escape while paused goes to the menu, as in a run.
    KeyTap(KEY_P, "p");
    ASSERT_TRUE(probe.Paused());
    KeyTap(KEY_ESCAPE, "Escape");
    EXPECT_EQ(probe.State(), GameState::MENU);
    EXPECT_FALSE(probe.Paused());
    EXPECT_FALSE(IsCursorHidden());
    EXPECT_TRUE(probe.Audio().IsMenuMusicPlaying());
    EXPECT_FALSE(probe.Audio().IsGameMusicPlaying());
    EXPECT_FALSE(probe.Audio().IsGameMusicPaused());
    EXPECT_EQ(probe.Sectors(), sectors) << "leaving keeps the score until the next run";
}

TEST_F(PadAndPause, DetectionScreenByPad)
{
    Start();
    probe.SeedRuns(2718);
    SetRandomSeed(2718);
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    ASSERT_EQ(probe.State(), GameState::PLAYING);

    // B in a run goes to the menu, as Escape does.
    for (int i = 0; i < 10; i++) Frame(false);
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_RIGHT);
    ASSERT_EQ(probe.State(), GameState::MENU);
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    ASSERT_EQ(probe.State(), GameState::PLAYING);

    // Into the first gate; A retries.
    FlyByStick(1, true, 2000);
    ASSERT_EQ(probe.State(), GameState::GAME_OVER);
    Frame(true);
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    ASSERT_EQ(probe.State(), GameState::PLAYING);
    EXPECT_EQ(probe.Sectors(), 0);

    // Into the next first gate; Start retries.
    FlyByStick(1, true, 2000);
    ASSERT_EQ(probe.State(), GameState::GAME_OVER);
    PadTap(GAMEPAD_BUTTON_MIDDLE_RIGHT);
    ASSERT_EQ(probe.State(), GameState::PLAYING);

    // And once more; B goes to the menu with the highlight on ENCRYPT.
    FlyByStick(1, true, 2000);
    ASSERT_EQ(probe.State(), GameState::GAME_OVER);
    PadTap(GAMEPAD_BUTTON_RIGHT_FACE_RIGHT);
    EXPECT_EQ(probe.State(), GameState::MENU);
    EXPECT_EQ(probe.MenuIndex(), 0);
    EXPECT_TRUE(probe.Audio().IsMenuMusicPlaying());
}

// The daily board's screen as the README gives it: A opens it from the menu's last
// row, and B or Start go back to the menu, whether or not the board is on.
TEST_F(PadAndPause, BoardScreenByPad)
{
    Start();
    ASSERT_EQ(probe.MenuIndex(), 0);
    PadTap(GAMEPAD_BUTTON_LEFT_FACE_UP);  // wraps to DAILY BOARD
    ASSERT_EQ(probe.MenuIndex(), 4);
    for (int back : {GAMEPAD_BUTTON_RIGHT_FACE_RIGHT, GAMEPAD_BUTTON_MIDDLE_RIGHT}) {
        PadTap(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
        ASSERT_EQ(probe.State(), GameState::BOARD);
        // Left and right mean nothing there, and leave it where it is.
        PadTap(GAMEPAD_BUTTON_LEFT_FACE_LEFT);
        PadTap(GAMEPAD_BUTTON_LEFT_FACE_RIGHT);
        EXPECT_EQ(probe.State(), GameState::BOARD);
        PadTap(back);
        EXPECT_EQ(probe.State(), GameState::MENU) << "button " << back;
        EXPECT_EQ(probe.MenuIndex(), 4);
    }
}

TEST_F(PadAndPause, OverlayScalesWithTheWindowHeight)
{
    Start();
    SetWindowSize(1280, 720);
    for (int i = 0; i < 500 && GetScreenHeight() != 720; i++) {
        WaitTime(0.01);
        Frame(true);
    }
    ASSERT_EQ(GetScreenWidth(), 1280);
    ASSERT_EQ(GetScreenHeight(), 720);
    KeyTap(KEY_ENTER, "Return");
    ASSERT_EQ(probe.State(), GameState::PLAYING);
    for (int i = 0; i < 20; i++) Frame(false);
    KeyTap(KEY_P, "p");
    ASSERT_TRUE(probe.Paused());
    Frame(true);
    Image image = Screenshot("pause_1280x720.png");
    ASSERT_EQ(image.width, 1280);
    float scale = 720.0f / 450.0f;
    PauseLayout p = ComputePauseLayout(scale, 720);
    EXPECT_EQ(p.titleSize, 64);
    int titleWidth = MeasureText("PAUSED", p.titleSize);
    EXPECT_GT(CountPixels(image, 640 - titleWidth / 2, p.titleY, titleWidth, p.titleSize, IsHudCyan), 1000);
    // Nothing of the title outside its scaled box, above or below.
    EXPECT_EQ(CountPixels(image, 640 - titleWidth / 2, p.titleY - 30, titleWidth, 30, IsHudCyan), 0);
    EXPECT_EQ(CountPixels(image, 640 - titleWidth / 2, p.titleY + p.titleSize, titleWidth, p.hintY - p.titleY - p.titleSize,
                          IsHudCyan),
              0);
    HudLayout hud = ComputeHudLayout(scale, 720);
    EXPECT_GT(CountPixels(image, 10, hud.scoreY, 400, hud.scoreSize, IsHudCyan), 300);
    UnloadImage(image);
    KeyTap(KEY_ESCAPE, "Escape");
    EXPECT_EQ(probe.State(), GameState::MENU);
}

}  // namespace
