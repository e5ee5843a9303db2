#include "clock/time_protocols.h"

#include <charconv>
#include <stdexcept>

namespace time_protocols {

std::vector<uint8_t> BuildNtpRequest() {
  std::vector<uint8_t> packet(NTP_PACKET_SIZE, 0);
  packet[0] = 0x0B;
  return packet;
}

namespace {
uint32_t BigEndian32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | uint32_t{d[at + 3]};
}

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

bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}
}  // namespace

std::optional<DateTime> ParseNtpTransmitTime(const std::vector<uint8_t>& d) {
  if (d.size() < NTP_PACKET_SIZE) return std::nullopt;
  const int mode = d[0] & 0x07;
  const int stratum = d[1];
  if (mode != 4 || stratum == 0) return std::nullopt;
  const uint32_t seconds = BigEndian32(d, 40);
  const uint32_t fraction = BigEndian32(d, 44);
  if (seconds == 0 && fraction == 0) return std::nullopt;
  const double total = static_cast<double>(seconds) + static_cast<double>(fraction) / 4294967295.0;
  return DateTime(1900, 1, 1).AddSeconds(total);
}

std::optional<DateTime> ParseDaytime(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::vector<std::string> fields = Split(text, ' ');
  if (fields.size() < 6 || fields[5] != "0") return std::nullopt;
  const std::vector<std::string> date = Split(fields[1], '-');
  const std::vector<std::string> time = Split(fields[2], ':');
  if (date.size() != 3 || time.size() != 3) return std::nullopt;
  int v[6];
  for (int i = 0; i < 3; ++i) {
    if (!ParseInt(date[i], v[i]) || !ParseInt(time[i], v[i + 3])) return std::nullopt;
  }
  const int year = v[0] + 2000, month = v[1], day = v[2], hour = v[3], minute = v[4], second = v[5];
  if (v[0] < 0 || v[0] > 99 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  return DateTime(year, month, day, hour, minute, second);
}

}  // namespace time_protocols
