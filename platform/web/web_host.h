// The web host: the machine's display on the page's canvas, its speaker through Web
// Audio and the keyboard as scan codes, in real time, yielding to the browser at
// each refresh. Its folder is the page's in-memory file system.
#pragma once

#include <memory>

#include "platform/host.h"

// The folder the program works in: the title art and samples are there at start,
// and the user's own files are copied in.
inline constexpr const char* WEB_FOLDER = "/kelmosa";

// Typed characters come from the browser's layout: attach it with
// TypedText::from_host.
std::unique_ptr<Host> make_web_host();
