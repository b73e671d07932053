#pragma once
// The application's own URI scheme, answered from the embedded files only.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/assets.h"

namespace bukira::shell {

// What the window writes into the page document before it is served.
using PageDocumentWriter = std::function<std::string(std::string document)>;

// Registers "bukira" on the context as a secure, CORS-enabled scheme whose
// every request is answered from `table` (which outlives the context), each
// answer carrying the Content-Security-Policy `policy`; the page document
// goes through `write_page` on its way (main thread).
void register_app_scheme(WebKitWebContext* context, const AssetTable& table, std::string policy,
                         PageDocumentWriter write_page);

}  // namespace bukira::shell
