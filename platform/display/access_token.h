// The secret in the browser page's address: without it nothing is served, so that no other
// user or web page on the machine can watch or drive the session.
#pragma once

#include <string>
#include <string_view>

namespace display {

// 128 random bits from the system's generator, as 32 hex digits.
std::string make_access_token();

// Compares in time that does not depend on where the texts differ.
bool same_token(std::string_view given, std::string_view expected);

} // namespace display
