// File I/O for record files: atomic replacement on save, bounded whole-file reads on load.
#include "core/records/RecordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace carrom {

using engine::nrbf::Error;
using engine::nrbf::Result;

namespace {

Error SystemError(const std::string& what, const std::filesystem::path& path, int error) {
  return Error{std::nullopt, what + " '" + path.string() + "': " + std::strerror(error)};
}

class Fd {
 public:
  explicit Fd(int fd) : fd(fd) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd; }
  int Release() { return std::exchange(fd, -1); }

 private:
  int fd;
};

}  // namespace

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.filename().empty()) return Error{std::nullopt, "no file name in '" + path.string() + "'"};
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // A fresh name per attempt; O_EXCL refuses to reuse anything already there.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(random() & 0xFFFFFFFF));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return SystemError("cannot create", temporary, errno);
  }
  if (fd < 0) return Error{std::nullopt, "cannot create a temporary file in '" + folder.string() + "'"};
  Fd file(fd);
  auto fail = [&](const char* what, int error) {
    ::close(file.Release());
    ::unlink(temporary.c_str());
    return SystemError(what, temporary, error);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(file.Get()) != 0) return fail("cannot flush", errno);
  if (::close(file.Release()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return SystemError("cannot close", temporary, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return SystemError("cannot replace", path, error);
  }
  // Makes the rename itself durable; the new file is already complete either way.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return {};
}

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("cannot open", path, errno);
  Fd file(fd);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return SystemError("cannot inspect", path, errno);
  if (!S_ISREG(info.st_mode)) return Error{std::nullopt, "'" + path.string() + "' is not a regular file"};
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    return Error{std::nullopt, "'" + path.string() + "' is " + std::to_string(info.st_size) +
                                   " bytes, more than a record file can be (" + std::to_string(maxBytes) + ")"};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("cannot read", path, errno);
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
      return Error{std::nullopt, "'" + path.string() + "' grew past " + std::to_string(maxBytes) + " bytes while read"};
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace carrom
