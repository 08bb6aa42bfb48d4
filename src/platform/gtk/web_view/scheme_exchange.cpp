#include "platform/gtk/web_view/scheme_exchange.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace tesvine::platform::gtk {
namespace {

bool isSafeHeaderText(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

constexpr std::size_t kFirstReadBytes = std::size_t{64} * 1024;
// A read buffer up to this size stays for the next request.
constexpr std::size_t kKeptReadBufferBytes = std::size_t{8} * 1024 * 1024;

// Reads the body into a buffer kept from one request to the next, then copies it once into
// storage of its exact size. Fresh memory costs a page fault for every page it spans, far more
// than that copy, and the engine's body stream can tell neither its length nor seek.
// Stops once the body is past `limit` (0: no limit): the caller then answers without it, and
// a page cannot make the host hold more than that.
std::optional<std::vector<std::uint8_t>> readAll(GInputStream* stream, std::size_t limit) {
  thread_local std::vector<std::uint8_t> buffer;
  const std::size_t most = limit == 0 ? std::numeric_limits<std::size_t>::max() - 1 : limit;
  std::size_t total = 0;
  while (true) {
    // Never room for more than one byte past the limit.
    const std::size_t room = std::min(buffer.size(), most + 1);
    if (total == room) {
      if (total > most) break;
      buffer.resize(std::min(std::max(buffer.size() * 2, kFirstReadBytes), most + 1));
      continue;
    }
    gsize read = 0;
    // The engine hands the body over from memory, so this does not wait on the network.
    const bool ok = g_input_stream_read_all(stream, buffer.data() + total, room - total, &read,
                                            nullptr, nullptr);
    total += read;
    if (!ok || total < room) break;
  }
  std::optional<std::vector<std::uint8_t>> body;
  if (total <= most) body.emplace(buffer.data(), buffer.data() + total);
  if (buffer.size() > kKeptReadBufferBytes) std::vector<std::uint8_t>().swap(buffer);
  return body;
}

void finishWithError(WebKitURISchemeRequest* request) {
  GOwned<GError> error(
      g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request not answered"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace

HttpRequest readSchemeRequest(WebKitURISchemeRequest* request, std::size_t maxBodyBytes) {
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
    // A call carries about eight headers: one allocation for all of them.
    result.headers.reserve(12);
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      result.headers.emplace_back(platform::HttpHeader{name, value ? value : ""});
    }
  }
  if (auto body =
          GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request))) {
    result.body = readAll(body.get(), maxBodyBytes);
    result.bodyTooLarge = !result.body;
  }
  return result;
}

PendingSchemeRequest::PendingSchemeRequest(GtkEventLoop& loop, WebKitURISchemeRequest* request)
    : loop_(loop), request_(GObjectRef<WebKitURISchemeRequest>::retain(request)) {}

PendingSchemeRequest::~PendingSchemeRequest() {
  if (!request_) return;
  if (loop_.isMainThread()) {
    finishWithError(request_.get());
    return;
  }
  // The task holds the reference as a plain pointer: were it refused, it is destroyed on
  // this thread, and dropping an engine object off the main thread is not safe. When the
  // loop has ended the process is on its way out; the request is then left alone.
  WebKitURISchemeRequest* request = request_.release();
  bool posted = loop_.post([request] {
    auto owned = GObjectRef<WebKitURISchemeRequest>::adopt(request);
    finishWithError(owned.get());
  });
  (void)posted;
}

void PendingSchemeRequest::answer(HttpResponse response) {
  if (!request_) return;
  GObjectRef<WebKitURISchemeRequest> request = std::move(request_);

  // The engine reads the answer from the response's own buffer, which the bytes then own.
  const gsize size = response.body.size();
  auto* owned = new std::vector<std::uint8_t>(std::move(response.body));
  GOwned<GBytes> bytes(g_bytes_new_with_free_func(
      owned->data(), size,
      [](gpointer buffer) { delete static_cast<std::vector<std::uint8_t>*>(buffer); }, owned));
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto answer = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));

  const int status = response.status >= 100 && response.status <= 999 ? response.status : 500;
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(status), nullptr);
  GOwned<SoupMessageHeaders> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const HttpHeader& header : response.headers) {
    if (header.name.empty() || !isSafeHeaderText(header.name) || !isSafeHeaderText(header.value)) {
      continue;
    }
    soup_message_headers_append(headers.get(), header.name.c_str(), header.value.c_str());
  }
  // The engine forgets the content type once headers are set: it must travel in them.
  if (const std::string* type = findHeader(response.headers, "Content-Type")) {
    if (isSafeHeaderText(*type)) {
      webkit_uri_scheme_response_set_content_type(answer.get(), type->c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers.release());  // takes them

  webkit_uri_scheme_request_finish_with_response(request.get(), answer.get());
}

HttpResponder makeResponder(GtkEventLoop& loop, WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<PendingSchemeRequest>(loop, request);
  return [pending, &loop](HttpResponse response) {
    loop.runOnMainThread([pending, response = std::move(response)]() mutable {
      pending->answer(std::move(response));
    });
  };
}

}  // namespace tesvine::platform::gtk
