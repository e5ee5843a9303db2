/*
 * Builds the NTP request and turns NTP and Daytime answers into UTC times, returning nothing as
 * soon as one check fails. For NTP, the same nonce has to go into BuildNtpRequest and later into
 * the parser, which compares it with the Origin field. Both parsers finish by rejecting times
 * before `earliestUtc`, by default the build day. Nothing here touches the network or keeps state.
 */
#include "clock/time_protocols.h"

#include <charconv>
#include <random>

namespace time_protocols {

DateTime EarliestTrustedTime() {
  // Days since 1970-01-01 at configure time, given by the build (SOURCE_DATE_EPOCH when set).
  return DateTime(1970, 1, 1).AddDays(PONDREL_BUILD_UNIX_DAY);
}

uint64_t NewNtpNonce() {
  std::random_device rd;
  // Zero is drawn again because an answer that leaves its Origin field blank would match it.
  uint64_t n = 0;
  while (n == 0) n = (uint64_t{rd()} << 32) ^ uint64_t { rd() };
  return n;
}

namespace {
// Reads four bytes without a bounds check, so callers must first make sure that the packet is long
// enough.
uint32_t BigEndian32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | uint32_t{d[at + 3]};
}

uint64_t BigEndian64(const std::vector<uint8_t>& d, size_t at) {
  return (uint64_t{BigEndian32(d, at)} << 32) | BigEndian32(d, at + 4);
}

// Empty parts are kept, so two separators in a row shift later fields, and an empty string yields
// one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// Decimal digits only: no sign, no blanks.
bool ParseInt(const std::string& s, int& out) {
  // Nine digits at most (999999999) always fit an int, which is why the conversion result needs no
  // check.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return true;
}

bool IsDigits(const std::string& s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

constexpr int LEAP_UNSYNCHRONISED = 3;
constexpr int MODE_SERVER = 4;
constexpr int MAX_STRATUM = 15;
constexpr size_t ORIGIN_OFFSET = 24;
constexpr size_t TRANSMIT_OFFSET = 40;
}  // namespace

std::vector<uint8_t> BuildNtpRequest(uint64_t nonce) {
  std::vector<uint8_t> packet(NTP_PACKET_SIZE, 0);
  packet[0] = 0x0B;
  // The highest byte goes first (shift 56 for i = 0), the order in which BigEndian64 reads it
  // back.
  for (int i = 0; i < 8; ++i) packet[TRANSMIT_OFFSET + i] = static_cast<uint8_t>(nonce >> (56 - 8 * i));
  return packet;
}

bool EchoesNonce(const std::vector<uint8_t>& d, uint64_t nonce) {
  return d.size() >= NTP_PACKET_SIZE && BigEndian64(d, ORIGIN_OFFSET) == nonce;
}

std::optional<DateTime> ParseNtpTransmitTime(const std::vector<uint8_t>& d, uint64_t nonce, DateTime earliestUtc) {
  // The length is tested before any byte is read.
  if (d.size() < NTP_PACKET_SIZE) return std::nullopt;
  // The first byte packs three fields: 0x24 is binary 00 100 100, meaning leap 0, version 4, mode
  // 4.
  const int leap = d[0] >> 6;
  const int version = (d[0] >> 3) & 0x07;
  const int mode = d[0] & 0x07;
  const int stratum = d[1];
  if (mode != MODE_SERVER || leap == LEAP_UNSYNCHRONISED || version < 1 || version > 4) return std::nullopt;
  if (stratum < 1 || stratum > MAX_STRATUM) return std::nullopt;
  if (!EchoesNonce(d, nonce)) return std::nullopt;
  const uint32_t seconds = BigEndian32(d, TRANSMIT_OFFSET);
  const uint32_t fraction = BigEndian32(d, TRANSMIT_OFFSET + 4);
  const double total = static_cast<double>(seconds) + static_cast<double>(fraction) / 4294967295.0;
  const DateTime utc = DateTime(1900, 1, 1).AddSeconds(total);
  if (utc < earliestUtc) return std::nullopt;
  return utc;
}

std::optional<DateTime> ParseDaytime(const std::string& text, DateTime earliestUtc) {
  const size_t begin = text.find_first_not_of("\r\n");
  if (begin == std::string::npos) return std::nullopt;
  // Only the first non-blank line counts. If no line end follows, the huge length is cut by substr
  // to the rest of the text.
  const std::vector<std::string> fields = Split(text.substr(begin, text.find_first_of("\r\n", begin) - begin), ' ');
  if (fields.size() < 6 || fields[5] != "0") return std::nullopt;
  // The daylight-saving code is two digits, the leap-second warning one.
  if (!IsDigits(fields[3], 2) || !IsDigits(fields[4], 1)) return std::nullopt;
  const std::vector<std::string> date = Split(fields[1], '-');
  const std::vector<std::string> time = Split(fields[2], ':');
  if (date.size() != 3 || time.size() != 3) return std::nullopt;
  int v[6];
  for (int i = 0; i < 3; ++i) {
    if (!ParseInt(date[i], v[i]) || !ParseInt(time[i], v[i + 3])) return std::nullopt;
  }
  const int year = v[0] + 2000, month = v[1], day = v[2], hour = v[3], minute = v[4], second = v[5];
  // ParseInt lets no negative number through, so hour, minute and second need only upper limits.
  // The month is checked before DaysInMonth uses it. A leap second written as 60 is refused.
  if (v[0] > 99 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  const DateTime utc(year, month, day, hour, minute, second);
  // The Modified Julian Day counts from 1858-11-17 and must name the same day as the date field.
  int mjd = 0;
  // For example, 00-01-01 must come with day number 51544.
  if (!ParseInt(fields[0], mjd) || mjd != (utc.Date() - DateTime(1858, 11, 17)).Days()) return std::nullopt;
  if (utc < earliestUtc) return std::nullopt;
  return utc;
}

}  // namespace time_protocols
