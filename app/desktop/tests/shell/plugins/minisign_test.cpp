/*
 * Checks minisign verification against signatures made on the spot with fresh key pairs. The
 * fixture signs with one key and parses its public half through the same text format the updater
 * reads, so parsing and verifying are tested together. Packages are verified both in one call and
 * through an incremental hash. The refusals change one thing at a time, so that each check has to
 * catch its own case.
 */
#include "shell/plugins/minisign.h"

#include <gtest/gtest.h>

#include "minisign_signer.h"

namespace bukira::shell {
namespace {

using testing::make_signing_key;
using testing::public_key_setting;
using testing::sign_package;
using testing::SignOptions;

// signer_ must stay declared before key_, which is derived from it during construction.
class Minisign : public ::testing::Test {
 protected:
  testing::SigningKey signer_ = make_signing_key();
  std::string package_ = testing::fake_executable("the new version");
  MinisignPublicKey key_ = *parse_minisign_public_key(public_key_setting(signer_));
};

TEST_F(Minisign, AcceptsThePrehashedAlgorithmOnlyAndReturnsTheTrustedComment) {
  const SignOptions prehashed;
  auto verified = verify_minisign(package_, sign_package(signer_, package_, prehashed), key_);
  ASSERT_TRUE(verified) << verified.error().message;
  EXPECT_EQ(*verified, prehashed.trusted_comment);

  // A genuine signature by the legacy algorithm, over the package itself.
  auto legacy = verify_minisign(package_, sign_package(signer_, package_, SignOptions{"Ed"}), key_);
  // This signature is valid for the package, so it can only be refused because of its algorithm.
  ASSERT_FALSE(legacy);
  EXPECT_EQ(legacy.error().message, "tanda tangan memakai algoritma lama (Ed) yang tidak diterima");
}

// A package hashed as it arrives, in pieces of any size, verifies as the whole.
TEST_F(Minisign, APackageHashedInPiecesVerifiesAsAWhole) {
  // The package has 100007 bytes: 4 of ELF magic, 100000 letters and "end". No piece size but 1
  // and the whole divides it, so pieces of 7 end with one of 5 bytes and pieces of 16384 with one
  // of 1703.
  const std::string package = testing::fake_executable(std::string(100000, 'z') + "end");
  auto signature = parse_minisign_signature(sign_package(signer_, package));
  ASSERT_TRUE(signature) << signature.error().message;
  for (size_t piece : {size_t{1}, size_t{7}, size_t{16384}, package.size()}) {
    MinisignHash hash;
    for (size_t at = 0; at < package.size(); at += piece) hash.update(std::string_view(package).substr(at, piece));
    auto verified = verify_minisign_hash(hash.finish(), *signature, key_);
    EXPECT_TRUE(verified) << piece << ": " << verified.error().message;
  }
  // Leaving out the last byte shows that the hash covers the package to its end.
  MinisignHash short_by_one;
  short_by_one.update(std::string_view(package).substr(0, package.size() - 1));
  EXPECT_FALSE(verify_minisign_hash(short_by_one.finish(), *signature, key_));
}

TEST_F(Minisign, RefusesWhatTheKeyDidNotSign) {
  auto other = make_signing_key();
  SignOptions forged_comment;
  forged_comment.shown_comment = "timestamp:1700000000\tfile:something-else";
  // Signs with the other key but names the id of signer_, so the comparison of ids passes and the
  // signature itself has to fail.
  SignOptions claims_our_id;
  claims_our_id.claimed_key = &signer_;
  struct Case {
    std::string name;
    std::string data;
    std::string signature;
  };
  std::string tampered = package_;
  // Flips the lowest bit of the last byte, turning the final "n" into "o"; the length stays the
  // same.
  tampered.back() ^= 1;
  const std::vector<Case> cases{
      {"tampered package", tampered, sign_package(signer_, package_)},
      {"tampered package, legacy", tampered, sign_package(signer_, package_, SignOptions{"Ed"})},
      {"another key with its own id", package_, sign_package(other, package_)},
      {"another key naming our key id", package_, sign_package(other, package_, claims_our_id)},
      {"trusted comment changed after signing", package_, sign_package(signer_, package_, forged_comment)},
      {"not Base64", package_, "%%%"},
      {"empty", package_, ""},
      {"Base64 of something else", package_, base64_encode("hello")},
  };
  for (const auto& c : cases) {
    auto verified = verify_minisign(c.data, c.signature, key_);
    EXPECT_FALSE(verified) << c.name;
  }
}

TEST_F(Minisign, KeyIdMismatchIsNamedAsSuch) {
  auto other = make_signing_key();
  auto verified = verify_minisign(package_, sign_package(other, package_), key_);
  ASSERT_FALSE(verified);
  EXPECT_NE(verified.error().message.find("ID kunci"), std::string::npos) << verified.error().message;
}

TEST_F(Minisign, EmptyOrMalformedPublicKeysAreRefused) {
  // A well-formed key is 42 bytes: "Ed", 8 bytes of key id and 32 of public key. No curve check is
  // made while parsing, as these filler bytes are accepted below.
  const std::string raw_line = base64_encode("Ed" + std::string(8, 'k') + std::string(32, 'p'));
  // Among these, one key stops after its id at 10 bytes, one has the right 42 bytes but starts
  // with "ED", and one has a good key line under a first line that is not a comment.
  for (const std::string& setting :
       {std::string(), std::string("   "), std::string("not base64!"), base64_encode("just one line"),
        base64_encode("untrusted comment: x\n" + base64_encode("Ed" + std::string(8, 'k')) + "\n"),
        base64_encode("untrusted comment: x\n" + base64_encode("ED" + std::string(40, 'k')) + "\n"),
        base64_encode("no comment line\n" + raw_line + "\n")})
    EXPECT_FALSE(parse_minisign_public_key(setting)) << setting;
  // The same key line under a proper comment is accepted, even with CRLF line ends.
  EXPECT_TRUE(parse_minisign_public_key(base64_encode("untrusted comment: x\r\n" + raw_line + "\r\n")));
}

TEST(Base64, RoundTripsAndRejectsGarbage) {
  // The explicit length is needed because the data starts with a zero byte, where a C string would
  // end.
  const std::string data("\x00\x01\xfe\xffhello", 9);
  EXPECT_EQ(*base64_decode(base64_encode(data)), data);
  EXPECT_EQ(*base64_decode("  aGVsbG8=\n"), "hello");
  // Whitespace is tolerated around the text but not inside it. The next two lines refuse missing
  // padding and data after the padding.
  EXPECT_FALSE(base64_decode("aGVs bG8="));
  EXPECT_FALSE(base64_decode("aGVsbG8"));
  EXPECT_FALSE(base64_decode("aGVsbG8=x"));
}

}  // namespace
}  // namespace bukira::shell
