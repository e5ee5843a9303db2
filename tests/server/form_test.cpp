/*
 * Checks how the server reads form posts and the small rules it applies to names, codes and keys.
 * Bodies are first split into fields or parts, and ReadCloudRequest then turns the fields and an
 * optional file into either a request or a stated problem. Where the client has its own encoder in
 * cloud_wire, its output is fed to the server's parser, so a change on one side alone fails here.
 * The tests call plain functions: they share no state and need neither a server nor a given order.
 */
#include <gtest/gtest.h>

#include <set>

#include "cloud/cloud_wire.h"
#include "cloud_form.h"

using namespace backup;

TEST(CloudForm, UrlEncodedBodies) {
  // Escapes and plus signs are both undone: %EF%BF%BD becomes three raw bytes and + becomes a
  // space.
  EXPECT_EQ(ParseUrlEncoded("apiKey=k&getFile=PondrelData.svk&user=%EF%BF%BD+x"),
            (FormFields{{"apiKey", "k"}, {"getFile", "PondrelData.svk"}, {"user", "\xEF\xBF\xBD x"}}));
  // An empty body is a successful parse with no fields, not a failure.
  EXPECT_EQ(ParseUrlEncoded(""), FormFields{});
  // A name without = gets an empty value, and the empty piece between the two & signs is skipped,
  // so two fields come out of three pieces.
  EXPECT_EQ(ParseUrlEncoded("a&&b="), (FormFields{{"a", ""}, {"b", ""}}));
  // Each % needs two hex digits after it, in names as well as values. One bad escape fails the
  // whole body.
  for (const char* bad : {"a=%", "a=%4", "a=%zz", "%G0=1"}) EXPECT_FALSE(ParseUrlEncoded(bad)) << bad;
  std::string many;
  // Every piece is well formed, so seventeen fields can only be refused for their number.
  for (int i = 0; i < 17; ++i) many += "f" + std::to_string(i) + "=1&";
  EXPECT_FALSE(ParseUrlEncoded(many));
  // What the client writes, the server reads back.
  const cloud_wire::Fields fields = {{"apiKey", "0123456789ab"}, {"user", cloud_wire::UserField("ABCDEF", "GHJKLMN")}};
  // The expected value is built from the client's own list, so order and content must both survive
  // the trip.
  EXPECT_EQ(ParseUrlEncoded(cloud_wire::UrlEncodeForm(fields)), FormFields(fields.begin(), fields.end()));
}

TEST(CloudForm, RequestsAreReadOrRefusedWithAReason) {
  const std::optional<std::string> none, file = std::string("{}");
  // One form to judge: data is the uploaded file, where no value means that none was sent, and ok
  // says whether a request must come out.
  struct Case {
    FormFields fields;
    std::optional<std::string> data;
    bool ok;
  };
  // Each refused row departs from an acceptable form in one respect, so a row that passes points
  // to the rule that was lost. A get may carry a timestamp, but an unknown field is refused.
  const std::vector<Case> cases = {
      {{{"apiKey", "k"}, {"putFile", "PondrelData.svk"}, {"timestamp", "1700000000"}, {"user", "u"}}, file, true},
      {{{"apiKey", "k"}, {"getFile", "PondrelData.svk"}, {"user", "u"}}, none, true},
      {{{"apiKey", "k"}, {"deleteFile", "PondrelData.svk"}, {"user", "u"}}, none, true},
      {{{"apiKey", "k"}, {"getFile", "PondrelData.svk"}, {"user", "u"}, {"timestamp", "5"}}, none, true},
      {{{"getFile", "PondrelData.svk"}, {"user", "u"}}, none, false},                          // no key
      {{{"apiKey", "k"}, {"user", "u"}}, none, false},                                         // no operation
      {{{"apiKey", "k"}, {"getFile", "a"}, {"deleteFile", "a"}, {"user", "u"}}, none, false},  // two operations
      {{{"apiKey", "k"}, {"getFile", "PondrelData.svk"}}, none, false},                        // no user
      {{{"apiKey", "k"}, {"getFile", "PondrelData.svk"}, {"user", std::string(129, 'u')}}, none, false},
      {{{"apiKey", "k"}, {"putFile", "PondrelData.svk"}, {"user", "u"}}, file, false},  // no timestamp
      {{{"apiKey", "k"}, {"putFile", "PondrelData.svk"}, {"timestamp", "1"}, {"user", "u"}}, none, false},  // no file
      {{{"apiKey", "k"}, {"getFile", "PondrelData.svk"}, {"user", "u"}}, file, false},  // a file with a get
      {{{"apiKey", "k"}, {"putFile", "P"}, {"timestamp", "1; DROP TABLE backups"}, {"user", "u"}}, file, false},
      {{{"apiKey", "k"}, {"putFile", "P"}, {"timestamp", "-1"}, {"user", "u"}}, file, false},
      {{{"apiKey", "k"}, {"apiKey", "k"}, {"getFile", "P"}, {"user", "u"}}, none, false},  // repeated field
      {{{"apiKey", "k"}, {"getFile", "P"}, {"user", "u"}, {"extra", "1"}}, none, false},
  };
  for (const Case& c : cases) {
    const ParsedRequest r = ReadCloudRequest(c.fields, c.data);
    EXPECT_EQ(r.request.has_value(), c.ok) << testing::PrintToString(c.fields) << " " << r.problem;
    // A request and a problem exclude each other: the reason is filled in exactly when the form is
    // refused.
    EXPECT_EQ(r.problem.empty(), c.ok);
  }
}

TEST(CloudForm, FileNamesAreAPlainShortSet) {
  for (const char* ok : {"PondrelData.svk", "a", "x-y_z.1"}) EXPECT_TRUE(IsSafeFileName(ok)) << ok;
  // The list holds std::string and not char pointers, so that the name with a NUL in the middle
  // keeps its three bytes. The name of 65 letters uses only allowed characters and fails on length
  // alone.
  for (const std::string& bad :
       std::vector<std::string>{"", "../PondrelData.svk", "/etc/passwd", "a/b", "a\\b", ".hidden", "..", "a b",
                                std::string("a\0b", 3), "%2e%2e", "a;b", std::string(65, 'a'), "\xC3\xA9"})
    EXPECT_FALSE(IsSafeFileName(bad)) << testing::PrintToString(bad);
}

TEST(CloudForm, CodesAreRandomWithoutLookAlikesAndKeyedLikeTheClient) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string code = NewTransferCode();
    // The length is asserted before the split below: 13 characters give a first part of 6 and a
    // second of 7.
    ASSERT_EQ(code.size(), 13u);
    for (char c : code) ASSERT_NE(kCodeAlphabet.find(c), std::string_view::npos) << code;
    ASSERT_TRUE(cloud_wire::IsPlausibleTransferCode(code));
    seen.insert(code);
    // The server's user key rule is the client's.
    ASSERT_EQ(UserFieldOfCode(code), cloud_wire::UserField(code.substr(0, 6), code.substr(6)));
  }
  // The set drops duplicates, so 2000 entries mean that no code came up twice.
  EXPECT_EQ(seen.size(), 2000u);
  for (char c : std::string("01OIL")) EXPECT_EQ(kCodeAlphabet.find(c), std::string_view::npos);
}

TEST(CloudForm, KeysCompareByContentOnly) {
  EXPECT_TRUE(KeysEqual("0123456789ab", "0123456789ab"));
  // The near misses are one character short, one character long, and equal but for the case of the
  // last letter.
  for (const char* other : {"", "0123456789a", "0123456789abc", "0123456789aB", "' OR 1=1 --"})
    EXPECT_FALSE(KeysEqual(other, "0123456789ab")) << other;
}

TEST(CloudForm, MultipartBodiesAsTheClientWritesThem) {
  // The explicit length of 6 keeps the NUL and the c after it. A value with a line break and a NUL
  // must come back byte for byte.
  const cloud_wire::Fields fields = {{"apiKey", "k"}, {"user", std::string("a\r\nb\0c", 6)}};
  // The content begins with dashes and holds a blank line, so it looks like multipart framing
  // without being any.
  const std::string file = "--not-the-boundary\r\n\r\n";
  const std::string b = cloud_wire::MakeBoundary(fields, file);
  const auto parts =
      ParseMultipart("multipart/form-data; boundary=" + b,
                     cloud_wire::MultipartForm(fields, b, "data", "data.dat", "multipart/form-data", file));
  ASSERT_TRUE(parts);
  // Two fields and the file make three parts. The assertion guards the indexing that follows.
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[1].name, "user");
  EXPECT_EQ((*parts)[1].content, fields[1].second);
  // A missing file name is what tells a plain field from an uploaded file.
  EXPECT_FALSE((*parts)[1].fileName);
  EXPECT_EQ((*parts)[2].fileName, "data.dat");
  EXPECT_EQ((*parts)[2].content, file);
  // A quoted boundary may hold a space, a part's name may stand without quotes, and the closing
  // line needs no line break after it.
  EXPECT_TRUE(ParseMultipart("multipart/form-data; boundary=\"x y\"",
                             "--x y\r\nContent-Disposition: form-data; "
                             "name=a\r\n\r\n1\r\n--x y--"));
  // A complete part without the closing line, so each row below can add or leave out what it
  // tests.
  const std::string part = "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
  std::string many;
  for (int i = 0; i < 17; ++i) many += part;
  for (const auto& [type, body] : std::vector<std::pair<std::string, std::string>>{
           {"multipart/form-data", part + "--x--"},    // no boundary
           {"multipart/form-data; boundary=x", part},  // never closed
           {"multipart/form-data; boundary=x", "--x\r\nNo-Header-End"},
           {"multipart/form-data; boundary=x", "--x\r\n\r\n1\r\n--x--"},  // no name
           {"multipart/form-data; boundary=x", "--x\r\nContent-Disposition: attachment; name=a\r\n\r\n\r\n--x--"},
           {"multipart/form-data; boundary=x", std::string(1000, '-')},
           {"multipart/form-data; boundary=x", many + "--x--"},
           {"multipart/form-data; boundary=\"x", part + "--x--"},
           {"text/plain; boundary=x", part + "--x--"},
       })
    EXPECT_FALSE(ParseMultipart(type, body)) << type << " " << body.substr(0, 40);
}
