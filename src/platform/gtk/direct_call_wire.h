#pragma once
// What the shell and its web-process module say to each other about direct calls.
//
// The module gives the top document's page world one function (named by the shell) that
// sends a call's text straight to the shell as a user message, which only the module can
// send: page script never reaches the channel itself. The module writes the invoke key and
// the document's origin in front of the text, in the wire form of reply calls (see the
// bridge's reply_message.h), and hands the reply's text to the callback the page passed.

namespace tesvine::platform::gtk::direct_call {

// The user message carrying one call, which holds one byte string, and its reply: one byte
// string (the answer's text), or two (the text, and raw bytes that go to the page beside it).
inline constexpr const char* kCallMessage = "tesvine-call";
inline constexpr const char* kReplyMessage = "tesvine-reply";
inline constexpr const char* kReplyWithBytesType = "(ayay)";
// The module's start-up data: (function name, invoke key).
inline constexpr const char* kStartDataType = "(ss)";
// The module's file name, which the shell looks for beside itself or where it is installed.
inline constexpr const char* kModuleFile = "tesvine-web-process.so";

}  // namespace tesvine::platform::gtk::direct_call
