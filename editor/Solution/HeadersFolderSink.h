// The copier of generated headers: walks the temporary headers folder and
// writes into the headers folder only the files whose bytes changed, so an
// unchanged header keeps its modification time.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/dir.h>
#include <wx/string.h>

class HeadersFolderSink : public wxDirTraverser {
 public:
  static constexpr size_t kInitialCapacity = 10240;

  explicit HeadersFolderSink(const wxString& destination);

  // Copies the file to the top of the destination folder when it differs
  // from the file there (or that one is missing); files of sub-folders land
  // at the top too. A file that cannot be read or written is logged and the
  // walk goes on.
  wxDirTraverseResult OnFile(const wxString& path) override;
  wxDirTraverseResult OnDir(const wxString& path) override;

  // True once a file could not be read or written.
  bool HasFailed() const { return m_failed; }
  size_t GetCapacity() const { return m_capacity; }

 private:
  // The two buffers grow to the longest file met; they are never shrunk.
  void Grow(size_t length);

  wxString m_destination;
  size_t m_capacity;
  std::vector<unsigned char> m_newFile;
  std::vector<unsigned char> m_oldFile;
  bool m_failed;
};
