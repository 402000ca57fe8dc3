/*
 * Turns the command line into a BoardOptions, whose defaults stand wherever no argument changes
 * them. ParseBoardOptions walks the arguments once: flags are handled first, then options that
 * take a value, which share one check that the value is there. ParseListen and ParseInt do the
 * strict reading and write their results only on success. The first bad argument ends the walk
 * with a reason, and the options set before it stay set.
 */
#include "options.h"

namespace {

// Takes plain decimal digits only: no sign, space or suffix. `value` is untouched on failure, so a
// caller's default survives.
bool ParseInt(const std::string& text, int min, int max, int& value)
{
    // Six digits at most keep the sum at 999999 or below, so it cannot overflow an int. Leading
    // zeros count: "0000080" is refused.
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) return false;
    value = v;
    return true;
}

}  // namespace

bool ParseListen(const std::string& text, std::string& host, int& port)
{
    // The last colon parts host from port, as an IPv6 address has colons of its own: "[::1]:8080"
    // gives "[::1]" and "8080".
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::string h = text.substr(0, colon);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    // One matching pair was removed above; a bracket still here is unpaired or doubled, as in
    // "[::1" or "[[::1]]".
    if (h.find_first_of("[]") != std::string::npos) return false;
    // Port 0 is refused, which leaves 0 free to mean "no metrics listener" in BoardOptions. The
    // host is assigned only after this, so a bad port changes neither output.
    if (!ParseInt(text.substr(colon + 1), 1, 65535, port)) return false;
    // ":8080" means loopback, not every interface.
    host = h.empty() ? "127.0.0.1" : h;
    return true;
}

bool ParseBoardOptions(int argc, const char* const* argv, BoardOptions& options, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            // Only noted: the walk goes on, so a bad argument after --help is still an error.
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        // Review.
        if (arg == "--review-leaders") {
            options.reviewLeaders = true;
            continue;
        }
        if (arg == "--review-above") {
            // Zero is a real threshold here; the default of -1, outside this range, is what stands
            // for no threshold.
            if (i + 1 >= argc || !ParseInt(argv[i + 1], 0, 999999, options.reviewAboveSectors)) {
                error = "--review-above takes a number of sectors from 0 to 999999";
                return false;
            }
            i++;
            continue;
        }
        // Names are checked before values, so a mistyped last option is reported as unknown and
        // not as lacking a value. A new option with a value must be added here and given a branch
        // below.
        if (arg != "--listen" && arg != "--db" && arg != "--web" && arg != "--trust-proxy" && arg != "--threads" &&
            arg != "--metrics" && arg != "--request-timeout-ms" && arg != "--idle-timeout-ms") {
            error = "unknown argument: " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--listen") {
            if (!ParseListen(value, options.host, options.port)) {
                error = "--listen takes HOST:PORT, not " + value;
                return false;
            }
        } else if (arg == "--db") {
            if (value.empty()) {
                error = "--db needs a file or a postgresql:// URL";
                return false;
            }
            options.database = value;
        } else if (arg == "--web") {
            // An empty value is accepted and is the same as not giving --web.
            options.webDir = value;
        } else if (arg == "--trust-proxy") {
            // Repeats add up here; for the other options the last value given wins.
            options.trustProxy.push_back(value);
        } else if (arg == "--metrics") {
            if (!ParseListen(value, options.metricsHost, options.metricsPort)) {
                error = "--metrics takes HOST:PORT, not " + value;
                return false;
            }
        } else if (arg == "--request-timeout-ms" || arg == "--idle-timeout-ms") {
            // The reference picks the field, so both deadlines share one range check and one
            // message.
            int& ms = arg == "--request-timeout-ms" ? options.requestTimeoutMs : options.idleTimeoutMs;
            if (!ParseInt(value, 100, 600000, ms)) {
                error = arg + " takes a number from 100 to 600000";
                return false;
            }
        } else if (!ParseInt(value, 1, 1024, options.threads)) {
            // Only --threads can reach this last branch, because every other name let through
            // above has its own.
            error = "--threads takes a number from 1 to 1024";
            return false;
        }
    }
    return true;
}

// The help gives the edge's default deadlines in words: change both.
static_assert(requestReceiveMs == 10000 && keepAliveIdleMs == 15000, "BoardUsage names these deadlines");

const char* BoardUsage()
{
    return "Usage: dazo-board [OPTION]...\n"
           "The daily board of Dazo: it flies every submitted run again before ranking it.\n"
           "\n"
           "  --listen HOST:PORT   address to serve plain HTTP on (default 127.0.0.1:8080)\n"
           "  --db WHERE           an SQLite file (default board.sqlite) or a\n"
           "                       postgresql://USER@HOST/DB URL for many instances\n"
           "  --web DIR            also serve the browser build in DIR on the same origin\n"
           "  --trust-proxy ADDR   a reverse proxy at ADDR names the client in\n"
           "                       X-Forwarded-For (may be given more than once)\n"
           "  --threads N          requests served at once (default 32)\n"
           "  --review-leaders     hold a run that would rank first for review\n"
           "  --review-above N     hold a run of more than N sectors for review\n"
           "  --metrics HOST:PORT  also answer GET /metrics (Prometheus) there, for the\n"
           "                       operator only; off by default\n"
           "  --request-timeout-ms N, --idle-timeout-ms N\n"
           "                       for tests: shorten the time a request may take to\n"
           "                       arrive (10000) and a connection may idle (15000)\n"
           "  --help               print this help and exit\n"
           "  --version            print the name and version and exit\n"
           "\n"
           "The operator's tools: dazo-board admin --help\n";
}
