#pragma once
// The two wire formats the trusted clock reads, checked as a careful client checks them: the date they give
// becomes the tank's first day for good, so an answer that might be wrong is no answer.
//   NTP (RFC 5905): a 48-byte client request; the answer's Transmit Timestamp, as a UTC date-time.
//   Daytime (RFC 867) in the NIST format: "MJD YY-MM-DD HH:MM:SS TT L H msADV UTC(NIST) OTM".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace time_protocols {

constexpr size_t NTP_PACKET_SIZE = 48;

// The day this program was built (UTC midnight). No true answer can be older.
DateTime EarliestTrustedTime();

// A random non-zero value for the request's Transmit Timestamp; a genuine answer echoes it as its Origin
// Timestamp, which a datagram from anyone who did not see the request cannot do.
uint64_t NewNtpNonce();

// Leap indicator 0, version 1, mode 3 (client), `nonce` in the Transmit Timestamp; everything else zero.
std::vector<uint8_t> BuildNtpRequest(uint64_t nonce);

// Whether a datagram of at least 48 bytes carries `nonce` as its Origin Timestamp.
bool EchoesNonce(const std::vector<uint8_t>& datagram, uint64_t nonce);

// The Transmit Timestamp of a server answer as UTC: 1900-01-01 plus seconds + fraction / (2^32 - 1).
// No time for: fewer than 48 bytes, a mode other than 4 (server), version outside 1..4, leap indicator 3
// (server unsynchronised), stratum outside 1..15 (0 is a kiss-o'-death, 16 unsynchronised), an Origin
// Timestamp other than `nonce`, or a time before `earliestUtc`.
std::optional<DateTime> ParseNtpTransmitTime(const std::vector<uint8_t>& datagram, uint64_t nonce,
                                             DateTime earliestUtc = EarliestTrustedTime());

// The UTC time of a healthy NIST daytime line (leading blank lines skipped). None for an unhealthy, short
// or unparsable line, one whose Modified Julian Day does not match its date, or a time before `earliestUtc`.
std::optional<DateTime> ParseDaytime(const std::string& text, DateTime earliestUtc = EarliestTrustedTime());

}  // namespace time_protocols
