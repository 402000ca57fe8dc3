/*
 * Keeps the server's running totals in memory and writes them out as Prometheus text. The counting
 * calls add to maps and plain totals under one mutex, and nothing is ever reset, so the figures
 * cover the time since the object was made. Render writes the totals under that same mutex, then
 * copies the gauges and reads them after releasing it. A gauge therefore holds no stored value:
 * its function runs anew at each Render.
 */
#include "metrics.h"

#include <cinttypes>
#include <cstdio>

namespace {

// A label's value with Prometheus' three escapes.
std::string Escaped(const std::string& value)
{
    std::string out;
    for (char c : value) {
        // The backslash goes in first and the character itself follows below: a"b becomes a\"b. A
        // newline skips that last step, since a raw one would end the sample's line.
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string Number(double value)
{
    char text[64];
    // Seventeen significant digits are enough to read the same double back: 3 prints as 3, 0.1 as
    // 0.10000000000000001.
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void Header(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void Metrics::CountRequest(const std::string& route, int status, double seconds)
{
    std::lock_guard<std::mutex> hold(lock);
    // The first count of a pair creates its entry at zero, so a series appears only once it has
    // happened.
    requests[{route, status}]++;
    // Summed over all statuses: a route's mean time is this divided by its requests of every
    // status together.
    requestSeconds[route] += seconds;
}

void Metrics::CountSubmission(const std::string& outcome)
{
    std::lock_guard<std::mutex> hold(lock);
    submissions[outcome]++;
}

void Metrics::CountVerification(double seconds)
{
    std::lock_guard<std::mutex> hold(lock);
    verifications++;
    verificationSeconds += seconds;
}

void Metrics::CountDatabaseError()
{
    std::lock_guard<std::mutex> hold(lock);
    databaseErrors++;
}

void Metrics::AddGauge(const std::string& name, const std::string& help, std::function<double()> read)
{
    std::lock_guard<std::mutex> hold(lock);
    // Registering a name again replaces the earlier gauge.
    gauges[name] = Gauge{help, std::move(read)};
}

uint64_t Metrics::Verifications() const
{
    std::lock_guard<std::mutex> hold(lock);
    return verifications;
}

std::string Metrics::Render() const
{
    std::map<std::string, Gauge> gaugesNow;
    std::string out;
    {
        std::lock_guard<std::mutex> hold(lock);
        Header(out, "dazo_board_requests_total", "counter", "Requests answered, by route and status.");
        for (const auto& [key, count] : requests)
            out += "dazo_board_requests_total{route=\"" + Escaped(key.first) + "\",status=\"" +
                   std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
        Header(out, "dazo_board_request_seconds_sum", "counter", "Time spent answering, by route.");
        for (const auto& [route, seconds] : requestSeconds)
            out += "dazo_board_request_seconds_sum{route=\"" + Escaped(route) + "\"} " + Number(seconds) + "\n";
        Header(out, "dazo_board_submissions_total", "counter", "Runs submitted, by outcome.");
        for (const auto& [outcome, count] : submissions)
            out += "dazo_board_submissions_total{outcome=\"" + Escaped(outcome) + "\"} " + std::to_string(count) +
                   "\n";
        Header(out, "dazo_board_verification_seconds", "summary", "Runs flown again to verify them.");
        out += "dazo_board_verification_seconds_sum " + Number(verificationSeconds) + "\n";
        out += "dazo_board_verification_seconds_count " + std::to_string(verifications) + "\n";
        Header(out, "dazo_board_database_errors_total", "counter", "Calls that found the database unavailable.");
        out += "dazo_board_database_errors_total " + std::to_string(databaseErrors) + "\n";
        // Copied because AddGauge may change the map once the lock is released. The mutex is not
        // recursive: a gauge that counted a database error while it was held would deadlock.
        gaugesNow = gauges;
    }
    // Gauges may ask the database: read outside the lock.
    for (const auto& [name, gauge] : gaugesNow) {
        double value = 0.0;
        try {
            // Read before its header is written, so a failed gauge leaves no header without a
            // sample.
            value = gauge.read();
        } catch (...) {
            continue;
        }
        Header(out, name.c_str(), "gauge", gauge.help.c_str());
        out += name + " " + Number(value) + "\n";
    }
    return out;
}
