// Standard streams over files of the virtual file system: a stream buffer
// whose block reads and writes go straight to an io2 device, and the input,
// output and input-output streams over it.
#pragma once

#include <istream>
#include <ostream>
#include <streambuf>

#include "tbx/fs2/fileSystem.h"

namespace tbx {

class FileStreamBuf : public std::streambuf {
 public:
  explicit FileStreamBuf(fs2::FileSystem* fs);
  ~FileStreamBuf() override;

  // This buffer, or null when it already holds a device or the path cannot
  // be opened in that mode.
  FileStreamBuf* open(const char* path, std::ios_base::openmode mode);
  bool is_open() const;
  std::streampos GetSize() const;

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char_type* buffer, std::streamsize count) override;
  std::streamsize xsputn(const char_type* buffer, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int_type overflow(int_type c) override;
  int_type pbackfail(int_type c) override;
  std::streamsize showmanyc() override;
  std::streambuf* setbuf(char_type* buffer, std::streamsize count) override;
  int sync() override;
  int_type uflow() override;

 private:
  char mReadBuffer[256];
  intrusive_ptr<fs2::FileSystem> mFileSystem;
  intrusive_ptr<io2::Device> mDevice;
};

// Over the global file system.
class FileIOStream : public std::iostream {
 public:
  FileIOStream(const char* path, std::ios_base::openmode mode);
  bool is_open() const { return mBuf.is_open(); }
  FileStreamBuf* rdbuf() { return &mBuf; }
  std::streampos GetSize() const { return mBuf.GetSize(); }

 private:
  FileStreamBuf mBuf;
};

class FileIStream : public std::istream {
 public:
  FileIStream(fs2::FileSystem* fs, const char* path, std::ios_base::openmode mode = std::ios_base::in);
  bool is_open() const { return mBuf.is_open(); }
  FileStreamBuf* rdbuf() { return &mBuf; }
  std::streampos GetSize() const { return mBuf.GetSize(); }

 private:
  FileStreamBuf mBuf;
};

class FileOStream : public std::ostream {
 public:
  FileOStream(fs2::FileSystem* fs, const char* path, std::ios_base::openmode mode = std::ios_base::out);
  bool is_open() const { return mBuf.is_open(); }
  FileStreamBuf* rdbuf() { return &mBuf; }
  std::streampos GetSize() const { return mBuf.GetSize(); }

 private:
  FileStreamBuf mBuf;
};

}  // namespace tbx
