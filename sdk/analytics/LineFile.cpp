/*
 * Reads and writes files of newline-terminated lines through POSIX descriptors. Append can move a
 * full file aside, closes off a torn last line and cuts its own partial write back; Replace fills
 * a temporary file and renames it over the target. ReadLines takes the tail of a file and splits
 * it. No state is kept between calls and nothing is locked, so callers must keep two writers off
 * the same file.
 */
#include "sdk/analytics/LineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <system_error>

namespace sdk::analytics {

namespace {

// Reads errno, so it has to run before another call, such as close or ftruncate, can overwrite it.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool EnsureParent(const std::filesystem::path& file, std::string& error) {
    std::filesystem::path parent = file.parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec || !std::filesystem::is_directory(parent, ec)) {
        error = "cannot create folder " + parent.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

// write() may return short on a full disk; loop until everything is out or it really fails.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // Interrupted before a byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path LineFile::PreviousPath(const std::filesystem::path& file) {
    std::filesystem::path previous = file;
    previous.replace_filename(file.stem().string() + ".previous" + file.extension().string());
    return previous;
}

bool LineFile::Append(const std::filesystem::path& file, const std::string& text, std::string& error,
                      std::uintmax_t rotateAt) {
    if (text.empty()) return true;
    if (!EnsureParent(file, error)) return false;
    // Read access is needed too, because the last byte is read back below; O_APPEND puts each
    // write at the current end.
    int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = ErrnoText(("cannot open " + file.string()).c_str());
        return false;
    }
    struct stat before {};
    bool haveSize = ::fstat(fd, &before) == 0;
    if (haveSize && !S_ISREG(before.st_mode)) {
        ::close(fd);
        error = file.string() + " is not a regular file";
        return false;
    }
    // With rotateAt 100, a file of 80 bytes and 30 new ones would reach 110 and is moved first. An
    // empty file is not moved, so a text longer than the bound is still written.
    if (haveSize && rotateAt > 0 && before.st_size > 0 &&
        static_cast<std::uintmax_t>(before.st_size) + text.size() > rotateAt) {
        ::close(fd);
        if (::rename(file.c_str(), PreviousPath(file).c_str()) != 0) {
            error = ErrnoText(("cannot move " + file.string() + " aside").c_str());
            return false;
        }
        return Append(file, text, error, 0);
    }
    // A file cut short by someone else must not glue its broken tail onto our first line.
    char last = '\n';
    if (haveSize && before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) != 1) last = '\n';
    // If the file ends in {"a":1 without a newline, the added one ends that torn line and leaves
    // ours whole.
    bool ok = last == '\n' ? WriteAll(fd, text) : WriteAll(fd, "\n" + text);
    if (!ok) {
        error = ErrnoText(("cannot write " + file.string()).c_str());
        // Leave no partial line behind for the next reader.
        if (haveSize && ::ftruncate(fd, before.st_size) != 0)
            error += " (and could not cut the partial line)";
    }
    ::close(fd);
    return ok;
}

bool LineFile::Replace(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    if (text.empty()) {
        // A file that is already absent sets no error, so this counts as success.
        std::filesystem::remove(file, ec);
        if (ec) error = "cannot remove " + file.string() + ": " + ec.message();
        return !ec;
    }
    if (!EnsureParent(file, error)) return false;
    std::filesystem::path tmp = file;
    // Being in the same folder keeps it on the same file system, which rename needs to swap the
    // files in one step.
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = ErrnoText(("cannot open " + tmp.string()).c_str());
        return false;
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the final name
    // with incomplete content.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = ErrnoText(("cannot write " + tmp.string()).c_str());
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        error = ErrnoText(("cannot rename " + tmp.string()).c_str());
        ok = false;
    }
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // The rename itself only lasts once the folder entry is on disk.
    std::filesystem::path parent = file.parent_path().empty() ? "." : file.parent_path();
    int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::vector<std::string> LineFile::ReadLines(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    std::vector<std::string> lines;
    // Without O_NONBLOCK, opening a FIFO would wait here for a writer before the type check could
    // refuse it.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return lines;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return lines;
    }
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    const std::uintmax_t start = size > maxBytes ? size - maxBytes : 0;
    std::string text;
    text.reserve(static_cast<size_t>(size - start));
    char buffer[16384];
    // The bound holds even if the file grows meanwhile; an early end or a read error keeps what
    // was read so far.
    for (off_t at = static_cast<off_t>(start); text.size() < maxBytes;) {
        ssize_t n =
            ::pread(fd, buffer,
                    static_cast<size_t>(std::min<std::uintmax_t>(sizeof buffer, maxBytes - text.size())), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    ::close(fd);
    size_t pos = 0;
    // Cut in the middle of the file: the first, partial line is not a record.
    if (start > 0) {
        size_t nl = text.find('\n');
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // A last line without '\n' is returned as well, so callers have to check that it is
        // complete.
        if (nl == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

}  // namespace sdk::analytics
