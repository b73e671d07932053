/*
 * Serves requests for the application's scheme out of the embedded asset table. Registration hands
 * WebKit a callback together with a heap-held record of the table, policy and page writer. For
 * each request the callback checks the address, resolves the path to an asset, decompresses it and
 * replies with status 200, the content type, the length and the policy header. Every path through
 * the callback finishes the request once, with either a response or an error.
 */
#include "shell/scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/origin.h"

namespace bukira::shell {

namespace {

// The request does not take over the error, so it is freed here after the call.
void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The table is only borrowed and must outlive this record; the policy and the writer are owned by
// it.
struct Served {
  const AssetTable* table;
  std::string policy;
  PageDocumentWriter write_page;
};

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served = *static_cast<const Served*>(data);
  const auto& table = *served.table;
  // Only the application's own host is served; the path alone picks the file.
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_app_url(uri)) {
    fail(request, "unknown address");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const Asset* asset = resolve_asset(table, path ? path : "");
  if (!asset) {
    fail(request, "the application has no page document");
    return;
  }
  auto content = decompress_asset(*asset);
  if (!content) {
    fail(request, content.error().message);
    return;
  }
  // On the heap because the GBytes below borrows the string's buffer, and WebKit may read it after
  // this function has returned.
  auto* body = new std::string(std::move(content).value());
  // Must come before the type, data pointer and length are taken, since the rewrite can change
  // both buffer and size.
  if (asset->key == kPageDocument && served.write_page) *body = served.write_page(std::move(*body));
  const std::string type(
      content_type(asset->key, std::span(reinterpret_cast<const unsigned char*>(body->data()), body->size())));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owner) { delete static_cast<std::string*>(owner); }, body);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // Drops only this function's reference: the stream keeps the bytes alive, and the response keeps
  // the stream.
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The page's fetch() reads the type from the headers, not from the load.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_set_content_length(headers, length);
  soup_message_headers_append(headers, "Content-Security-Policy", served.policy.c_str());
  // The response takes ownership of the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AssetTable& table, std::string policy,
                         PageDocumentWriter write_page) {
  webkit_web_context_register_uri_scheme(context, std::string(kAppScheme).c_str(), answer,
                                         new Served{&table, std::move(policy), std::move(write_page)},
                                         [](gpointer data) { delete static_cast<Served*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());
}

}  // namespace bukira::shell
