#pragma once
// A run's token: what the board handed out when the run started, signed with the
// board's secret so that any instance can check it without asking the others.
//
// The text: "1.<board>.<seed>.<date>.<issued>.<nonce>.<mac>"
//   1        the token's format
//   board    "daily" or "seed"
//   seed     the run's seed, decimal
//   date     yyyymmdd (UTC) of the daily board; the day of issue for a seed board
//   issued   milliseconds since the Unix epoch, by the issuing server's clock
//   nonce    32 hex digits of randomness; a run stored with it uses the token up
//   mac      HMAC-SHA-256 of everything before it (with its dot), 64 hex digits

#include <cstdint>
#include <string>

enum class BoardKind { DAILY, SEED };

struct RunToken {
    BoardKind kind = BoardKind::DAILY;
    uint32_t seed = 0;
    int date = 0;  // yyyymmdd
    int64_t issuedMs = 0;
    std::string nonce;  // 32 lower-case hex digits
};

// 32 random bytes as 64 hex digits, from the system's generator: a new secret.
std::string NewSecret();
// A fresh nonce for a token.
std::string NewNonce();

std::string SignToken(const RunToken& token, const std::string& secret);
// False for anything that is not a token this secret signed.
bool ReadToken(const std::string& text, const std::string& secret, RunToken& token);

// SHA-256 of a text, as 64 hex digits: how a player's key is kept.
std::string Sha256Hex(const std::string& text);
// HMAC-SHA-256 of a text, as 64 hex digits.
std::string HmacHex(const std::string& secret, const std::string& text);
