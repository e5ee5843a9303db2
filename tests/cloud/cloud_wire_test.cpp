/*
 * Checks the text rules of the backup protocol as plain functions, with no network involved: how
 * requests are encoded, how the user field is derived from a transfer code, and how an answer is
 * decoded, cleaned and turned into an error code. The replacement character U+FFFD runs through
 * several tests, because bytes that are not valid UTF-8 become it both in the hashed user field
 * and in server text.
 */
#include "cloud/cloud_wire.h"

#include <gtest/gtest.h>

#include "platform/net/http_client.h"

using namespace cloud_wire;

TEST(CloudWire, FormBodiesKeepFieldOrderAndEscapeEveryByte) {
  // A space becomes +, the star stays bare, and the three bytes of U+FFFD are escaped one by one.
  EXPECT_EQ(UrlEncodeForm({{"apiKey", "0a1b"}, {"getFile", "PondrelData.svk"}, {"user", " a+b&c=\xEF\xBF\xBD*"}}),
            "apiKey=0a1b&getFile=PondrelData.svk&user=+a%2Bb%26c%3D%EF%BF%BD*");
  EXPECT_EQ(UrlEncodeForm({{"user", ""}}), "user=");

  // The length is given because the string would otherwise end at the NUL: seven characters of
  // JSON, the NUL and the x make 9.
  const std::string body = MultipartForm({{"apiKey", "k"}, {"putFile", "PondrelData.svk"}}, "BND", "data", "data.dat",
                                         "multipart/form-data", std::string("{\"a\":1}\0x", 9));
  EXPECT_EQ(body,
            "--BND\r\nContent-Disposition: form-data; name=\"apiKey\"\r\n\r\nk\r\n"
            "--BND\r\nContent-Disposition: form-data; name=\"putFile\"\r\n\r\nPondrelData.svk\r\n"
            "--BND\r\nContent-Disposition: form-data; name=\"data\"; filename=\"data.dat\"\r\n"
            "Content-Type: multipart/form-data\r\n\r\n" +
                std::string("{\"a\":1}\0x", 9) + "\r\n--BND--\r\n");
  const std::string boundary = MakeBoundary({{"user", "x"}}, "file bytes");
  EXPECT_EQ(body.find(boundary), std::string::npos);
  EXPECT_GE(boundary.size(), 20u);
}

// Bytes that could still begin a valid character share one replacement: E2 82 gives one, but ED A0
// 80 gives three, as A0 may not follow ED.
TEST(CloudWire, Utf8LossyDecodingReplacesEachMaximalInvalidSubpart) {
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc", "abc"},
      {"\xC3\xA9", "\xC3\xA9"},                  // valid two bytes
      {"\x80", R},                               // lone continuation
      {"\xC0\xAF", R + R},                       // overlong lead is invalid on its own
      {"\xE2\x82", R},                           // truncated three-byte sequence: one replacement
      {"\xE2\x82\x41", R + "A"},                 // broken by an ASCII byte
      {"\xED\xA0\x80", R + R + R},               // surrogate: the lead allows 80..9F only
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four bytes
      {"\xF4\x90\x80\x80", R + R + R + R},       // above U+10FFFF
      {"\xFF\xFE", R + R},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeUtf8Lossy(in), out) << testing::PrintToString(in);
}

TEST(CloudWire, UserFieldIsTheLossyDecodedSha1OfTheWholeCode) {
  // An empty first part gives an empty field rather than a hash of the second.
  EXPECT_EQ(UserField("", "anything"), "");
  // SHA-1("abc") = a9 99 3e 36 47 06 81 6a ba 3e 25 71 78 50 c2 6c 9c d0 d8 9d
  const std::string R = "\xEF\xBF\xBD";
  // c2 is a lead byte cut off by 6c (the l) and d0 one cut off by d8, so each is replaced on its
  // own.
  EXPECT_EQ(UserField("ab", "c"),
            R + R + ">6G\x06" + R + "j" + R + ">%qxP" + R + "l" + R + R + "\xD8\x9D");  // d8 9d is U+061D
  EXPECT_EQ(UserField("ABCDEF", "GHJ"), UserField("ABCDEFG", "HJ"));
}

// A double holds .5 exactly at this size, so these are true ties: 1700000000.5 goes down to the
// even number and 1700000001.5 up.
TEST(CloudWire, TimestampRoundsHalfToEven) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1700000000.0, "1700000000"}, {1700000000.4, "1700000000"},  {1700000000.5, "1700000000"},
      {1700000001.5, "1700000002"}, {1700000001.51, "1700000002"}, {0.5, "0"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Timestamp(in), out) << in;
}

TEST(CloudWire, OnlyPlausibleTransferCodesAreTaken) {
  for (const char* good : {"ABCDEFG", "23456789ABCDE", "a-b_c.d!e~f"})
    EXPECT_TRUE(IsPlausibleTransferCode(good)) << good;
  // Six characters are too few and 65 too many. The accented case is two literals because the hex
  // escape would otherwise swallow the F.
  for (const std::string& bad :
       std::vector<std::string>{"", "ABCDEF", "ABC DEFG", "ABCDEFG\n", "<html>code", "ABCDEFG>", "ABC\tDEFG",
                                "ABCD\xC3\xA9"
                                "FG",
                                std::string(65, 'A')})
    EXPECT_FALSE(IsPlausibleTransferCode(bad)) << testing::PrintToString(bad);
  EXPECT_TRUE(IsPlausibleTransferCode(std::string(64, 'A')));
}

TEST(CloudWire, ServerTextLosesMarkupAndControlsAndIsCut) {
  EXPECT_EQ(CleanServerText("<html><body><h1>502 Bad Gateway</h1>\r\n<p>nginx</p></body></html>"),
            "502 Bad Gateway nginx");
  // Only the escape byte and the bell are dropped; the printable rest of the colour sequence
  // stays.
  EXPECT_EQ(CleanServerText("quota\x1b[31m exceeded\x07"), "quota [31m exceeded");
  EXPECT_EQ(CleanServerText("<color=#ff0000>red</color> <size=400>big"), "red big");
  EXPECT_EQ(CleanServerText("bad \xFF byte"), "bad \xEF\xBF\xBD byte");
  const std::string cut = CleanServerText(std::string(5000, 'x'));
  EXPECT_EQ(cut, std::string(200, 'x') + "...");
  // Multi-byte characters count as one and are never split.
  const std::string kana = CleanServerText([] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "\xE3\x81\x82";
    return s;
  }());
  // 200 characters of three bytes each, then the three dots: 603 bytes.
  EXPECT_EQ(kana.size(), 200u * 3 + 3);
}

// Codes 1 to 3 are the client's own: 1 for failed transport, 2 for text where an upload or delete
// should get an empty body, 3 for a download without content. An HTTP error status is passed on as
// the code, and 0 means success.
TEST(CloudWire, OutcomeOfEveryKindOfAnswer) {
  struct Case {
    Request request;
    HttpResponse response;
    int64_t code;
    std::string error;
  };
  auto transport = [](const char* e) {
    HttpResponse r;
    r.transportFailed = true;
    r.transportError = e;
    return r;
  };
  auto answer = [](long status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
  };
  const std::vector<Case> cases = {
      {Request::Upload, transport("Connection refused"), 1, "Error: Connection refused"},
      {Request::Download, answer(500, ""), 500, "Server returned 500 error with no message"},
      {Request::Delete, answer(403, "Forbidden"), 403, "Forbidden"},
      {Request::Upload, answer(404, "<h1>Not Found</h1>"), 404, "Not Found"},
      {Request::Upload, answer(200, "stored"), 2, "Server error: stored"},
      {Request::Delete, answer(200, "x"), 2, "Server error: x"},
      {Request::Upload, answer(200, ""), 0, ""},
      {Request::Delete, answer(204, ""), 0, ""},
      {Request::Download, answer(200, ""), 3, "File PondrelData.svk was not found on the server."},
      {Request::Download, answer(200, "{}"), 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome o = Decide(c.request, c.response, "PondrelData.svk");
    EXPECT_EQ(o.errorCode, c.code) << c.error;
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.failed(), c.code != 0);
  }
}
