// File work for company books and their copies: files only their owner can read, written
// under a temporary name and put in place whole, without ever replacing another file; an
// advisory lock that marks a folder or file as being written; copies that never wait on
// something that is not a regular file.
#pragma once
#include <string>

#include "platform/files.h"

// Creates a new file for writing, readable and writable by its owner only (0600). An
// existing path, a link included, is refused. Returns the open descriptor; raises
// "cannot write " + path and the reason.
int create_private(const std::string& path);

// Waits until what was written to a file (or, for a folder, its entries) is on the disk.
// A file that cannot be synced raises "cannot write " + path; a folder is let be (some
// file systems refuse).
void sync_path(const std::string& path, bool folder);

// Gives the file `from` the name `to`, only when nothing is named `to`: then true. When
// something is, false and both stay as they are. Other failures raise their reason.
bool rename_no_replace(const std::string& from, const std::string& to);

// An exclusive advisory lock (flock) on a file or folder, held while this lives. Another
// process that finds the lock taken knows the thing is being written. The lock goes with
// the process, so a killed writer leaves none behind.
class FileLock {
public:
    FileLock() = default;
    // Waits for the lock when wait is set; otherwise held() tells whether it was free.
    FileLock(const std::string& path, bool wait);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// True when path itself (not what a link points to) is a regular file.
bool is_plain_file(const std::string& path);
// True when path itself is a folder, not a link to one.
bool is_plain_folder(const std::string& path);

// Copies the regular file src to a new owner-only file dst (create_private) and syncs it.
// src is opened without following a link and without waiting, and refused unless it is a
// regular file: "not a regular file: " + src. A failure removes what it began of dst.
void copy_private(const std::string& src, const std::string& dst);

// How read_plain_file went.
using PlainRead = plat::FileRead;
// The whole of the regular file at path into out, at most `limit` bytes (plat::read_user_file).
[[nodiscard]] inline PlainRead read_plain_file(const std::string& path, size_t limit, std::string& out)
{
    return plat::read_user_file(path, limit, out);
}

// The temporary file a file of the user's (an export, a PDF) is written under before it
// takes its name: path + ".part" + this process's id + "-" + serial.
std::string temporary_name(const std::string& path, unsigned serial);
// Removes from folder the temporary files (temporary_name) that a killed program left
// behind: plain files named "<name>.part<pid>-<n>" whose process no longer runs. Anything
// named otherwise stays.
void remove_stale_temporaries(const std::string& folder);
