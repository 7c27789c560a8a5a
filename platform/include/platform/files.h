// Files and folders: the working directory, the program's own location, the
// temporary and application-data folders, open files read and written at
// offsets, renaming, copying, temporary files and the atomic replacement that
// saves the user's work; and reserved address space for images used in place.
// Paths are UTF-8 with '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::files {

// The working directory; empty when it cannot be read.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// The running program's file, and the folder holding it (no trailing '/').
std::string GetExecutablePath();
std::string GetExecutableFolder();

// $TMPDIR, or /tmp when it is not set (no trailing '/').
std::string GetTempFolder();
// $XDG_DATA_HOME, or ~/.local/share when it is not set (no trailing '/').
std::string GetAppDataFolder();
// $XDG_CONFIG_HOME, or ~/.config when it is not set (no trailing '/').
std::string GetConfigFolder();

// True when anything (file or folder) exists at the path.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// True when the file exists and may be written: some write permission is set
// and this process has write access.
bool IsWritable(const std::string& path);

// Read-only: takes every write permission away (the owner's too); writable:
// gives the owner write permission back. False when the entry is missing or
// its permissions cannot be changed.
bool SetReadOnly(const std::string& path, bool readOnly);
// The last modification time of the file or folder, in nanoseconds since
// 1970 (UTC); false when nothing is there.
bool GetModificationTime(const std::string& path, int64_t& nanoseconds);
// The path made absolute against the working directory, "." and ".."
// resolved by name (links are not followed; the path need not exist).
std::string MakeAbsolutePath(const std::string& path);

// Makes one folder; false when it could not be made (also when it exists).
bool MakeDirectory(const std::string& path);
// Makes the folder and every missing parent; true when the folder exists.
bool MakeDirectories(const std::string& path);
// Removes a file (not a folder).
bool RemoveFile(const std::string& path);

// ---------------------------------------------------------------------------
// Open files

// An open file: a descriptor, kInvalidFile when none.
using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;

enum OpenMode : uint32_t {
  kOpenRead = 0x1,
  kOpenWrite = 0x2,
  kOpenCreate = 0x4,      // a missing file is created
  kOpenTruncate = 0x8,    // an existing file's content is dropped (only with kOpenWrite)
  kOpenExclusive = 0x10,  // with kOpenCreate: fails when the file exists
};

// Opens a file; kInvalidFile when it cannot be opened. Folders are refused.
// The handle is not inherited by programs this process starts.
FileHandle OpenFile(const std::string& path, uint32_t mode);
// The same, and the file's size as it was opened in `size` (after the
// truncation kOpenTruncate asks for): no second call to learn it.
FileHandle OpenFile(const std::string& path, uint32_t mode, int64_t& size);
// The same for a terminated path (null opens nothing), without a copy of it.
FileHandle OpenFile(const char* path, uint32_t mode, int64_t& size);
// Opens a file for reading and reads its first bytes (at most `capacity`)
// into `buffer` in the same go; `count` gets how many came. A regular file's
// read comes back short only at its end, so when fewer than `capacity` bytes
// came, `size` is that count, learnt without a call to ask the system; else
// it is the size the system keeps. A file whose first read fails stays open
// with `count` 0 (its reads fail later as they would have). kInvalidFile, and
// `count` and `size` untouched, as OpenFile refuses: folders included.
FileHandle OpenFileReadingStart(const char* path, void* buffer, size_t capacity, size_t& count, int64_t& size);
// False when closing reported an error (data may not have reached the file).
bool CloseFile(FileHandle file);
// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
// The count, or -1 on error.
int64_t ReadFileAt(FileHandle file, void* buffer, size_t size, uint64_t offset);
// Writes all `size` bytes at `offset`: `size`, or -1 when they could not all
// be written.
int64_t WriteFileAt(FileHandle file, const void* buffer, size_t size, uint64_t offset);
// The size in bytes, or -1.
int64_t GetFileSize(FileHandle file);
bool TruncateFile(FileHandle file, uint64_t size);
// Waits until the file's data has reached the disk.
bool FlushFile(FileHandle file);

// Renames a file or folder; false (and nothing changed) when the destination
// exists.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames a file over the destination in one step: afterwards the
// destination is either the old file or the renamed one, never missing.
// False (nothing changed) on failure.
bool RenameReplace(const std::string& from, const std::string& to);
// Copies a file's bytes to a new file, complete or not at all: the copy is
// made beside the destination and renamed into place. With `overwrite` an
// existing destination is replaced, otherwise the copy fails when it exists.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite);

// Creates a new, empty file "<folder>/<prefix>XXXXXX" with a name no other
// file has (O_EXCL), open for reading and writing; its path is stored in
// `path`. kInvalidFile when none could be made.
FileHandle CreateTempFile(const std::string& folder, const std::string& prefix, std::string& path);

// The error code (errno) the last failed call of this thread left, and
// setting it (callers that report a failure of their own). The calls of this
// facility leave it as the failing system call set it.
int GetLastErrorCode();
void SetLastErrorCode(int code);
// The system's text for an error code ("No such file or directory"); empty
// for 0.
std::string GetErrorText(int code);

// Maps `size` bytes of the open file from `offset` (a multiple of the page
// size). Writable views are shared: what is written reaches the file.
// Read-only views are private and copy-on-write: writes into them stay in
// memory. Null on failure; a view that would reach past the end of the file
// is refused (touching such pages raises SIGBUS).
void* MapFile(FileHandle file, uint64_t offset, uint64_t size, bool writable);
bool UnmapFile(void* address, uint64_t size);

// The path the system actually opened for the file (links resolved, the
// names' real letter case), through /proc/self/fd; empty when unknown.
std::string GetOpenFilePath(FileHandle file);

// Replaces the file at `path` (or creates it) with exactly these bytes, so
// that the file is at every moment either the old one or the new one: the
// bytes go to a new file in the same folder, every write is checked, the data
// is flushed to disk, then it is renamed over the old file. An existing
// file's permissions are kept; one that is not writable (IsWritable) is not
// replaced. New files that interrupted saves of the same file left behind
// are removed (the folder is listed for them only when it changed other
// than by this process's own saves since it was last looked at for that
// file). False (old file untouched) on any failure; GetLastErrorCode
// then tells why: the failing system call's code (ENOENT for a missing
// folder, ENOSPC for a full disk), EACCES for a file that is not writable,
// EISDIR for a folder.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

// Advisory locks between processes on an open file (flock): shared locks
// live together, an exclusive one excludes every other. Only programs that
// ask for the lock honour it. False, without waiting, when another open file
// holds a lock that conflicts.
bool LockFile(FileHandle file, bool exclusive);
bool UnlockFile(FileHandle file);

// A folder only this user may enter: made with permissions 0700 (and its
// missing parents) when it does not exist. False when it cannot be made, or
// when what is there is not a folder (a link is not followed) or belongs to
// another user, or is open to group or others (any of 077), so that nobody
// else can read or plant files in it.
bool MakePrivateDirectory(const std::string& path);

// ---------------------------------------------------------------------------
// Reserved address space

// The size of a memory page in bytes: the alignment of mapped offsets and
// of reserved ranges.
size_t GetPageSize();

// Reserves `size` bytes of address space (a whole number of pages) that can
// neither be read nor written and uses no memory until parts of it are
// committed. Null when the process cannot have that much address space.
void* ReserveAddressSpace(size_t size);
// Makes whole pages of a reservation readable and writable; they read as
// zero until written. False when the system refuses the memory.
bool CommitAddressSpace(void* address, size_t size);
// Gives whole pages of a reservation back to the system: their contents are
// dropped and they can no longer be touched until committed again.
bool DecommitAddressSpace(void* address, size_t size);
// Tells the system that the contents of whole committed pages are no longer
// needed: it may take the memory back when it runs short, and the pages then
// read as zero. They stay usable (and are reused without a fault while the
// system has not taken them).
bool DiscardPages(void* address, size_t size);
// The span of large pages (2 MiB) the system backs memory with when asked.
inline constexpr size_t kLargePageSize = size_t{1} << 21;
// Asks the system to back the whole large pages inside a block of memory
// (any allocation: the block's ragged ends keep ordinary pages) with large
// pages, so that walks over a block of many megabytes miss the address
// cache less. Only a hint: false when the system does not take it or the
// block holds no whole large page; the memory works the same either way.
bool AdviseLargePages(void* address, size_t size);
// Ends a reservation made by ReserveAddressSpace.
void ReleaseAddressSpace(void* address, size_t size);

}  // namespace platform::files
