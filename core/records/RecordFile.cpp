// File I/O for record files: atomic replacement on save, bounded whole-file reads on load, damaged files set
// aside, leftovers of killed saves removed, and the check of a loaded saved match.
#include "core/records/RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace carrom {

using engine::nrbf::Error;
using engine::nrbf::Result;

namespace {

// Callers pass errno as an argument, so it is copied before any clean-up call can overwrite it.
Error SystemError(const std::string& what, const std::filesystem::path& path, int error) {
    return Error{std::nullopt, what + " '" + path.string() + "': " + std::strerror(error)};
}

// Owns one open descriptor and closes it on every way out of the scope. Copying is barred because
// two owners would close the same number twice, and by then the second close could hit a
// descriptor opened elsewhere.
class Fd {
public:
    explicit Fd(int handle) : fd(handle) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    // Hands the descriptor over and leaves -1 behind, so the destructor does nothing.
    // WriteFileAtomically uses it to close by hand.
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};

}  // namespace

// By default SIGXFSZ ends the process when a write passes the file size limit. With the signal
// ignored, write() fails with EFBIG instead and the save reports an ordinary error. The static
// initialiser makes this happen once per process.
void TreatFileSizeLimitAsFullDisk() {
    static const bool done = [] {
        struct sigaction current {};
        // Only the default action is replaced; a handler installed by someone else stays. With
        // SA_SIGINFO set, sa_handler is not the member in use, hence the second test.
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO))
            ::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Writes a temporary file beside the target, flushes it, then renames it over the target. A reader
// finds either the whole old file or the whole new one, and an error before the rename leaves the
// old file as it was.
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (path.filename().empty()) return Error{std::nullopt, "no file name in '" + path.string() + "'"};
    TreatFileSizeLimitAsFullDisk();
    // The temporary must share the target's folder, since rename() cannot cross file systems. A
    // bare file name has no parent path and means the current folder.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A fresh name per attempt; O_EXCL refuses to reuse anything already there.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Gives names such as ".PlayerInfo.dat.tmp-4321-987": process id, then a random number.
        // RemoveStaleTemporaries takes this form apart again, so the two must change together.
        temporary = folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(random() & 0xFFFFFFFF));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another attempt; a missing folder or a full disk
        // would fail the same way each time.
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
        // write() may take fewer bytes than asked, so each pass continues from what is already
        // done. With 10000 bytes and 4096 accepted, the next call offers the remaining 5904.
        const ssize_t n = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before the rename. In the other order a power cut could
    // leave the final name on an incomplete file.
    if (::fsync(file.Get()) != 0) return fail("cannot flush", errno);
    // close() can still report a failed write, so its result is checked while the old file is in
    // place. The descriptor is released first, or the destructor would close it again.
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
    // Failing to open or sync the folder is not reported: the save has already taken effect under
    // its final name.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

// Uses lstat, so a link is reported as a link and never followed.
Entry InspectEntry(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there
        // either. Other errors, such as a refused permission, leave it open whether the entry
        // exists and give Unknown.
        if (errno == ENOENT || errno == ENOTDIR) return {EntryKind::Missing, {}};
        return {EntryKind::Unknown, std::strerror(errno)};
    }
    if (S_ISREG(info.st_mode)) return {EntryKind::File, {}};
    if (S_ISDIR(info.st_mode)) return {EntryKind::Folder, {}};
    if (S_ISLNK(info.st_mode)) return {EntryKind::Link, {}};
    if (S_ISFIFO(info.st_mode)) return {EntryKind::Fifo, {}};
    return {EntryKind::Other, {}};
}

std::string DescribeEntry(const Entry& entry) {
    switch (entry.kind) {
    case EntryKind::Missing: return "missing";
    case EntryKind::File: return "a file";
    case EntryKind::Folder: return "a folder";
    case EntryKind::Link: return "a symbolic link";
    case EntryKind::Fifo: return "a FIFO (named pipe)";
    case EntryKind::Other: return "a device or socket";
    case EntryKind::Unknown: return "not readable (" + entry.error + ")";
    }
    return "unknown";
}

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    RecordWriter::Wait(path);
    // Looked at before opening: opening a FIFO or a device may block or act; a link may lead anywhere.
    const Entry entry = InspectEntry(path);
    if (entry.kind == EntryKind::Missing) return SystemError("cannot open", path, ENOENT);
    if (entry.kind != EntryKind::File)
        return Error{std::nullopt, "'" + path.string() + "' is " + DescribeEntry(entry) + ", not a regular file"};
    // Non-blocking and link-refusing all the same: the entry may have been swapped since it was looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            return Error{std::nullopt, "'" + path.string() + "' is a symbolic link, not a regular file"};
        return SystemError("cannot open", path, errno);
    }
    Fd file(fd);
    struct stat info {};
    // Asks the open descriptor rather than the path, so the answer concerns the very file that is
    // read below, whatever the name points to by now.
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
        // The file can grow after its size was checked, so the limit is tested again before each
        // append. With a limit of 100000, a first block of 65536 fits, and a second of 40000 would
        // make 105536 and is refused.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return Error{std::nullopt,
                         "'" + path.string() + "' grew past " + std::to_string(maxBytes) + " bytes while read"};
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

namespace {

std::string SetAsidePrefix(const std::filesystem::path& path) { return path.filename().string() + ".bad-"; }

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

// Lists the copies SetAside made of this file, oldest first. A folder that cannot be read gives an
// empty or shorter list, not an error.
std::vector<std::filesystem::path> SetAsideCopies(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string prefix = SetAsidePrefix(path);
    std::vector<std::filesystem::path> copies;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix)) copies.push_back(it->path());
    // Names hold the time, then a counter of fixed width: sorted by name is oldest first.
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Renames the entry to its own name plus ".bad-" and the time, returns the new path, then prunes
// the oldest copies. Since it only renames, it works on folders, links and FIFOs without opening
// them.
Result<std::filesystem::path> SetAside(const std::filesystem::path& path) {
    const std::string base = path.string() + ".bad-" + UtcStamp();
    // Past every copy of this second (one may have been pruned): a new copy must sort after the older ones.
    int first = 0;
    const std::string baseName = std::filesystem::path(base).filename().string();
    for (const auto& copy : SetAsideCopies(path)) {
        const std::string name = copy.filename().string();
        // The bare name counts as number 0. If this second already has the bare name and "-03",
        // first becomes 4 and the new copy ends in "-04".
        if (name == baseName) first = std::max(first, 1);
        else if (name.starts_with(baseName + "-"))
            first = std::max(first, std::atoi(name.c_str() + baseName.size() + 1) + 1);
    }
    std::filesystem::path aside;
    bool moved = false;
    for (int n = first; n < 100 && !moved; ++n) {
        char counter[16];
        std::snprintf(counter, sizeof counter, "-%02d", n);
        aside = n == 0 ? base : base + counter;
        // Never over an earlier copy: each is kept until it is among the oldest.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) moved = true;
        else if (errno != EEXIST) return SystemError("cannot move aside", path, errno);
    }
    if (!moved) return Error{std::nullopt, "no free name to move '" + path.string() + "' aside to"};
    auto copies = SetAsideCopies(path);
    // Adding on the left avoids an unsigned wrap-around when there are fewer copies than are kept.
    // If 3 were kept out of 5, indexes 0 and 1, the oldest, would go.
    for (std::size_t i = 0; i + kSetAsideKept < copies.size(); ++i) {
        std::error_code ec;
        // A folder set aside is left alone: its contents are not ours to remove.
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(copies[i], ec)))
            std::filesystem::remove(copies[i], ec);
    }
    return aside;
}

// Returns how many files were removed. Names are bare file names without a folder. Temporaries
// with this process's own id count as leftovers of an earlier process with the same id, so call it
// before this process starts saving into the folder.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::span<const std::string_view> names) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (std::string_view file : names) {
            const std::string prefix = "." + std::string(file) + ".tmp-";
            if (!name.starts_with(prefix)) continue;
            // ".NAME.tmp-PID-N": another process's save in flight is left to finish.
            const char* digits = name.c_str() + prefix.size();
            char* digitsEnd = nullptr;
            const long pid = std::strtol(digits, &digitsEnd, 10);
            // For "4321-987" strtol stops at the dash with 4321. A name that does not continue in
            // this form was not made by WriteFileAtomically and is left alone.
            if (digitsEnd == digits || *digitsEnd != '-' || pid <= 0) break;
            // Signal 0 delivers nothing and only tests whether the process exists. EPERM means
            // that it exists under another user, so only ESRCH counts as gone.
            const bool gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
            if (!gone && pid != ::getpid()) break;
            std::error_code removeError;
            if (!std::filesystem::is_directory(it->symlink_status(removeError)) &&
                std::filesystem::remove(it->path(), removeError))
                ++removed;
            break;
        }
    }
    return removed;
}

// Returns the reason why the match cannot be used, or nothing when its positions are acceptable.
// Absent positions pass, as they are normal before the first save, and so does a null entry in the
// list.
std::optional<std::string> CheckSavedMatch(const Persistant& match) {
    if (!match.piece_locations) return std::nullopt;
    for (std::size_t i = 0; i < match.piece_locations->size(); ++i) {
        const auto& at = (*match.piece_locations)[i];
        if (!at) continue;
        std::string name = "piece " + std::to_string(i);
        // The list of names may be absent or shorter than the positions; the message then falls
        // back to the index.
        if (match.pieces && i < match.pieces->size() && (*match.pieces)[i])
            name = "piece '" + *(*match.pieces)[i] + "'";
        char where[160];
        std::snprintf(where, sizeof where, "(%g, %g, %g)", at->x, at->y, at->z);
        // Has to come before the range test: every comparison with NaN is false, so a NaN position
        // would pass as lying on the board.
        if (!std::isfinite(at->x) || !std::isfinite(at->y) || !std::isfinite(at->z))
            return "the position of " + name + " is not a finite number: " + where;
        // Across the board the limit is the same on both sides of the centre, while height has its
        // own lower and upper bound. A position exactly on a limit is accepted.
        if (std::fabs(at->x) > kSavedPieceMaxAcross || std::fabs(at->z) > kSavedPieceMaxAcross ||
            at->y < kSavedPieceLowest || at->y > kSavedPieceHighest)
            return name + " lies off the board at " + where;
    }
    return std::nullopt;
}

}  // namespace carrom
