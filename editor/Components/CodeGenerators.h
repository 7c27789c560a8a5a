// Shared pieces of the generated game-side sources: the separator line, the
// interface header every component derives from, and writing a generated file
// whose name comes from library data.
#pragma once

#include <string>

#include <wx/string.h>

// 100 "/" and a line feed.
const std::string& GetHeaderSeparator();
// The separator twice, the do-not-modify line, an empty line, and the guard
// "__<kind>_<name>__" opened, followed by an empty line.
std::string GeneratedHeaderOpening(const char* kind, const std::string& guardName);

// A name that becomes part of a file name must be one plain file name: no
// folder separators, not "." or "..", and not empty.
bool IsSafeFileNamePart(const wxString& name);

// A relative path from a library or solution file that stays inside the
// folder it is joined to: not empty, not absolute, no ".." component.
bool IsSafeRelativePath(const wxString& path);

// folder + "/" + fileName.
wxString JoinFolder(const wxString& folder, const wxString& fileName);

// Replaces the file with the text; false when it cannot be written.
bool WriteGeneratedFile(const wxString& path, const std::string& text);

// The enum entry text of a value: every "//" and every "\" made "__".
wxString MakeEnumEntryText(const wxString& value);

// Writes folder + "/IComponentBase.h"; false when it cannot be written.
bool WriteComponentBaseHeader(const wxString& folder);
