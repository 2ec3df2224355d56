#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "TestPictures.h"
#include "picture/BmpReader.h"
#include "picture/FileBytes.h"
#include "picture/JpegReader.h"
#include "picture/PictureFile.h"
#include "platform/Error.h"
#include "tests/support/Corpus.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/SmallDisk.h"

namespace gw {
namespace {

using test::Corpus;
using test::LoadBmpFile;
using test::LoadJpegFile;

bool Same(const TPicture& a, const TPicture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format() ||
      a.ColorTable().size() != b.ColorTable().size() || !(a.Masks() == b.Masks()))
    return false;
  for (std::size_t i = 0; i < a.ColorTable().size(); ++i)
    if (RGBTripleToColor(a.ColorTable()[i]) != RGBTripleToColor(b.ColorTable()[i])) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.RowBytes(), b.Row(y))) return false;
  return true;
}

class PictureFile : public testing::Test {
 protected:
  // The corpus file under another name in a scratch folder.
  std::string As(const std::string& corpusFile, const std::string& name) {
    const std::string path = dir_.Path(name);
    std::filesystem::copy_file(Corpus(corpusFile), path, std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  test::TempDir dir_;
};

TEST_F(PictureFile, ChoosesTheReaderByTheExtensionInAnyCase) {
  GW_REQUIRE_CORPUS();
  TPicture picture;
  EXPECT_TRUE(LoadPictureFile(picture, As("bmpsuite/g/pal8.bmp", "a.BMP")));
  EXPECT_EQ(picture.Format(), PixelFormat::k8Bit);
  for (const char* name : {"b.JPG", "c.Jpeg", "d.jpg"}) {
    TPicture fresh;
    EXPECT_TRUE(LoadPictureFile(fresh, As("jpeg/testorig.jpg", name))) << name;
    EXPECT_EQ(fresh.Width(), 227) << name;
  }
  const TPicture before = picture;
  for (const char* name : {"e.tif", "f.gif", "noext"}) {
    EXPECT_FALSE(LoadPictureFile(picture, As("jpeg/testorig.jpg", name))) << name;
    EXPECT_TRUE(Same(picture, before)) << name;
  }
}

TEST_F(PictureFile, FailuresLeaveThePictureAsItWas) {
  GW_REQUIRE_CORPUS();
  TPicture picture = LoadBmpFile(Corpus("bmpsuite/g/pal4.bmp"));
  const TPicture before = picture;
  const struct {
    const char* corpusFile;
    const char* name;
    std::string message;
  } cases[] = {
      {"jpeg/jpeg-as.bmp", "jpeg-as.bmp", msg::kBitmapNotValid},
      {"jpeg/bmp-as.jpg", "bmp-as.jpg", JpegError(53).what()},
      {"jpeg/empty.jpg", "empty.jpg", JpegError(42).what()},
      {"jpeg/monkey12.jpg", "monkey12.jpeg", JpegError(15).what()},
      {"bmpsuite/b/badpalettesize.bmp", "bad.bmp", msg::kStreamRead},
      {"bmpsuite/b/reallybig.bmp", "big.bmp", SystemError(ENOMEM).what()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::ErrorOf([&] { LoadPictureFile(picture, As(c.corpusFile, c.name)); }), c.message) << c.name;
    EXPECT_TRUE(Same(picture, before)) << c.name;
  }
}

TEST_F(PictureFile, EmptyBmpFileEmptiesThePicture) {
  GW_REQUIRE_CORPUS();
  TPicture picture = LoadBmpFile(Corpus("bmpsuite/g/pal4.bmp"));
  test::WriteBytes(dir_.Path("empty.bmp"), {});
  EXPECT_TRUE(LoadPictureFile(picture, dir_.Path("empty.bmp")));
  EXPECT_TRUE(picture.Empty());
}

// The one reader of a picture's bytes gives exactly the file, from a small heap block or from
// large pages, and from a pipe that delivers more than its first buffer (where waiting on one
// is allowed: the tool's).
TEST_F(PictureFile, ReadsExactlyTheBytesOfAFileOrAPipe) {
  for (const std::size_t size :
       {std::size_t(0), std::size_t(1), std::size_t(1 << 20) - 1, std::size_t(1 << 20), std::size_t(3 << 20) + 5}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 4096);
    test::WriteBytes(dir_.Path("file.bin"), bytes);
    const FileBytes read = ReadFileBytes(dir_.Path("file.bin"));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin(), bytes.end())) << size;

    const std::string pipe = dir_.Path("pipe.bin");
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { test::WriteBytes(pipe, bytes); });
    const FileBytes piped = ReadFileBytes(pipe, Waiting::kAllow);
    writer.join();
    EXPECT_TRUE(std::equal(piped.begin(), piped.end(), bytes.begin(), bytes.end())) << size << " through a pipe";
  }
}

// A file above 2 GiB is refused before anything is allocated for it; one of exactly 2 GiB is
// read. The files are sparse (they take no disk), and the reading runs in a child that may map
// only 1 GiB, so that reading the second one fails at once for want of memory instead.
TEST_F(PictureFile, FilesAbove2GiBAreRefusedAsTooLarge) {
  constexpr off_t kLimit = off_t(2) << 30;
  const std::pair<off_t, std::string> cases[] = {
      {kLimit + 1, SystemError(EFBIG).what()},
      {kLimit, SystemError(ENOMEM).what()},
  };
  for (const auto& [size, error] : cases) {
    const std::string path = dir_.Path("huge.bmp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
    const auto littleMemory = [] {
#if defined(__SANITIZE_ADDRESS__)
      return false;  // the sanitizer's shadow memory needs far more address space
#else
      const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
      return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
    };
    const auto outcome = test::InChild(littleMemory, [&] {
      const std::string got = test::ErrorOf([&] { ReadFileBytes(path); });
      return got == error ? std::string() : "a file of " + std::to_string(size) + " bytes gave \"" + got + "\"";
    });
    if (!outcome) GTEST_SKIP() << "the address space of a child cannot be limited here";
    EXPECT_EQ(*outcome, "");
  }
}

// A pipe with no writer would hold an ordinary open forever; a device or a socket delivers
// only when something writes. The window refuses each at once with the cause. In a child with
// an alarm, so that a load that waits fails the test instead of hanging it.
TEST_F(PictureFile, TheWindowRefusesAtOnceWhatWouldMakeItWait) {
  const std::string fifo = dir_.Path("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = dir_.Path("device.bmp");
  std::filesystem::create_symlink("/dev/zero", device);
  const std::string socketPath = dir_.Path("socket.jpg");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const std::string& path : {fifo, device, socketPath}) {
    EXPECT_EXIT(
        {
          alarm(10);
          TPicture picture;
          const std::string error = test::ErrorOf([&] { LoadPictureFile(picture, path); });
          _exit(error == "Cannot open file \"" + path + "\". " + msg::kWouldWait ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << path;
  }
  ::close(sock);
}

TEST_F(PictureFile, UnopenableFilesNameTheFullPathAndTheCause) {
  TPicture picture;
  const std::string missing = dir_.Path("missing.jpg");
  EXPECT_EQ(test::ErrorOf([&] { LoadPictureFile(picture, missing); }),
            "Cannot open file \"" + missing + "\". No such file or directory");
  std::filesystem::create_directory(dir_.Path("folder.bmp"));
  EXPECT_EQ(test::ErrorOf([&] { LoadPictureFile(picture, dir_.Path("folder.bmp")); }),
            "Cannot open file \"" + dir_.Path("folder.bmp") + "\". Is a directory");

  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path(""));
  const std::string relative = test::ErrorOf([&] { LoadPictureFile(picture, "gone.bmp"); });
  std::filesystem::current_path(here);
  EXPECT_EQ(relative, "Cannot open file \"" +
                          (std::filesystem::path(dir_.Path("")) / "gone.bmp").lexically_normal().string() +
                          "\". No such file or directory");
  EXPECT_TRUE(picture.Empty());
}

// A decoded picture keeps its own colours whatever was loaded before it: after a 1-bit BMP a
// colour photo once came out black and white, after an 8-bit one posterised in its table.
TEST_F(PictureFile, DecodedPictureKeepsItsOwnColoursWhateverCameBefore) {
  GW_REQUIRE_CORPUS();
  const std::string jpeg = As("jpeg/testorig.jpg", "photo.jpg");
  TPicture first;
  ASSERT_TRUE(LoadPictureFile(first, jpeg));
  EXPECT_EQ(first.Format(), PixelFormat::kDevice);
  EXPECT_EQ(test::MaxDifference(first, LoadJpegFile(jpeg)), 0);
  const std::string grey = As("jpeg/gray.jpg", "grey.jpg");
  TPicture greyFirst;
  ASSERT_TRUE(LoadPictureFile(greyFirst, grey));

  for (const char* before : {"bmpsuite/g/pal1.bmp", "bmpsuite/g/pal4.bmp", "bmpsuite/g/pal8.bmp",
                             "bmpsuite/g/rgb16.bmp", "bmpsuite/g/rgb24.bmp", "bmpsuite/g/pal8rle.bmp"}) {
    TPicture picture;
    ASSERT_TRUE(LoadPictureFile(picture, As(before, "before.bmp")));
    ASSERT_TRUE(LoadPictureFile(picture, jpeg));
    EXPECT_EQ(picture.Format(), PixelFormat::kDevice) << before;
    EXPECT_EQ(test::MaxDifference(picture, first), 0) << before;
    ASSERT_TRUE(LoadPictureFile(picture, grey));
    EXPECT_EQ(test::MaxDifference(picture, greyFirst), 0) << before;
  }
}

}  // namespace
}  // namespace gw
