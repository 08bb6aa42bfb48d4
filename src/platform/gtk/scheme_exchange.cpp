/*
 * Turns a scheme request of the engine into plain values and carries the response back to it. The
 * reply goes through a shared pending object that holds a reference to the engine's request. The
 * first answer finishes the request and clears the pointer; if the last holder lets go without
 * one, the destructor finishes it with an error. Both paths go through the event loop when they
 * start off the main thread.
 */
#include "platform/gtk/scheme_exchange.h"

#include <libsoup/soup.h>

#include <string_view>

namespace tesvine::platform::gtk {
namespace {

bool isSafeHeaderText(std::string_view text) {
  // The length of 3 is given because the literal would otherwise end at its NUL. A line break
  // could start another header, and a NUL would cut the text short at c_str().
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::vector<std::uint8_t> readAll(GInputStream* stream) {
  std::vector<std::uint8_t> body;
  std::uint8_t chunk[16 * 1024];
  while (true) {
    gsize read = 0;
    // The engine hands the body over from memory, so this does not wait on the network.
    if (!g_input_stream_read_all(stream, chunk, sizeof chunk, &read, nullptr, nullptr)) break;
    body.insert(body.end(), chunk, chunk + read);
    // A short read means the end: 40000 bytes come as 16384, 16384 and 7232. A body of exactly
    // 16384 takes a second pass that reads nothing.
    if (read < sizeof chunk) break;
  }
  return body;
}

void finishWithError(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request not answered");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

HttpRequest readSchemeRequest(WebKitURISchemeRequest* request) {
  HttpRequest result;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  result.method = method ? method : "GET";
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  result.url = uri ? uri : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      result.headers.push_back({name, value ? value : ""});
    }
  }
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    result.body = readAll(body);
    g_object_unref(body);
  }
  return result;
}

PendingSchemeRequest::PendingSchemeRequest(GtkEventLoop& loop, WebKitURISchemeRequest* request)
    : loop_(loop), request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

PendingSchemeRequest::~PendingSchemeRequest() {
  if (!request_) return;
  if (loop_.isMainThread()) {
    finishWithError(request_);
    g_object_unref(request_);
    return;
  }
  // The task gets the bare pointer, as this object is gone by the time it runs; the reference goes
  // with it.
  WebKitURISchemeRequest* request = request_;
  bool posted = loop_.post([request] {
    finishWithError(request);
    g_object_unref(request);
  });
  // When the loop has ended the process is on its way out; the engine object is left alone
  // rather than touched off the main thread.
  (void)posted;
}

void PendingSchemeRequest::answer(HttpResponse response) {
  if (!request_) return;
  WebKitURISchemeRequest* request = request_;
  // Cleared first, so a second answer returns early and the destructor finds nothing to finish.
  // The reference is now this function's to release.
  request_ = nullptr;

  const gsize size = response.body.size();
  // The bytes are copied, so the stream does not depend on the response's lifetime.
  GBytes* bytes = g_bytes_new(response.body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);

  // A status outside three digits, such as 0 or 1000, becomes 500.
  const int status = response.status >= 100 && response.status <= 999 ? response.status : 500;
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const HttpHeader& header : response.headers) {
    // Only the offending header is dropped; the others still go out.
    if (header.name.empty() || !isSafeHeaderText(header.name) || !isSafeHeaderText(header.value)) {
      continue;
    }
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  }
  // The engine forgets the content type once headers are set: it must travel in them.
  if (const std::string* type = findHeader(response.headers, "Content-Type")) {
    if (isSafeHeaderText(*type)) webkit_uri_scheme_response_set_content_type(answer, type->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers

  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(request);
}

HttpResponder makeResponder(GtkEventLoop& loop, WebKitURISchemeRequest* request) {
  // Shared, so that copies of the responder and posted tasks all answer the one request. The loop
  // is held by reference and must outlive them.
  auto pending = std::make_shared<PendingSchemeRequest>(loop, request);
  return [pending, &loop](HttpResponse response) {
    if (loop.isMainThread()) {
      pending->answer(std::move(response));
      return;
    }
    (void)loop.post([pending, response = std::move(response)]() mutable {
      pending->answer(std::move(response));
    });
  };
}

}  // namespace tesvine::platform::gtk
