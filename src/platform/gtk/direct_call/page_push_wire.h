#pragma once
// What travels on a page's direct-call socket besides calls and their replies (the frames are
// in direct_call_frames.h): the shell's scripts, events and channel messages for the page's
// top document, and the module's word of which document that is. Sharing the socket with
// the replies puts them in one ordered stream: whatever the shell sent before an answer
// reaches the page before it.
//
// Both kinds use the frame id 0, which no call takes.
//
//   module -> shell   text: the number the module gave the top document that starts now
//   shell -> module   text: <kind><document number> <place> LF <body>; bytes: a channel
//                     message's raw bytes
//
// A frame goes to the document it names only: the module drops one whose document is gone,
// or whose place (the scheme and host, as "protocol//host") is not the document's, the same
// test a script the engine evaluates gets (document_origin.h). Document 0 names whichever
// document is on top at that place, as the engine's own evaluation would.

#include <cstddef>
#include <cstdint>

namespace tesvine::platform::gtk::direct_call {

inline constexpr std::uint32_t kPushId = 0;

// A script, run in the document's page world; its body is the script.
inline constexpr char kPushScript = 's';
// An event: "<listener ids, comma-separated> LF <event name> LF <payload JSON>", handed to
// the page's delivery function.
inline constexpr char kPushEvent = 'e';
// A channel message: "<callback> <index, or -> LF <message JSON>", or with raw bytes beside
// it and no JSON, handed to the page's delivery function.
inline constexpr char kPushChannelMessage = 'c';

}  // namespace tesvine::platform::gtk::direct_call
