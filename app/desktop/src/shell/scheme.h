#pragma once
// The application's own URI scheme, answered from the embedded files only.

#include <webkit2/webkit2.h>

#include <string>

#include "shell/assets.h"

namespace bukira::shell {

// Registers "bukira" on the context as a secure, CORS-enabled scheme whose
// every request is answered from `table` (which outlives the context), each
// answer carrying the Content-Security-Policy `policy`.
void register_app_scheme(WebKitWebContext* context, const AssetTable& table, std::string policy);

}  // namespace bukira::shell
