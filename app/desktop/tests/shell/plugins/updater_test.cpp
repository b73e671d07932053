/*
 * Follows an update through its stages: filling in the feed address, reading the feed's answer,
 * checking the signature's comment, downloading and verifying the package, and renaming it over
 * the program. The feed tests mostly hand JSON text straight to the reader. UpdaterService asks a
 * local HTTP stub whose feed, package and signature a test can change between calls; it first
 * checks for an update, then passes the result, sometimes re-signed, to the download.
 * InstallPackage tries the file handling alone, without a network. Refusals are often followed by
 * a check that the folder is unchanged.
 */
#include "shell/plugins/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "minisign_signer.h"
#include "shell/http_stub.h"

namespace bukira::shell {
namespace {

using bukira::testing::HttpStub;
using bukira::testing::StubRequest;
using bukira::testing::StubResponse;
using command::Json;

// create_directory returns false when the name is already taken, so the loop draws another number
// until the folder is newly made. Tests count its entries and delete it afterwards, so it must not
// be shared.
std::filesystem::path make_temp_dir() {
  std::random_device rd;
  for (;;) {
    auto dir = std::filesystem::temp_directory_path() / ("bukira-updater-" + std::to_string(rd()));
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is closed and its content written out by the end of this
// statement.
void write_file(const std::filesystem::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Fixes version and platform, so the expected addresses and package names hold whatever machine
// the tests are built for.
UpdaterSettings settings_for(std::string endpoint, std::string pubkey = "") {
  UpdaterSettings settings = updater_settings(std::move(endpoint), std::move(pubkey));
  settings.current_version = "0.2.9";
  settings.target = "linux-x86_64";
  settings.arch = "x86_64";
  return settings;
}

TEST(UpdaterFeed, ReplacesPlaceholdersPlainAndPercentEncoded) {
  auto settings = settings_for("https://api.bukira.id/update/{{target}}/{{current_version}}");
  EXPECT_EQ(feed_url(settings), "https://api.bukira.id/update/linux-x86_64/0.2.9");
  // The same placeholders with their braces percent-encoded, %7B%7B for {{, next to plain ones in
  // the query; both forms have to be replaced.
  settings.endpoint = "https://x.example/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D?a={{arch}}&b={{bundle_type}}";
  EXPECT_EQ(feed_url(settings), "https://x.example/linux-x86_64/0.2.9?a=x86_64&b=bin");
}

TEST(UpdaterFeed, RunningBuildIsVersion029) {
  // Asks updater_settings directly, because settings_for overwrites the version with a literal of
  // its own.
  EXPECT_EQ(updater_settings("", "").current_version, "0.2.9");
}

TEST(UpdaterFeed, OnlyAStrictlyNewerVersionIsAnUpdate) {
  const auto settings = settings_for("https://x.example/");
  struct Case {
    std::string version;
    bool update;
  };
  // 0.2.10 is newer than 0.2.9 because 10 > 9 as numbers, and 1.0.0-beta.1 is newer although it is
  // a pre-release. 0.2.9-rc.1 comes before 0.2.9, and `+rebuild` does not count, so neither is an
  // update.
  for (const auto& c : std::vector<Case>{{"0.3.0", true},
                                         {"v0.2.10", true},
                                         {"1.0.0-beta.1", true},
                                         {"0.2.9", false},
                                         {"v0.2.9", false},
                                         {"0.2.9+rebuild", false},
                                         {"0.2.8", false},
                                         {"0.2.9-rc.1", false}}) {
    const Json feed{{"version", c.version}, {"url", "https://x.example/p"}, {"signature", "c2ln"}};
    auto update = read_feed_answer(feed.dump(), settings);
    // An older version is still a successful reading. The outer result tells whether the answer
    // could be read, the optional inside it whether there is an update.
    ASSERT_TRUE(update) << c.version << ": " << update.error().message;
    EXPECT_EQ(update->has_value(), c.update) << c.version;
  }
}

TEST(UpdaterFeed, ReadsPlatformEntryForThisTargetAndTheReleaseDetails) {
  // Entries are keyed by target, and settings_for fixes that to linux-x86_64, so the Windows entry
  // must be passed over.
  const Json feed{{"version", "0.3.0"},
                  {"notes", "Perbaikan laporan"},
                  {"pub_date", "2025-01-15T08:00:00Z"},
                  {"platforms",
                   {{"windows-x86_64", {{"url", "https://x.example/win.exe"}, {"signature", "d2lu"}}},
                    {"linux-x86_64", {{"url", "https://x.example/bukira"}, {"signature", "bGludXg="}}}}}};
  auto update = read_feed_answer(feed.dump(), settings_for("https://x.example/"));
  // The two tests can fail for different reasons, so the message prints the error if there is one
  // and "no update" otherwise.
  ASSERT_TRUE(update && *update) << (update ? "no update" : update.error().message);
  EXPECT_EQ((*update)->url, "https://x.example/bukira");
  EXPECT_EQ((*update)->signature, "bGludXg=");
  // currentVersion is taken from the settings, since the feed carries nothing but the offered
  // version.
  EXPECT_EQ(update_to_json(**update), (Json{{"version", "0.3.0"},
                                            {"currentVersion", "0.2.9"},
                                            {"notes", "Perbaikan laporan"},
                                            {"date", "2025-01-15T08:00:00Z"},
                                            {"available", true}}));
}

TEST(UpdaterFeed, UnreadableAnswersFailTheCheck) {
  const auto settings = settings_for("https://x.example/");
  // Each pair is a label for the failure output and the body to read. "0.3" fails for want of a
  // patch number, and platforms that lack this target are an error, not "no update".
  const std::vector<std::pair<std::string, std::string>> cases{
      {"not JSON", "<html>"},
      {"an array", "[]"},
      {"no version", R"({"url":"https://x/p","signature":"s"})"},
      {"version a number", R"({"version":3,"url":"https://x/p","signature":"s"})"},
      {"version not semantic", R"({"version":"0.3","url":"https://x/p","signature":"s"})"},
      {"notes a number", R"({"version":"0.3.0","notes":5,"url":"https://x/p","signature":"s"})"},
      {"no signature", R"({"version":"0.3.0","url":"https://x/p"})"},
      {"no package address", R"({"version":"0.3.0","signature":"s"})"},
      {"platforms without this target",
       R"({"version":"0.3.0","platforms":{"darwin-aarch64":{"url":"https://x/p","signature":"s"}}})"},
      {"platform entry without signature", R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://x/p"}}})"},
      {"platforms not an object", R"({"version":"0.3.0","platforms":[]})"},
      // A version that is not newer still has to be a readable answer.
      {"same version without package", R"({"version":"0.2.9"})"},
  };
  for (const auto& [name, body] : cases) EXPECT_FALSE(read_feed_answer(body, settings)) << name;
}

// A stand-in update service: the feed at /update/<target>/<version>, the
// package at /bukira; a download goes into a file beside `target_`.
class UpdaterService : public ::testing::Test {
 protected:
  void SetUp() override {
    // The body is put together on each request, so it offers whatever signature_ holds at that
    // moment.
    feed_ = [this](const StubRequest&) {
      Json body{{"version", "0.3.0"},
                {"notes", "Versi baru"},
                {"platforms", {{"linux-x86_64", {{"url", cloud_.base_url() + "/bukira"}, {"signature", signature_}}}}}};
      return StubResponse{200, "OK", body.dump()};
    };
    write_file(target_, old_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  UpdaterSettings settings() const {
    return settings_for(cloud_.base_url() + "/update/{{target}}/{{current_version}}", public_key_setting(signer_));
  }

  // Downloads the offered package beside the target and installs it when it verifies.
  Result<void> download_and_install(const UpdateInfo& update, const UpdaterSettings& with) {
    // A failing step leaves the function early and `file` goes out of scope with it;
    // expect_untouched() then checks that nothing stays beside the target.
    BUKIRA_TRY_ASSIGN(auto file, PackageFile::beside(target_));
    BUKIRA_TRY(download_verified_package(update, with, file));
    return file.install();
  }
  size_t downloads() const {
    // Held in a variable so that both iterators below come from the same list. The log contains
    // feed requests too, hence the filter on the package path.
    auto requests = cloud_.requests();
    return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.target == "/bukira"; });
  }
  // The target as it was, and nothing left beside it.
  void expect_untouched() const {
    EXPECT_EQ(read_file(target_), old_);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  }

  // Replaced by tests that need another answer from the feed; it is empty until SetUp fills it.
  std::function<StubResponse(const StubRequest&)> feed_;
  testing::SigningKey signer_ = testing::make_signing_key();
  std::string package_ = testing::fake_executable("version 0.3.0");
  // What goes over the wire is kept apart from package_, which is what gets signed. Assigning a
  // new package_ changes neither this copy nor signature_, so a test that swaps the package has to
  // update all three.
  std::string served_package_ = package_;
  std::string signature_ = testing::sign_package(signer_, package_);
  std::filesystem::path dir_ = make_temp_dir();
  std::filesystem::path target_ = dir_ / "bukira";
  std::string old_ = testing::fake_executable("version 0.2.9");
  // When set, the package goes out one byte at a time with this pause before each.
  std::chrono::milliseconds package_trickle_{0};
  // Declared after everything its handler reads, so those members are ready before the stub starts
  // and are still there when it stops. Any path but /bukira counts as a question to the feed.
  HttpStub cloud_{[this](const StubRequest& request) {
    if (request.target != "/bukira") return feed_(request);
    StubResponse response{200, "OK", served_package_};
    response.trickle = package_trickle_;
    return response;
  }};
};

TEST_F(UpdaterService, AsksTheFeedWithJsonAcceptAndFindsTheNewerVersion) {
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update) << (update ? "no update" : update.error().message);
  EXPECT_EQ((*update)->version, "0.3.0");
  auto requests = cloud_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The path shows the placeholders filled in from the settings, not sent as they stand.
  EXPECT_EQ(requests[0].target, "/update/linux-x86_64/0.2.9");
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
}

TEST_F(UpdaterService, NoContentMeansNoUpdateAndOtherStatusesFail) {
  // 204 is a successful check without an update, so the result holds an empty optional.
  feed_ = [](const StubRequest&) { return StubResponse{204, "No Content", ""}; };
  auto none = check_for_update(settings());
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_FALSE(*none);

  // A redirect fails just like 404 and 500, and the status number has to appear in the text.
  for (int status : {404, 500, 302}) {
    feed_ = [status](const StubRequest&) { return StubResponse{status, "X", "{}"}; };
    auto failed = check_for_update(settings());
    ASSERT_FALSE(failed) << status;
    EXPECT_NE(failed.error().message.find(std::to_string(status)), std::string::npos) << failed.error().message;
  }
}

TEST_F(UpdaterService, UnreachableOrUnconfiguredOrPlainHttpFeedFails) {
  const std::string key = public_key_setting(signer_);
  auto unreachable = check_for_update(settings_for(HttpStub::unreachable_url() + "/update/{{target}}", key));
  ASSERT_FALSE(unreachable);
  // Only the start is compared, because the reason that follows it depends on the network error.
  EXPECT_TRUE(unreachable.error().message.starts_with("Umpan pembaruan tidak dapat dihubungi: "))
      << unreachable.error().message;
  auto unconfigured = check_for_update(settings_for("", key));
  ASSERT_FALSE(unconfigured);
  EXPECT_EQ(unconfigured.error().message, "Umpan pembaruan belum diatur");
  auto plain = check_for_update(settings_for("http://updates.example/{{target}}", key));
  ASSERT_FALSE(plain);
  EXPECT_NE(plain.error().message.find("https://"), std::string::npos);
}

TEST_F(UpdaterService, WithoutAUsablePublicKeyNoUpdateIsAnnouncedAndTheFeedIsNotAsked) {
  for (const std::string& pubkey : {std::string(), std::string("garbage")}) {
    auto check = settings();
    check.pubkey = pubkey;
    auto refused = check_for_update(check);
    ASSERT_FALSE(refused) << pubkey;
    EXPECT_TRUE(refused.error().message.starts_with("Pembaruan ditolak: ")) << refused.error().message;
  }
  // The log covers the feed and the package alike, so the key is examined before any request goes
  // out.
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(UpdaterService, DownloadsWithOctetStreamAcceptVerifiesAndInstalls) {
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update);
  auto installed = download_and_install(**update, settings());
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(read_file(target_), package_);
  auto requests = cloud_.requests();
  // One request to the feed, then one for the package, so index 1 below is the download.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/bukira");
  EXPECT_EQ(requests[1].header("Accept"), "application/octet-stream");
}

TEST_F(UpdaterService, RefusesTamperedPackageWrongKeyAndMissingKey) {
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update);

  // Just the bytes sent are changed; the signature offered still belongs to package_.
  served_package_ = testing::fake_executable("version 0.3.0 with something added");
  auto tampered = download_and_install(**update, settings());
  ASSERT_FALSE(tampered);
  EXPECT_EQ(tampered.error().message, "Paket pembaruan ditolak: tanda tangan tidak cocok dengan paket");
  expect_untouched();
  // The right bytes are put back, so the refusals that follow can be due to the key alone.
  served_package_ = package_;

  // A well-formed key of another signer: the signature is genuine but not by the key this build is
  // set to.
  auto stranger = testing::make_signing_key();
  auto other_key = settings();
  other_key.pubkey = public_key_setting(stranger);
  EXPECT_FALSE(download_and_install(**update, other_key));
  expect_untouched();

  for (const std::string& pubkey : {std::string(), std::string("garbage")}) {
    auto no_key = settings();
    no_key.pubkey = pubkey;
    // Earlier steps may already have fetched the package, so the count is compared before and
    // after instead of with zero.
    const size_t before = downloads();
    EXPECT_FALSE(download_and_install(**update, no_key));
    EXPECT_EQ(downloads(), before) << "nothing is downloaded without a usable key";
  }
  expect_untouched();
}

// A genuine signature made for another build: the signed comment must name
// the package of exactly the offered version for this platform's target, or
// the package is refused before it is fetched.
TEST_F(UpdaterService, RefusesAPackageWhoseSignedCommentNamesAnotherVersionOrPlatform) {
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update);
  const std::string refusal = "Paket pembaruan ditolak: tanda tangan tidak menyebut versi 0.3.0 untuk linux-x86_64";
  // The name after `file:` has to match as a whole. `9.9.9-0.3.0-linux-x86_64` ends in the right
  // text and `.tar.gz` merely adds to it, yet both fail. Fields are separated by tabs: a second
  // `file:` field spoils a correct first one, and the right name without `file:` does not count.
  for (const std::string comment : {
           "timestamp:1690000000\tfile:bukira-0.2.5-linux-x86_64",
           "timestamp:1690000000\tfile:bukira-0.3.0-beta.1-linux-x86_64",
           "timestamp:1690000000\tfile:bukira-0.3.01-linux-x86_64",
           "timestamp:1690000000\tfile:bukira-0.3.0-linux-aarch64",
           "timestamp:1690000000\tfile:bukira-0.3.0-windows-x86_64",
           "timestamp:1690000000\tfile:bukira-0.3.0",
           "timestamp:1690000000\tfile:bukira-9.9.9-0.3.0-linux-x86_64",
           "timestamp:1690000000\tfile:bukira-0.3.0-linux-x86_64.tar.gz",
           "timestamp:1690000000\tfile:bukira_0.3.0_amd64.AppImage",
           "timestamp:1690000000\tfile:bukira-0.3.0-linux-x86_64\tfile:bukira-0.3.0-linux-aarch64",
           "bukira-0.3.0-linux-x86_64",
           "timestamp:1690000000\tfile:",
       }) {
    // Signed with the right key over the real package, so the comment is the one thing wrong.
    testing::SignOptions options;
    options.trusted_comment = comment;
    (*update)->signature = testing::sign_package(signer_, package_, options);
    auto refused = download_and_install(**update, settings());
    ASSERT_FALSE(refused) << comment;
    EXPECT_EQ(refused.error().message, refusal) << comment;
  }
  // Zero downloads after the whole list shows that the comment is judged before the package is
  // requested.
  EXPECT_EQ(downloads(), 0u);
  expect_untouched();

  // Other fields before or after do not matter as long as the single `file:` field is right.
  for (const std::string comment :
       {"file:bukira-0.3.0-linux-x86_64", "timestamp:1690000000\tfile:bukira-0.3.0-linux-x86_64\thashed"}) {
    testing::SignOptions options;
    options.trusted_comment = comment;
    (*update)->signature = testing::sign_package(signer_, package_, options);
    auto installed = download_and_install(**update, settings());
    EXPECT_TRUE(installed) << comment << ": " << installed.error().message;
  }
}

// The signed comment of a version whose text contains another version.
TEST(SignedFor, NamesOneVersionAndOneTargetOnly) {
  // A pre-release may contain dashes, so `1.0.0-9.9.9` looks like two versions in a row. A search
  // for "9.9.9-linux-x86_64" would find it; comparing the full name does not.
  EXPECT_FALSE(signed_for("timestamp:1\tfile:bukira-1.0.0-9.9.9-linux-x86_64", "9.9.9", "linux-x86_64"));
  EXPECT_TRUE(signed_for("timestamp:1\tfile:bukira-1.0.0-9.9.9-linux-x86_64", "1.0.0-9.9.9", "linux-x86_64"));
  // Build text stays in the file name although it plays no part in ordering versions.
  EXPECT_EQ(package_file_name("0.3.0+build.7", "linux-aarch64"), "bukira-0.3.0+build.7-linux-aarch64");
}

// A signature by the legacy algorithm, however genuine, is refused without a download.
TEST_F(UpdaterService, RefusesTheLegacySignatureAlgorithmBeforeFetching) {
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update);
  // Everything else about the signature is right, key and comment included, so the algorithm alone
  // causes the refusal.
  testing::SignOptions legacy;
  legacy.algorithm = "Ed";
  (*update)->signature = testing::sign_package(signer_, package_, legacy);
  auto refused = download_and_install(**update, settings());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Paket pembaruan ditolak: tanda tangan memakai algoritma lama (Ed) yang tidak diterima");
  EXPECT_EQ(downloads(), 0u);
  expect_untouched();
}

// A package past the cap is refused as it arrives, genuine or not, and leaves
// nothing on disk; one of exactly the cap installs.
TEST_F(UpdaterService, APackagePastItsCapIsRefusedAsItArrives) {
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update);
  auto capped = settings();
  // 64 << 10 is 65,536 bytes, which the error text gives as 64 KB.
  capped.package_limit = 64 << 10;
  // One size is a single byte over the cap, 65,537, the other 4 MB and far beyond it.
  for (const size_t size : {size_t{64 << 10} + 1, size_t{4} << 20}) {
    // The 4 makes room for the bytes fake_executable puts in front of its text: 65,533 letters
    // give a package of 65,537 bytes. The package is signed anew below, so its size is all that
    // can be refused.
    package_ = testing::fake_executable(std::string(size - 4, 'x'));
    served_package_ = package_;
    (*update)->signature = testing::sign_package(signer_, package_);
    auto refused = download_and_install(**update, capped);
    ASSERT_FALSE(refused) << size;
    EXPECT_EQ(refused.error().message, "Paket pembaruan tidak dapat diunduh: jawaban server melebihi batas 64 KB");
    expect_untouched();
  }
  // Exactly 65,536 bytes, so the cap itself still passes and the comparison must not become "at
  // least".
  package_ = testing::fake_executable(std::string((64 << 10) - 4, 'x'));
  served_package_ = package_;
  (*update)->signature = testing::sign_package(signer_, package_);
  auto installed = download_and_install(**update, capped);
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(read_file(target_), package_);
}

// A package kept alive by a server that sends a byte now and then, never
// stopping long enough for the stall limit, is abandoned at its deadline and
// leaves nothing on disk.
TEST_F(UpdaterService, APackageStillArrivingAtItsDeadlineIsAbandoned) {
  using namespace std::chrono_literals;
  auto update = check_for_update(settings());
  ASSERT_TRUE(update && *update);
  auto hurried = settings();
  // With 300 ms before every byte about three bytes arrive in this one second, so the package
  // cannot be complete when the deadline comes.
  hurried.package_deadline = 1s;
  package_trickle_ = 300ms;
  auto abandoned = download_and_install(**update, hurried);
  ASSERT_FALSE(abandoned);
  // The text states the deadline in seconds as set above, so changing one means changing the
  // other.
  EXPECT_EQ(abandoned.error().message,
            "Paket pembaruan tidak dapat diunduh: jawaban server tidak selesai dalam 1 detik");
  expect_untouched();
}

// Works on PackageFile directly, so failures of writing and renaming can be told apart from those
// of the feed or the signature.
class InstallPackage : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The new file is created beside the target because a rename replaces a file in one step only
  // within the same file system. Writing finishes before install() touches the target, so a failed
  // write leaves the old program in place.
  Result<void> install(const std::string& package, const std::filesystem::path& target) {
    BUKIRA_TRY_ASSIGN(auto file, PackageFile::beside(target));
    BUKIRA_TRY(file.write(package));
    return file.install();
  }

  std::filesystem::path dir_ = make_temp_dir();
  std::filesystem::path target_ = dir_ / "bukira";
};

TEST_F(InstallPackage, ReplacesTheExecutableWithAnExecutableFileAndLeavesNoTemporaryFile) {
  write_file(target_, testing::fake_executable("old"));
  ::chmod(target_.c_str(), 0700);
  const std::string package = testing::fake_executable("new");
  ASSERT_TRUE(install(package, target_));
  EXPECT_EQ(read_file(target_), package);
  // The old file was 0700 and the new one is 0755, so the mode is set by the install and not
  // inherited from the file it replaces.
  EXPECT_EQ(std::filesystem::status(target_).permissions() & std::filesystem::perms::all, std::filesystem::perms(0755));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(InstallPackage, FailsClearlyAndChangesNothingWhenItCannot) {
  write_file(target_, testing::fake_executable("old"));
  // The second text is split because E is a hex digit and would otherwise be read as part of the
  // \x7f escape. It holds the first three of the four bytes an ELF file starts with, so a
  // truncated mark is refused too.
  for (const std::string& not_executable : {std::string("PK\x03\x04 a zip"), std::string("\x7f"
                                                                                         "EL")}) {
    auto refused = install(not_executable, target_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Paket pembaruan bukan berkas program (ELF)");
    EXPECT_EQ(read_file(target_), testing::fake_executable("old"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "temporary file removed";
  }

  // The folder "gone" does not exist, and the install must report that instead of creating it.
  auto missing_folder = install(testing::fake_executable("new"), dir_ / "gone" / "bukira");
  ASSERT_FALSE(missing_folder);
  EXPECT_NE(missing_folder.error().message.find("tidak dapat ditulis"), std::string::npos)
      << missing_folder.error().message;

  // A folder where the rename cannot land: the target is a non-empty directory.
  std::filesystem::create_directories(dir_ / "busy" / "bukira" / "x");
  // A file cannot be renamed over a directory, so writing succeeds here and the last step fails.
  // That is the case where a finished temporary file could be left behind.
  ASSERT_FALSE(install(testing::fake_executable("new"), dir_ / "busy" / "bukira"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "busy"), {}), 1) << "temporary file removed";
  // The two entries are the program and "busy"; a third would mean that "gone" had been created or
  // a temporary file left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

TEST(RunningExecutable, IsThisTestProgram) {
  auto path = running_executable();
  ASSERT_TRUE(path) << path.error().message;
  // Tied to the name the test program is built under, so renaming that program breaks this check.
  EXPECT_EQ(path->filename(), "bukira_plugins_tests");
}

}  // namespace
}  // namespace bukira::shell
