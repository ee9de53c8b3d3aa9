// Names as the program holds them (UTF-8, "/" or "\" between folders) and as the
// wide calls of Windows take them.
#pragma once

#include <string>

// `utf8` in UTF-16. False, with errno EILSEQ, when it is not UTF-8.
bool to_wide(const std::string& utf8, std::wstring& out);

// `wide` in UTF-8; a lone surrogate becomes U+FFFD.
std::string to_utf8(const std::wstring& wide);

// The path for the wide file calls: absolute, "\" between folders, and with "\\?\"
// in front, so that no path is cut at 260 characters. A device (NUL, COM1) stays a
// device. False, with errno, when it cannot be made.
bool wide_path(const std::string& utf8, std::wstring& out);

// `folder` and `name` with one "\" between.
std::wstring joined(const std::wstring& folder, const std::wstring& name);

// The name in capitals, as NTFS compares names: two names that fold alike are one.
std::string folded(const std::string& utf8);
