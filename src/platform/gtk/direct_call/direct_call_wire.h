#pragma once
// What the shell and its web-process module say to each other about direct calls.
//
// The module gives the top document's page world one function (named by the shell) that
// sends a call's text straight to the shell, on a socket of the page's own or as a user
// message, neither of which page script can reach. The module writes the invoke key and
// the document's origin in front of the text, in the wire form of reply calls (see the
// bridge's reply_message.h), and hands the reply's text to the callback the page passed.

#include <cstddef>

namespace tesvine::platform::gtk::direct_call {

// The user message carrying one call, which holds one byte string, and its reply: one byte
// string (the answer's text), or two (the text, and raw bytes that go to the page beside it).
inline constexpr const char* kCallMessage = "tesvine-call";
inline constexpr const char* kReplyMessage = "tesvine-reply";
inline constexpr const char* kReplyWithBytesType = "(ayay)";
// Sent by the module for each page it is given, with no parameters; the reply carries one end
// of a stream socket in its file list, on which the page's calls travel from then on (see
// direct_call_frames.h). Until it arrives, and should it close, calls go as user messages.
inline constexpr const char* kSocketMessage = "tesvine-socket";
// The largest call text the module sends on the socket: the message sender sends calls of up
// to 1 MiB this way, and key and origin come on top. Larger ones go as user messages.
inline constexpr std::size_t kMaxSocketCallTextBytes = std::size_t{2} * 1024 * 1024;
// The largest raw payload of a call on the socket; larger ones take the scheme.
inline constexpr std::size_t kMaxSocketCallBodyBytes = std::size_t{16} * 1024 * 1024;
// The largest call frame the shell accepts: a peer that announces more is cut off.
inline constexpr std::size_t kMaxSocketCallBytes =
    kMaxSocketCallTextBytes + kMaxSocketCallBodyBytes;
// The largest reply frame: byte answers of up to 16 MiB travel beside their text.
inline constexpr std::size_t kMaxSocketReplyBytes = std::size_t{32} * 1024 * 1024;
// The module's start-up data: (function name, invoke key).
inline constexpr const char* kStartDataType = "(ss)";
// The module's file name, which the shell looks for beside itself or where it is installed.
inline constexpr const char* kModuleFile = "tesvine-web-process.so";

}  // namespace tesvine::platform::gtk::direct_call
