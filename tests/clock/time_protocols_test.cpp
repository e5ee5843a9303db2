/*
 * Pins down the two wire formats the clock reads: the NTP datagram, as request and as answer, and
 * the one-line daytime text. Each format has tests of input that must yield an exact time and of
 * input that must yield none. The last parameter of both parsers is the oldest time accepted; left
 * out, it is the program's own floor, so the fixed 2023 samples pass an earlier date by hand.
 */
#include "clock/time_protocols.h"

#include <gtest/gtest.h>

#include "support/time_peers.h"

using namespace time_protocols;

namespace {
// NTP counts from 1900, so this is the Unix time 1672531200 plus 2208988800.
constexpr uint32_t NTP_2023 = 3881520000u;  // 2023-01-01 00:00:00 UTC
}

TEST(NtpPacket, RequestIsVersionOneClientModeCarryingTheNonce) {
  const uint64_t nonce = 0x0102030405060708ull;
  const auto request = BuildNtpRequest(nonce);
  ASSERT_EQ(request.size(), 48u);
  // 0x0B is 00 001 011 in bits: leap indicator 0, version 1, mode 3 (client).
  EXPECT_EQ(request[0], 0x0B);
  for (size_t i = 1; i < 40; ++i) EXPECT_EQ(request[i], 0) << "byte " << i;
  // The nonce goes out highest byte first: byte 40 holds 1 and byte 47 holds 8.
  for (size_t i = 40; i < 48; ++i) EXPECT_EQ(request[i], i - 39) << "byte " << i;
  EXPECT_NE(NewNtpNonce(), NewNtpNonce());
}

TEST(NtpPacket, TransmitTimestampWithHalfSecondFraction) {
  const uint64_t n = 77;
  const DateTime before2023(2022, 12, 31);
  const auto t = ParseNtpTransmitTime(NtpAnswer(NTP_2023, 1u << 31, 4, 2, n), n, before2023);
  ASSERT_TRUE(t);
  // 2^31 over 2^32 - 1 is a hair above one half; the result still has to equal 500 ms exactly.
  EXPECT_EQ(*t, DateTime(2023, 1, 1, 0, 0, 0, 500));
  // The divisor is 2^32 - 1: an all-ones fraction is one whole second.
  EXPECT_EQ(*ParseNtpTransmitTime(NtpAnswer(NTP_2023, 0xFFFFFFFFu, 4, 2, n), n, before2023),
            DateTime(2023, 1, 1, 0, 0, 1));
  // Longer datagrams (extension fields) still carry the timestamp at offset 40.
  auto longer = NtpAnswer(NTP_2023, 0, 4, 2, n);
  // Puts 20 bytes behind the plain 48; a parser that counted back from the end would read them as
  // the time.
  longer.resize(68, 0xAA);
  EXPECT_EQ(*ParseNtpTransmitTime(longer, n, before2023), DateTime(2023, 1, 1));
  // Every version a server may answer in, and the leap warnings of a synchronised one.
  for (int version = 1; version <= 4; ++version)
    for (int leap = 0; leap <= 2; ++leap)
      EXPECT_TRUE(ParseNtpTransmitTime(NtpAnswer(NTP_2023, 0, 4, 15, n, leap, version), n, before2023))
          << version << " " << leap;
}

TEST(NtpPacket, AnswersThatCarryNoTime) {
  const uint64_t n = 0x5eed5eed5eed5eedull;
  // The seconds must clear the default floor, or the cases would be refused for their age and not
  // for what they name.
  const uint32_t recent = NtpSeconds(RecentUtc());
  auto shortOne = NtpAnswer(recent, 0, 4, 2, n);
  shortOne.resize(47);
  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
  } cases[] = {
      {"empty", {}},
      {"47 bytes", shortOne},
      {"our own request echoed", BuildNtpRequest(n)},
      {"client mode", NtpAnswer(recent, 0, 3, 2, n)},
      {"broadcast mode", NtpAnswer(recent, 0, 5, 2, n)},
      {"kiss-o'-death (stratum 0)", NtpAnswer(recent, 0, 4, 0, n)},
      {"stratum 16 (unsynchronised)", NtpAnswer(recent, 0, 4, 16, n)},
      {"stratum 255", NtpAnswer(recent, 0, 4, 255, n)},
      {"leap indicator 3 (unsynchronised)", NtpAnswer(recent, 0, 4, 2, n, 3)},
      {"version 0", NtpAnswer(recent, 0, 4, 2, n, 0, 0)},
      {"version 5", NtpAnswer(recent, 0, 4, 2, n, 0, 5)},
      {"no origin timestamp", NtpAnswer(recent, 0, 4, 2, 0)},
      {"another request's origin", NtpAnswer(recent, 0, 4, 2, n + 1)},
      {"zero transmit timestamp", NtpAnswer(0, 0, 4, 2, n)},
      {"one second after 1900", NtpAnswer(1, 0, 4, 2, n)},
      {"the day before this build", NtpAnswer(NtpSeconds(EarliestTrustedTime()) - 86400, 0, 4, 2, n)},
      {"2023, older than this build", NtpAnswer(NTP_2023, 0, 4, 2, n)},
  };
  for (auto& c : cases) EXPECT_FALSE(ParseNtpTransmitTime(c.datagram, n)) << c.what;
  // The control: the same datagram with nothing altered is accepted, so the refusals above come
  // from the altered fields.
  EXPECT_EQ(ParseNtpTransmitTime(NtpAnswer(recent, 0, 4, 2, n), n), RecentUtc());
}

TEST(DaytimeLine, HealthyNistLine) {
  const DateTime before2023(2022, 12, 31);
  // 59946 is the Modified Julian Day of 2023-01-02. The leading newline and the double space
  // behind the health digit do no harm.
  auto t = ParseDaytime("\n59946 23-01-02 03:04:05 00 0 0  42.5 UTC(NIST) * \n", before2023);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, DateTime(2023, 1, 2, 3, 4, 5));
  // A leap day with the leap-second flag at 1 still counts: the sixth field, 0 here, is the
  // health.
  EXPECT_EQ(*ParseDaytime("60369 24-02-29 23:59:59 50 1 0 0.0 UTC(NIST) *", before2023),
            DateTime(2024, 2, 29, 23, 59, 59));
  // 11045 seconds past midnight give 03:04:05, three different numbers, so swapped fields would
  // show.
  const DateTime recent = RecentUtc().AddSeconds(3 * 3600 + 4 * 60 + 5);
  EXPECT_EQ(ParseDaytime(NistLine(recent)), recent);
}

TEST(DaytimeLine, LinesThatCarryNoTime) {
  const DateTime before2023(2022, 12, 31);
  const char* cases[] = {
      "",
      "\r\n\r\n",
      "59946 23-01-02 03:04:05 00 0 2 42.5 UTC(NIST) *",   // unhealthy
      "59946 23-01-02 03:04:05 00 0",                      // five fields
      "59946 23-01-02 03:04 00 0 0 42.5 UTC(NIST) *",      // no seconds
      "59946 23/01/02 03:04:05 00 0 0 42.5 UTC(NIST) *",   // wrong separator
      "59946 23-13-02 03:04:05 00 0 0 42.5 UTC(NIST) *",   // month 13
      "59946 23-02-29 03:04:05 00 0 0 42.5 UTC(NIST) *",   // no such day
      "59946 23-01-02 24:00:00 00 0 0 42.5 UTC(NIST) *",   // hour 24
      "59946 23-01-02 03:04:5x 00 0 0 42.5 UTC(NIST) *",   // not a number
      "59946 23-01-02 03:04:-5 00 0 0 42.5 UTC(NIST) *",   // negative
      "59946 23-01-02 03:04:+5 00 0 0 42.5 UTC(NIST) *",   // signed
      "59946 99999999999-01-02 03:04:05 00 0 0 x",         // overflow
      "59946  23-01-02 03:04:05 00 0 0 42.5 UTC(NIST) *",  // double space shifts the fields
      "60311 23-01-02 03:04:05 00 0 0 42.5 UTC(NIST) *",   // the day number of another date
      "x 33-05-18 03:33:20 x x 0",                         // junk around a healthy flag
      "59946 23-01-02 03:04:05 x 0 0 42.5 UTC(NIST) *",    // no daylight-saving code
      "59946 23-01-02 03:04:05 00 L 0 42.5 UTC(NIST) *",   // no leap-second flag
      "HTTP/1.1 400 Bad Request\r\n\r\n",
  };
  // The early floor is passed so that age cannot be what rejects a line.
  for (const char* line : cases) EXPECT_FALSE(ParseDaytime(line, before2023)) << '"' << line << '"';
  // A consistent line is still no answer when it is older than this build.
  EXPECT_FALSE(ParseDaytime("59946 23-01-02 03:04:05 00 0 0 42.5 UTC(NIST) *"));
  EXPECT_FALSE(ParseDaytime(NistLine(EarliestTrustedTime().AddSeconds(-1))));
}
