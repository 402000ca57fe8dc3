#pragma once
// What the board counts for its operator, shown by GET /metrics in Prometheus' text
// format on the --metrics listener. Every call is safe from any thread.
//
//   dazo_board_requests_total{route, status}      requests answered
//   dazo_board_request_seconds_sum{route}         and the time they took
//   dazo_board_submissions_total{outcome}         runs submitted, by what became of them
//   dazo_board_verification_seconds_sum/_count    runs flown again, and their time
//   dazo_board_database_errors_total              calls that found the database unavailable
//   gauges registered by name (the runs pending review among them), read when shown

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

class Metrics {
public:
    // `route` is the route's pattern ("/api/v1/replays/ID"), never the path asked
    // for, so that the count of series stays small.
    void CountRequest(const std::string& route, int status, double seconds);
    // "accepted", "pending", or the refusal's short name ("copy", "rate", "token", ...).
    void CountSubmission(const std::string& outcome);
    void CountVerification(double seconds);
    void CountDatabaseError();
    // A value read each time the metrics are shown; a read that throws is left out.
    void AddGauge(const std::string& name, const std::string& help, std::function<double()> read);

    // Flights so far, for the tests that check a refusal came before the flight.
    uint64_t Verifications() const;
    // The whole exposition, as GET /metrics answers it.
    std::string Render() const;

private:
    struct Gauge {
        std::string help;
        std::function<double()> read;
    };
    mutable std::mutex lock;
    std::map<std::pair<std::string, int>, uint64_t> requests;
    std::map<std::string, double> requestSeconds;
    std::map<std::string, uint64_t> submissions;
    uint64_t verifications = 0;
    double verificationSeconds = 0.0;
    uint64_t databaseErrors = 0;
    std::map<std::string, Gauge> gauges;
};
