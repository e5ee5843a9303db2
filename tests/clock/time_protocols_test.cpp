#include "clock/time_protocols.h"

#include <gtest/gtest.h>

#include "support/time_peers.h"

using namespace time_protocols;

namespace {
constexpr uint32_t NTP_2023 = 3881520000u;  // 2023-01-01 00:00:00 UTC
}

TEST(NtpPacket, RequestIsVersionOneClientMode) {
  const auto request = BuildNtpRequest();
  ASSERT_EQ(request.size(), 48u);
  EXPECT_EQ(request[0], 0x0B);
  for (size_t i = 1; i < request.size(); ++i) EXPECT_EQ(request[i], 0) << "byte " << i;
}

TEST(NtpPacket, TransmitTimestampWithHalfSecondFraction) {
  const auto t = ParseNtpTransmitTime(NtpAnswer(NTP_2023, 1u << 31));
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, DateTime(2023, 1, 1, 0, 0, 0, 500));
  // The divisor is 2^32 - 1: an all-ones fraction is one whole second.
  EXPECT_EQ(*ParseNtpTransmitTime(NtpAnswer(NTP_2023, 0xFFFFFFFFu)), DateTime(2023, 1, 1, 0, 0, 1));
  // Longer datagrams (extension fields) still carry the timestamp at offset 40.
  auto longer = NtpAnswer(NTP_2023, 0);
  longer.resize(68, 0xAA);
  EXPECT_EQ(*ParseNtpTransmitTime(longer), DateTime(2023, 1, 1));
}

TEST(NtpPacket, AnswersThatCarryNoTime) {
  auto shortOne = NtpAnswer(NTP_2023, 0);
  shortOne.resize(47);
  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
  } cases[] = {
      {"empty", {}},
      {"47 bytes", shortOne},
      {"our own request echoed", BuildNtpRequest()},
      {"client mode", NtpAnswer(NTP_2023, 0, 3)},
      {"broadcast mode", NtpAnswer(NTP_2023, 0, 5)},
      {"kiss-o'-death (stratum 0)", NtpAnswer(NTP_2023, 0, 4, 0)},
      {"zero transmit timestamp", NtpAnswer(0, 0)},
  };
  for (auto& c : cases) EXPECT_FALSE(ParseNtpTransmitTime(c.datagram)) << c.what;
}

TEST(DaytimeLine, HealthyNistLine) {
  auto t = ParseDaytime("\n60310 23-01-02 03:04:05 00 0 0  42.5 UTC(NIST) * \n");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, DateTime(2023, 1, 2, 3, 4, 5));
  EXPECT_EQ(*ParseDaytime("59945 24-02-29 23:59:59 00 0 0 0.0 UTC(NIST) *"), DateTime(2024, 2, 29, 23, 59, 59));
}

TEST(DaytimeLine, LinesThatCarryNoTime) {
  const char* cases[] = {
      "",
      "60310 23-01-02 03:04:05 00 0 2 42.5 UTC(NIST) *",   // unhealthy
      "60310 23-01-02 03:04:05 00 0",                      // five fields
      "60310 23-01-02 03:04 00 0 0 42.5 UTC(NIST) *",      // no seconds
      "60310 23/01/02 03:04:05 00 0 0 42.5 UTC(NIST) *",   // wrong separator
      "60310 23-13-02 03:04:05 00 0 0 42.5 UTC(NIST) *",   // month 13
      "60310 23-02-29 03:04:05 00 0 0 42.5 UTC(NIST) *",   // no such day
      "60310 23-01-02 24:00:00 00 0 0 42.5 UTC(NIST) *",   // hour 24
      "60310 23-01-02 03:04:5x 00 0 0 42.5 UTC(NIST) *",   // not a number
      "60310 23-01-02 03:04:-5 00 0 0 42.5 UTC(NIST) *",   // negative
      "60310 99999999999-01-02 03:04:05 00 0 0 x",         // overflow
      "60310  23-01-02 03:04:05 00 0 0 42.5 UTC(NIST) *",  // double space shifts the fields
      "HTTP/1.1 400 Bad Request\r\n\r\n",
  };
  for (const char* line : cases) EXPECT_FALSE(ParseDaytime(line)) << '"' << line << '"';
}
