/*
 * Exercises reading with a size limit and atomic writing against real files, links, pipes and
 * devices. Each test works in a directory of its own, which the fixture creates before and removes
 * after it. The checks look at the returned result and also at what is left on disk, since a
 * refused or failed write must leave the existing file or device as it was.
 */
#include "runtime/FileIo.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using engine::ReadInputFile;
using engine::WriteFileAtomically;

namespace {

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id keep tests that run at the same time out of each
        // other's directories.
        dir_ = fs::path(::testing::TempDir()) /
               ("fileio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup does not turn into a
        // test failure.
        fs::remove_all(dir_, ec);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
};

}  // namespace

// Nothing but a regular file is read, and nothing waits or reads without end.
TEST_F(FileIoTest, InputsThatAreNoRegularFileAreRefusedAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes no named pipe (emscripten's mkfifo writes a regular file)";
#endif
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    std::ofstream(dir_ / "big") << std::string(2000, 'x');
    std::ofstream(dir_ / "small") << "at 1 hold\n";
    const struct {
        fs::path path;
        const char* error;
    } cases[] = {
        {"/dev/zero", "it is a device, not a regular file"},
        {dir_, "it is a directory, not a file"},
        {dir_ / "pipe", "it is a named pipe, not a regular file"},
        {dir_ / "none", "file not found"},
        {dir_ / "big", "file is 2000 bytes; the limit is 1024 bytes"},
    };
    for (const auto& c : cases) {
        engine::Result<std::string> r = ReadInputFile(c.path.string(), 1024);
        ASSERT_FALSE(r) << c.path;
        EXPECT_EQ(r.Error(), c.error) << c.path;
    }
    engine::Result<std::string> good = ReadInputFile((dir_ / "small").string(), 1024);
    ASSERT_TRUE(good) << good.Error();
    EXPECT_EQ(*good, "at 1 hold\n");
    // The same file is read once the limit is 8 MiB, which shows that only its size caused the
    // refusal above.
    EXPECT_EQ(ReadInputFile((dir_ / "big").string(), 8u * 1024u * 1024u)->size(), 2000u);
}

// An output path that is a link is written through to its target (the link
// stays); a device, a pipe or a directory is never replaced.
TEST_F(FileIoTest, OutputsGoThroughLinksAndNeverReplaceSpecialFiles) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes no named pipe (emscripten's mkfifo writes a regular file)";
#endif
    fs::create_directories(dir_ / "real");
    std::ofstream(dir_ / "real" / "report.json") << "old";
    // A relative link target counts from the link's own directory, not from the working directory,
    // so the writer has to resolve it that way.
    fs::create_symlink("real/report.json", dir_ / "link.json");
    ASSERT_TRUE(WriteFileAtomically((dir_ / "link.json").string(), "new"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
    EXPECT_EQ(Read(dir_ / "real" / "report.json"), "new");

    // A link to a file not yet there makes the file.
    fs::create_symlink(dir_ / "real" / "fresh.json", dir_ / "dangling.json");
    ASSERT_TRUE(WriteFileAtomically((dir_ / "dangling.json").string(), "made"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.json"));
    EXPECT_EQ(Read(dir_ / "real" / "fresh.json"), "made");

    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    // Renaming a finished temporary file over the pipe or the device would replace it with a
    // regular file, which is why the types are checked again after the loop.
    for (const fs::path& special : {fs::path("/dev/full"), dir_ / "pipe", dir_ / "real"}) {
        EXPECT_FALSE(engine::CheckOutputPath(special.string())) << special;
        engine::Status written = WriteFileAtomically(special.string(), "x");
        EXPECT_FALSE(written) << special;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
    EXPECT_TRUE(engine::CheckOutputPath((dir_ / "not-yet.json").string()));
    // Nothing is left beside the targets.
    for (const auto& entry : fs::directory_iterator(dir_ / "real"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A write the disk cannot take fails, and the old file stays whole.
TEST_F(FileIoTest, AFailedWriteIsAFailureAndKeepsTheOldFile) {
    // The small filesystem is mounted over this directory, so the old file has to be created after
    // the mount to lie on it. Mounting needs privileges; without them the test is skipped.
    const fs::path small = dir_ / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small filesystem: " << std::strerror(errno);
    std::ofstream(small / "dump.json") << "old";
    // 256 KiB cannot fit into the 64 KiB mount, so the write runs out of space partway.
    engine::Status written =
        WriteFileAtomically((small / "dump.json").string(), std::string(256 * 1024, 'x'));
    // The state is collected before the unmount, which takes the files away, and judged after it,
    // so a failed expectation cannot leave the mount behind.
    const std::string kept = Read(small / "dump.json");
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(small)) (void)entry, ++left;
    ::umount2(small.c_str(), MNT_DETACH);
    EXPECT_FALSE(written);
    EXPECT_NE(written.Error().find("No space left on device"), std::string::npos) << written.Error();
    EXPECT_EQ(kept, "old");
    // One entry means that only dump.json remains and the partly written data was removed.
    EXPECT_EQ(left, 1u);
}
