#pragma once
// The two wire formats the trusted clock reads.
//   NTP (RFC 5905): a 48-byte client request; the answer's Transmit Timestamp, as a UTC date-time.
//   Daytime (RFC 867) in the NIST format: "MJD YY-MM-DD HH:MM:SS TT L H msADV UTC(NIST) OTM".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace time_protocols {

constexpr size_t NTP_PACKET_SIZE = 48;

// Leap indicator 0, version 1, mode 3 (client); everything else zero.
std::vector<uint8_t> BuildNtpRequest();

// The Transmit Timestamp of a server answer as UTC: 1900-01-01 plus seconds + fraction / (2^32 - 1).
// No time for a datagram shorter than 48 bytes, one that is not a server answer (mode 4), a kiss-o'-death
// (stratum 0) or one whose transmit timestamp is zero: a server that does not know the time must not set ours.
std::optional<DateTime> ParseNtpTransmitTime(const std::vector<uint8_t>& datagram);

// The UTC time of a healthy NIST daytime line; none for an unhealthy, short or unparsable one.
std::optional<DateTime> ParseDaytime(const std::string& text);

}  // namespace time_protocols
